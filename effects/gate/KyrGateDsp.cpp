#include "KyrGateDsp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Level estimate: range reduction into [0.25, 1) in steps of 2^16, 2^8, 2^4 and 2^2 (the first threshold sits six
// float steps above 2^-16), then a cubic-plus fit of log2 scaled to dB.
const float inc_arr[4] = {1.52588e-5f, 0.00390625f, 0.0625f, 0.25f};
const float ishift_arr[4] = {65536.0f, 256.0f, 16.0f, 4.0f};
const float osum_arr[4] = {-0.5f, -0.25f, -0.125f, -0.0625f};
const float log_coef[4] = {0.45463499f, -0.5749166f, 0.39130598f, -0.13095099f};

// Steps 1-3 of the level estimate by the biased exponent of x after step 0 (0-127): x < 2^-8, 2^-4 and 2^-2 in
// turn, each taken step multiplying by 256, 16 or 4 and adding its offset.
struct LevelSteps
{
  float factor[128];
  float offset[128];

  constexpr LevelSteps() : factor(), offset()
  {
    for (int binade = 0; binade < 128; ++binade)
    {
      int e = binade;  // 0 (subnormal) counts as below every threshold, as its value is
      float f = 1.0f, o = 0.0f;
      const int below[3] = {119, 123, 125};  // the biased exponents of 2^-8, 2^-4, 2^-2
      const int steps[3] = {8, 4, 2};
      const float factors[3] = {256.0f, 16.0f, 4.0f};
      const float offsets[3] = {-0.25f, -0.125f, -0.0625f};
      for (int k = 0; k < 3; ++k)
      {
        if (e < below[k])
        {
          f = f * factors[k];
          o = o + offsets[k];
          e = e + steps[k];
        }
      }
      factor[binade] = f;
      offset[binade] = o;
    }
  }
};
constexpr LevelSteps LEVEL_STEPS{};

// dB to linear: the same steps backwards as shifts, then a short polynomial for the remaining fraction.
const float alog_coef[4] = {0.93147159f, 0.8691619f, 0.69314706f, 1.0f};
const float pmult_arr[4] = {1.0f, 4.0f, 8.0f, 32.0f};

constexpr float DB_TO_UNIT = 0.0051905126f;  // 1 / SILENCE_DB
constexpr float LEVEL_POLY_START = -0.14007294f;
constexpr float GAIN_POLY_START = 0.93147159f;

// Halves go towards zero (2.5 gives 2, -2.5 gives -2). The caller keeps v within the int range.
int roundHalfTowardZero(float v)
{
  const int t = (int)v;
  const float r = v - (float)t;
  if (r < -0.5f) return t - 1;
  if (r > 0.5f) return t + 1;
  return t;
}

float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A key sample that is not a finite number reads as silence, so that it cannot latch the averages.
float keyMagnitude(float x)
{
  const float m = std::fabs(x);
  return m <= FLT_MAX ? m : 0.0f;
}

constexpr float LARGEST_INT_FLOAT = 2147483520.0f;  // the largest float below 2^31
} // namespace

KyrGateDsp::KyrGateDsp()
  : MiniDsp(KERNEL_INFO_GATE),
    mGain(0.0f),
    mHoldCount(0),
    mOpenThreshold(-SILENCE_DB),
    mCloseThreshold(-SILENCE_DB),
    mAttackStep(SILENCE_DB),
    mReleaseStep(0.0f),
    mFloor(-80.0f),
    mFloorGain(dbToGain(-80.0f)),
    mHoldLength(0),
    mLevelHistory{0.0f, 0.0f, 0.0f, 0.0f},
    mLevelSum(0.0f),
    mHistoryPos(0),
    mDelayL{},
    mDelayR{},
    mDelayPos(0),
    mClosed(1),
    mGateInfo(nullptr),
    mMode(0)
{
}

bool KyrGateDsp::init()
{
  mGateInfo = mInfo;
  if (mGateInfo)
    mSensor.SetTargets(&mGateInfo->word0, &mGateInfo->word1);
  else
    mSensor.SetTargets(nullptr, nullptr);
  mSensor.Reset();  // states 0, and 0 written into words 0 and 1; word 2 is left for the effect
  return true;
}

void KyrGateDsp::suspend()
{
  if (mGateInfo) mGateInfo->minGain = 1.0f;
  MiniDsp::suspend();
}

float KyrGateDsp::levelDb(float x)
{
  if (!(x > 0.0f) || x > FLT_MAX) return -SILENCE_DB;
  if (x >= 1.0f) return 0.0f;
  // The first step compares with a threshold just above 2^-16; whether the other three shift depends only on
  // the binade x has reached, so they come from a table by its exponent: the same offsets and the same
  // power-of-two factor (one exact product instead of up to three), with no branch to miss on noise.
  const bool small = x - inc_arr[0] < 0.0f;
  float sum = small ? osum_arr[0] : 0.0f;
  x = small ? x * ishift_arr[0] : x;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // At most 127: step 0 takes x up to just above 1 when x lies between 2^-16 and its threshold.
  const uint32_t binade = bits >> 23;
  sum = sum + LEVEL_STEPS.offset[binade];
  x = x * LEVEL_STEPS.factor[binade];
  float b = LEVEL_POLY_START;
  for (int k = 0; k < 4; ++k) b = b * x + log_coef[k];
  return (b + sum) * SILENCE_DB;
}

