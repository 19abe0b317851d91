#include "LumivexCompressorDsp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Adding then subtracting this keeps the recursive states out of the denormal range: anything below about
// 6e-26 becomes exactly 0. It relies on strict IEEE evaluation (no fast-math).
constexpr float FLUSH = 1e-18f;
// The fixed-point exponential covers 128 x < 31.
constexpr float EXP_LIMIT = 31.0f / 128.0f;

// The smallest-gain record: x replaces it only when smaller, so a NaN never enters it.
inline float lowerGain(float recorded, float x) { return recorded > x ? x : recorded; }
} // namespace

LumivexCompressorDsp::LumivexCompressorDsp()
  : MiniDsp(KERNEL_INFO_WITH_GAIN),
    mInfoBlock(nullptr),
    mAttackGain(0.0f),
    mAttackCoef(-1.0f),
    mThreshold(0.0f),
    mReleaseCoef(0.0f),
    mRatio(0.0f),
    mOvershoot(0.0f),
    mGainReduction(0.0f),
    mRing{nullptr, NOISE_SIZE, 0}
{
}

LumivexCompressorDsp::~LumivexCompressorDsp() {}

bool LumivexCompressorDsp::reset_info()
{
  if (!mInfo) return false;
  mInfoBlock = mInfo;
  mInfoBlock->minGain = 1.0f;
  return true;
}

bool LumivexCompressorDsp::init()
{
  if (reset_info())
    mSensor.SetTargets(&mInfoBlock->word0, &mInfoBlock->word1);
  else
    mSensor.SetTargets(nullptr, nullptr);
  mSensor.Reset();

  if (!mNoiseTable)
  {
    try
    {
      mNoiseTable.reset(MiniDsp::allocFloats(NOISE_SIZE));
    }
    catch (const std::bad_alloc&)
    {
      mRing.data = nullptr;
      return false;
    }
  }
  // Tiny noise, +-(1 + k/128) * 2^-67, the same table in every instance.
  uint32_t a = 1;
  for (int k = 0; k < NOISE_SIZE; ++k)
  {
    a = a * 1234567u + 890123u;
    const uint32_t bits = (a & 0x807F0000u) | 0x1E000000u;
    std::memcpy(&mNoiseTable[k], &bits, sizeof bits);
  }
  mRing = NoiseRing{mNoiseTable.get(), NOISE_SIZE, 0};
  return true;
}

void LumivexCompressorDsp::free()
{
  mNoiseTable.reset();
  mRing.data = nullptr;
  mRing.position = 0;
}

void LumivexCompressorDsp::suspend()
{
  if (mInfoBlock) mInfoBlock->minGain = 1.0f;
  MiniDsp::suspend();
}

void LumivexCompressorDsp::SetCoefficient(short id, float value)
{
  // A non-finite coefficient would stop the gain computer for good.
  if (!std::isfinite(value)) return;
  switch ((unsigned short)id)
  {
    case kInputGain: mInGain.restart(value); break;
    case kOutputGain: mOutGain.restart(value); break;
    case kThreshold: mThreshold = value; break;
    case kRatio: mRatio = value; break;
    case kAttack:
      mAttackCoef = value;
      mAttackGain = value + 1.0f;
      break;
    case kRelease: mReleaseCoef = value; break;
    default: break;
  }
}

void LumivexCompressorDsp::MaybeUpdateGrMeter(float x)
{
  if (mInfoBlock) mInfoBlock->minGain = lowerGain(mInfoBlock->minGain, x);
}

float LumivexCompressorDsp::ApproxLg(float a)
{
  if (a < 1e-18f) return -0.4978245f;
  if (!(a <= 1.0f)) a = 1.0f;
  const float s = a * a;
  const uint32_t i = (uint32_t)(s * 2147483648.0f);
  const int n = i ? __builtin_clz(i) : 31;
  const float scale = (float)(1u << n);
  return ((scale * s) * 0.014945003f) + (((float)n * -0.015614955f) + -0.013760858f);
}

float LumivexCompressorDsp::ApproxExp(float x)
{
  if (!(x < EXP_LIMIT)) return 0.0f;
  if (!(x > 0.0f)) return 1.0f;
  const int32_t i = (int32_t)(x * 2147483648.0f);
  const float f = (float)(int32_t)(((uint32_t)i << 7) & 0x7FFFFF80u) * 4.656613e-10f;
  const float p = (f * 0.171573f + -0.671573f) * f + 1.0f;
  const int e = i >> 24;
  return (1.0f / (float)(1 << e)) * p;
}

void LumivexCompressorDsp::Process(float** inputs, long, float** outputs, long, unsigned long frames)
{
  // A handed-over meter runs in a pass of its own: inside the compressor's loop it cost more than that
  // (measured). The input pass comes first, as the outputs may overwrite the inputs.
  MeterPass(MeterTap::kInput, inputs[0], inputs[1], frames);
  Compress(inputs, outputs, frames);
  MeterPass(MeterTap::kOutput, outputs[0], outputs[1], frames);
}

void LumivexCompressorDsp::Compress(float** inputs, float** outputs, unsigned long frames)
{
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  float* out0 = outputs[0];
  float* out1 = outputs[1];

  if (!mRing.data)
  {
    // Not initialised (or freed): nothing to run on, so stay silent.
    std::memset(out0, 0, frames * sizeof(float));
    std::memset(out1, 0, frames * sizeof(float));
    return;
  }

  // The input side of the sensor sees the raw input: the noise added below is at most 2^-66, far too small to
  // move a sample across either threshold, so the states are those of input plus noise. It runs first, as the
  // outputs may overwrite the inputs.
  mSensor.processInputBlock(in0, in1, frames);

  // The per-frame state lives in locals for the block: the output stores could otherwise alias every float
  // member and force a reload of each one per frame.
  const float* table = mRing.data;
  int p = mRing.position;
  LinearRamp inGain = mInGain, outGain = mOutGain;
  float minGain = mInfoBlock ? mInfoBlock->minGain : 0.0f;
  const float threshold = mThreshold, attackGain = mAttackGain, attackCoef = mAttackCoef;
  const float releaseCoef = mReleaseCoef, ratioGain = mRatio * 0.166f;
  float overshoot = mOvershoot, gr = mGainReduction;


  const int ringSize = mRing.size;

  auto frame = [&](unsigned long i, float gIn, float gOut) {
    float L = in0[i] + table[p];
    float R = in1[i] + table[p + 1];
    p += 2;
    if (p >= ringSize) p = 0;

    L *= gIn;
    R *= gIn;

    // Written so that a NaN sample reads as full scale instead of reaching the integer conversion.
    const float aL = std::fabs(L), aR = std::fabs(R);
    float h = aL > aR ? aL : aR;
    if (!(h <= 1.0f)) h = 1.0f;

    const float lg = ApproxLg(h);
    const float m = (lg * 0.7525f) * 4.0f - threshold;
    float s = (ratioGain * (m > 0.0f ? m : 0.0f)) * attackGain - overshoot * attackCoef;
    s = (s + FLUSH) - FLUSH;
    overshoot = s;

    if (s > gr)
      gr = (s - gr) * 0.2f + gr;
    else
      gr = gr * releaseCoef;
    gr = (gr + FLUSH) - FLUSH;

    const float gain = ApproxExp(gr);
    // Word 2 follows the gain; with h = 0 the quotient is NaN and leaves it alone.
    minGain = lowerGain(minGain, std::fabs((h * gain) / h));

    const float k = gain * gOut;
    R *= k;
    L *= k;
    out0[i] = L;
    out1[i] = R;
  };

  // The gains advance once per frame while either ramp moves; once both have landed (next() would only answer
  // the targets) the rest of the block runs with constants.
  const int rampingFrames = inGain.remaining() > outGain.remaining() ? inGain.remaining() : outGain.remaining();
  const unsigned long gliding = frames < (unsigned long)rampingFrames ? frames : (unsigned long)rampingFrames;
  unsigned long i = 0;
  for (; i < gliding; ++i)
  {
    const float gIn = inGain.next();
    frame(i, gIn, outGain.next());
  }
  const float gIn = inGain.target(), gOut = outGain.target();
  for (; i < frames; ++i) frame(i, gIn, gOut);

  // Only an extreme mix of coefficients can overflow the states; never let that stick past this block.
  if (!std::isfinite(overshoot) || !std::isfinite(gr))
  {
    overshoot = 0.0f;
    gr = 0.0f;
  }
  mOvershoot = overshoot;
  mGainReduction = gr;
  mRing.position = p;
  mInGain = inGain;
  mOutGain = outGain;
  if (mInfoBlock) mInfoBlock->minGain = minGain;
  mSensor.processOutputBlock(out0, out1, frames);
}