float KyrGateDsp::dbToGain(float db)
{
  float c = db * DB_TO_UNIT;
  if (c >= 0.0f) return 1.0f;
  if (c <= -1.0f) return 0.0f;
  if (c != c) return c;  // NaN: no step would be taken, and the conversion to int below must not see it
  // The four steps add 1/2, 1/4, 1/8, 1/16 while the sum stays below 0: together the largest k in 0..15 with
  // c + k/16 < 0, which is ceil(-16c) - 1, each step shifting by twice its sixteenths. -16c is exact, and so
  // is c + k/16, as each step's sum was; computed at once, no branch is missed on a moving gain.
  const float t = c * -16.0f;
  int k = (int)t;
  k -= ((float)k == t) ? 1 : 0;
  c = c + (float)k * 0.0625f;
  const int shift = 2 * k;
  float y = GAIN_POLY_START;
  for (int j = 1; j < 4; ++j) y = (y * c) * pmult_arr[j] + alog_coef[j];
  return y / (float)(1 << shift);  // a power of two: exact, and shift <= 30 keeps the result normal
}

float KyrGateDsp::getGR(float a, float b)
{
  const float ka = keyMagnitude(a), kb = keyMagnitude(b);
  return getGR(ka > kb ? ka : kb);
}

float KyrGateDsp::getGR(float x)
{
  const float e = levelDb(x);

  const int j = mHistoryPos;
  mLevelSum = (mLevelSum - mLevelHistory[j]) + e;
  mLevelHistory[j] = e;
  mHistoryPos = (j + 1 == 4) ? 0 : j + 1;
  const float avg = mLevelSum * 0.25f;

  if (mClosed == 0)
  {
    if (mCloseThreshold > avg)
    {
      if (mHoldCount != 0)
        --mHoldCount;
      else
        mClosed = 1;
    }
    else
    {
      const float g = mGain + mAttackStep;
      mGain = g < 0.0f ? g : 0.0f;
      mHoldCount = mHoldLength;
    }
  }
  else
  {
    if (avg > mOpenThreshold)
    {
      mClosed = 0;
      mHoldCount = mHoldLength;
    }
    else
    {
      const float g = mGain - mReleaseStep;
      if (!(g > mFloor))
      {
        // Closed at the floor, as in silence, for long stretches: its conversion is kept rather than repeated
        // (it would otherwise make silence cost more than a signal that opens the gate, where 0 dB is quick).
        mGain = mFloor;
        return mFloorGain;
      }
      mGain = g;
    }
  }

  return dbToGain(mGain);
}

void KyrGateDsp::Process(float** inputs, long, float** outputs, long, unsigned long frames)
{
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];

  // The sensor needs only each period's peaks: one pass over the inputs before they may be overwritten, one
  // over the outputs after.
  mSensor.processInputBlock(inL, inR, frames);
  // A handed-over meter runs in this loop, where its recurrence overlaps the gate's work.
  const bool meterIn = mMeter && mMeterTap == MeterTap::kInput;
  const bool meterOut = mMeter && mMeterTap == MeterTap::kOutput;
  PPMAnalyser::Run meter = mMeter ? mMeter->Start() : PPMAnalyser::Run{};
  // Word 2 in a local for the block: the output stores could otherwise alias it.
  float minGain = mGateInfo ? mGateInfo->minGain : 2.0f;
  for (unsigned long i = 0; i < frames; ++i)
  {
    const float L = inL[i];
    const float R = inR[i];
    if (meterIn) meter.step(L, R);

    const int p = mDelayPos;
    const float dL = mDelayL[p];
    mDelayL[p] = L;
    const float dR = mDelayR[p];
    mDelayR[p] = R;
    mDelayPos = (p + 1 == LOOKAHEAD) ? 0 : p + 1;

    float g, oL, oR;
    switch (mMode)
    {
      case 0:
        g = getGR(L, R);
        oL = dL * g;
        oR = dR * g;
        break;
      case 1:
        g = getGR(L, L);
        oL = dR * g;
        oR = dR * g;
        break;
      case 2:
        g = getGR(L, L);
        oL = dL;
        oR = dR * g;
        break;
      case 4:
        g = getGR(R, R);
        oL = dL * g;
        oR = dR;
        break;
      default:  // 3, and any value outside 0..4
        g = getGR(R, R);
        oL = dL * g;
        oR = dL * g;
        break;
    }

    // Every frame's gain counts, whatever the samples it multiplies: a silent left channel must not freeze the
    // gain-reduction reading while the key on the right keeps the gate working.
    minGain = minGain > g ? g : minGain;

    outL[i] = oL;
    outR[i] = oR;
    if (meterOut) meter.step(oL, oR);
  }
  if (mMeter) mMeter->End(meter);
  if (mGateInfo) mGateInfo->minGain = minGain;

  mSensor.processOutputBlock(outL, outR, frames);

  // A non-finite input sample must not reach the block after the one it came in.
  for (int k = 0; k < LOOKAHEAD; ++k)
  {
    if (!std::isfinite(mDelayL[k])) mDelayL[k] = 0.0f;
    if (!std::isfinite(mDelayR[k])) mDelayR[k] = 0.0f;
  }
}

void KyrGateDsp::SetCoefficient(short id, float value)
{
  if (!std::isfinite(value)) return;
  switch ((unsigned short)id)
  {
    case kOpenThreshold: mOpenThreshold = value; break;
    case kCloseThreshold: mCloseThreshold = value; break;
    case kFloor:
      mFloor = value;
      mFloorGain = dbToGain(value);
      break;
    case kAttackStep: mAttackStep = value > 0.0f ? value : 0.0f; break;
    case kHoldLength: mHoldLength = roundHalfTowardZero(clampTo(value, 0.0f, LARGEST_INT_FLOAT)); break;
    case kReleaseStep: mReleaseStep = value > 0.0f ? value : 0.0f; break;
    // -1 and 5 already act as 3, like every value beyond them: clamping keeps the conversion defined.
    case kMode: mMode = roundHalfTowardZero(clampTo(value, -1.0f, 5.0f)); break;
    default: break;
  }
}
