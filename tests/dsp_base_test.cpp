// Kernel base, level sensor, linear ramp and peak meter against their defining rules and formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "DspTestUtil.h"
#include "dsp/KernelInfo.h"
#include "dsp/LinearRamp.h"
#include "dsp/MiniDsp.h"
#include "dsp/PPMAnalyser.h"

namespace
{
// A kernel that records its coefficients and feeds its sensor with the input and output frames.
class RecordingKernel : public MiniDsp
{
public:
  // The recording kernel does no signal processing. It only logs coefficients and counts suspends,
  // so the tests can see what the base class forwards to it.
  RecordingKernel() : MiniDsp(KERNEL_INFO_SENSOR_ONLY) {}

  bool init() override
  {
    // init refuses to run without an info block, because the sensor needs somewhere to write its
    // states. The MiniDsp test checks this refusal.
    if (!mInfo) return false;
    // The input side writes into word0 and the output side into word1. Reset writes 0 into both,
    // as the independence test shows with words preset to 7.
    mSensor.SetTargets(&mInfo->word0, &mInfo->word1);
    mSensor.Reset();
    return true;
  }
  void suspend() override
  {
    // This counts every call before the base suspend runs. Two SetActive(false) calls must
    // therefore give two.
    ++suspends;
    MiniDsp::suspend();
  }
  void Process(float** in, long, float** out, long, unsigned long frames) override
  {
    // Every frame's left and right input and output samples are passed to the sensor. The kernel
    // leaves out untouched.
    for (unsigned long i = 0; i < frames; ++i) mSensor.processIO(in[0][i], in[1][i], out[0][i], out[1][i]);
  }
  void SetCoefficient(short id, float value) override
  {
    // Out-of-range ids are dropped here, so the id 42 record in SetCoefficients never reaches
    // received.
    if (id < 0 || id > 3) return;  // the ids this kernel knows
    received.emplace_back(id, value);
  }

  std::vector<std::pair<short, float>> received;
  int suspends = 0;
};

struct Transition
{
  unsigned long frame;  // frames processed when the word changed (1-based)
  int32_t value;
};

// Feeds the sensor's input side with signal(frame) for the given frames and records every change of its word.
std::vector<Transition> runSensor(const std::function<float(unsigned long)>& signal, unsigned long frames)
{
  // Each call uses a fresh sensor. The targets start at -1, so Reset's write of 0 is visible, and
  // last picks up that 0 before the loop.
  KyrIOSensor sensor;
  int32_t in = -1, out = -1;
  sensor.SetTargets(&in, &out);
  sensor.Reset();
  std::vector<Transition> changes;
  int32_t last = in;
  for (unsigned long i = 0; i < frames; ++i)
  {
    // Only the input side is fed, with the right channel held at 0, so the output word must stay
    // at its reset value.
    sensor.processInput(signal(i), 0.0f);
    // The frame is recorded 1-based. A change when the first period ends is therefore stored as P,
    // not P - 1.
    if (in != last) changes.push_back({i + 1, in});
    last = in;
  }
  EXPECT_EQ(out, 0) << "the output side was fed nothing";
  return changes;
}

constexpr unsigned long P = KyrIOSensor::PERIOD;
} // namespace

TEST(KyrIOSensor, ClassesRisesAndFallsAfterTheHold)
{
  const float lo = KyrIOSensor::LOW_THRESHOLD, hi = KyrIOSensor::HIGH_THRESHOLD;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case
  {
    const char* name;
    std::function<float(unsigned long)> signal;
    unsigned long frames;
    std::vector<Transition> expected;
  };
  // Worked example from the first case: the last loud period ends at P. Silent periods then end at
  // 2P, 3P and so on, and the 1001st of them ends at (1 + 1001)P = 1002P, where the word falls to
  // 0.
  const std::vector<Case> cases = {
    {"0.5 for one period, then silence: falls at the end of the 1001st silent period",
     [](unsigned long i) { return i < P ? 0.5f : 0.0f; }, P * 1010, {{P, 1}, {P * 1002, 0}}},
    {"one sample of 0.98 in a silent period rises straight to 2, then falls straight to 0",
     [](unsigned long i) { return i == 17 ? -0.98f : 0.0f; }, P * 1010, {{P, 2}, {P * 1002, 0}}},
    {"a peak of exactly the low threshold is class 1", [lo](unsigned long) { return lo; }, P * 3, {{P, 1}}},
    {"just below the low threshold is class 0", [lo](unsigned long) { return std::nextafter(lo, 0.0f); }, P * 3, {}},
    {"a peak of exactly the high threshold is class 1", [hi](unsigned long) { return hi; }, P * 3, {{P, 1}}},
    {"just above the high threshold is class 2", [hi](unsigned long) { return std::nextafter(hi, 1.0f); }, P * 3,
     {{P, 2}}},
    {"a repeated class-2 period during the hold neither counts nor restarts it",
     [](unsigned long i) { return (i < P || (i >= P * 501 && i < P * 502)) ? 1.0f : 0.5f; }, P * 1010,
     {{P, 2}, {P * 1003, 1}}},
    {"NaN samples never raise the peak", [nan](unsigned long) { return nan; }, P * 3, {}},
    {"infinite samples are class 2", [inf](unsigned long) { return -inf; }, P * 3, {{P, 2}}},
  };
  for (const Case& c : cases)
  {
    const std::vector<Transition> got = runSensor(c.signal, c.frames);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t k = 0; k < got.size(); ++k)
    {
      EXPECT_EQ(got[k].frame, c.expected[k].frame) << c.name << ", change " << k;
      EXPECT_EQ(got[k].value, c.expected[k].value) << c.name << ", change " << k;
    }
  }
}

// The block form must give the frame-by-frame states exactly, at every block boundary, whatever the block
// lengths: signals that sit on and around both thresholds, swap channels, and carry NaN and infinity in either
// channel (a NaN on the right hides the left sample of its frame, a NaN on the left does not).
TEST(KyrIOSensor, BlockFormGivesTheFrameByFrameStates)
{
  const float lo = KyrIOSensor::LOW_THRESHOLD, hi = KyrIOSensor::HIGH_THRESHOLD;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float levels[] = {0.0f, std::nextafter(lo, 0.0f), lo, 0.5f, hi, std::nextafter(hi, 1.0f), -1.0f, nan, inf};
  const size_t frames = 300000;  // long enough for holds to run out
  std::vector<float> a(frames), b(frames);
  dsptest::Noise noise(7u);
  // The noise value is scaled to an index below count. The modulo keeps the index in range even at
  // the top of the scale. Seed 7 makes the whole signal repeatable.
  auto pick = [&](size_t count) { return (size_t)((noise.next() * 0.5f + 0.5f) * (float)count) % count; };
  for (size_t i = 0; i < frames;)
  {
    const size_t len = 1 + pick(3000);
    const float la = levels[pick(9)], lb = levels[pick(9)];
    for (size_t k = 0; k < len && i < frames; ++k, ++i)
    {
      // A quarter of the samples are replaced by 0 or -0, so runs at a level are broken by zeros,
      // and negative zero reaches the right channel.
      a[i] = pick(4) == 0 ? 0.0f : la;
      b[i] = pick(4) == 0 ? -0.0f : lb;
    }
  }
  KyrIOSensor byFrame, byBlock;
  size_t blocks = 0;
  for (size_t i = 0; i < frames; ++blocks)
  {
    const size_t n = std::min(frames - i, 1 + pick(700));
    // The output side gets the two arrays swapped, matching the processOutputBlock call below. The
    // same data therefore drives different peaks on the two sides.
    for (size_t k = i; k < i + n; ++k) byFrame.processIO(a[k], b[k], b[k], a[k]);
    byBlock.processInputBlock(a.data() + i, b.data() + i, n);
    byBlock.processOutputBlock(b.data() + i, a.data() + i, n);
    i += n;
    // States are compared after every block, so every block boundary is checked, not only the
    // final state.
    ASSERT_EQ(byBlock.InputState(), byFrame.InputState()) << "after frame " << i;
    ASSERT_EQ(byBlock.OutputState(), byFrame.OutputState()) << "after frame " << i;
  }
  // This guards against the random lengths giving too few blocks to exercise the boundaries.
  EXPECT_GT(blocks, 500u);
}

TEST(KyrIOSensor, SidesAreIndependentAndNullTargetsAreNeverWritten)
{
  KyrIOSensor sensor;
  // Without targets the sensor still tracks its classes. The input side peaks at 0.5, giving class
  // 1, and the output side peaks at 1.0, above the high threshold, giving class 2.
  for (unsigned long i = 0; i < P; ++i) sensor.processIO(0.5f, 0.5f, 0.0f, 1.0f);  // no targets yet
  EXPECT_EQ(sensor.InputState(), 1);
  EXPECT_EQ(sensor.OutputState(), 2);

  int32_t words[2] = {7, 7};
  sensor.SetTargets(&words[0], &words[1]);
  sensor.Reset();
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 0);
  // Only the output side carries signal, so word0 stays 0 and word1 becomes 1.
  for (unsigned long i = 0; i < P; ++i) sensor.processIO(0.0f, 0.0f, 0.5f, -0.5f);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 1);
}

TEST(MiniDsp, SetActiveSuspendsResetsAndResumesWithAFreshPeriod)
{
  // Both words start at 5, so the 0 read after init shows that Reset ran.
  KernelInfo info{5, 5, 0.0f, {0, 0}};
  RecordingKernel kernel;
  EXPECT_TRUE(kernel.IsActive());
  EXPECT_FALSE(kernel.init()) << "no info block yet";
  kernel.SetInfoBlock(&info);
  ASSERT_TRUE(kernel.init());
  EXPECT_EQ(info.word0, 0);

  std::vector<float> loud(P * 2, 0.5f);
  float* io[2] = {loud.data(), loud.data()};
  // These 30 frames start a period. In the next call the period completes at frame P, so both
  // words are set.
  kernel.Process(io, 2, io, 2, 30);  // part of a period before the power goes off
  kernel.Process(io, 2, io, 2, P);
  ASSERT_EQ(info.word0, 1);
  ASSERT_EQ(info.word1, 1);

  kernel.SetActive(false);
  kernel.SetActive(false);
  EXPECT_FALSE(kernel.IsActive());
  EXPECT_EQ(kernel.suspends, 2) << "suspend runs through the virtual slot";
  EXPECT_EQ(info.word0, 0);
  EXPECT_EQ(info.word1, 0);
  // Words stay 0 here, showing a suspended sensor neither counts frames nor writes.
  kernel.Process(io, 2, io, 2, P * 2);
  EXPECT_EQ(info.word0, 0) << "a suspended sensor ignores frames";

  kernel.SetActive(true);
  EXPECT_TRUE(kernel.IsActive());
  // The 30 frames from before the suspend are discarded, so P - 1 frames after resume still fall
  // one frame short of a period.
  kernel.Process(io, 2, io, 2, P - 1);
  EXPECT_EQ(info.word0, 0) << "the first period after resume ends 64 frames after it";
  kernel.Process(io, 2, io, 2, 1);
  EXPECT_EQ(info.word0, 1);
  EXPECT_EQ(info.word1, 1);

  kernel.free();
  // free only releases buffers, so calling it twice is tolerated and the kernel stays active.
  kernel.free();  // releases buffers only; the object lives on
  EXPECT_TRUE(kernel.IsActive());
}

TEST(MiniDsp, SetCoefficientsAppliesEachRecordInOrder)
{
  RecordingKernel kernel;
  Coefficient list[] = {{3, 0.25f}, {42, 1.0f}, {0, -2.0f}, {3, 0.5f}};
  // A count of 0 applies nothing. With a count of 4, each record goes through SetCoefficient in
  // order, and the unknown id 42 is filtered out there.
  kernel.SetCoefficients(0, list);
  EXPECT_TRUE(kernel.received.empty());
  kernel.SetCoefficients(4, list);
  const std::vector<std::pair<short, float>> expected = {{3, 0.25f}, {0, -2.0f}, {3, 0.5f}};
  EXPECT_EQ(kernel.received, expected);
}

TEST(MiniDsp, BufferHelpers)
{
  // The buffer must come back zero-filled. Reading it before any write checks this.
  float* f = MiniDsp::allocFloats(1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(f[i], 0.0f);
  f[10] = 3.0f;
  MiniDsp::clearFloats(f, 1000);
  EXPECT_EQ(f[10], 0.0f);
  MiniDsp::freeFloats(f);
  unsigned char* b = MiniDsp::allocBytes(64);
  MiniDsp::clearBytes(b, 64);
  EXPECT_EQ(b[63], 0);
  MiniDsp::freeBytes(b);
}

TEST(LinearRamp, MovesInEqualStepsAndLandsOnTheTarget)
{
  LinearRamp ramp;
  EXPECT_EQ(ramp.next(), 0.0f) << "a fresh ramp holds 0";
  ASSERT_TRUE(ramp.restart(1.0f));
  // Steps of 1/512 are binary fractions, so each value is exact and the ramp reaches 1 on the
  // 512th call.
  for (int k = 1; k <= 512; ++k) ASSERT_EQ(ramp.next(), (float)k / 512.0f) << k;
  EXPECT_EQ(ramp.next(), 1.0f);

  // A target that is not a binary fraction accumulates rounding, then lands exactly on the target.
  LinearRamp third;
  third.restart(0.3f);
  float v = 0.0f;
  for (int k = 1; k <= 512; ++k) v = third.next();
  // 0.3 is not exactly representable, so the sum of 512 steps drifts within 1e-5. The next call
  // then holds exactly 0.3.
  EXPECT_NEAR(v, 0.3, 1e-5);
  EXPECT_EQ(third.next(), 0.3f);
}

TEST(LinearRamp, RestartContinuesFromTheCurrentValue)
{
  LinearRamp ramp;
  ramp.restart(1.0f);
  for (int k = 0; k < 100; ++k) ramp.next();
  ASSERT_EQ(ramp.current(), 100.0f / 512.0f);
  ramp.restart(0.0f);
  // Restarting sets the step to (0 - current)/512. The first value is current times 511/512, and
  // 512 calls later the ramp is exactly 0.
  EXPECT_EQ(ramp.next(), (100.0f / 512.0f) * (511.0f / 512.0f));
  float v = 1.0f;
  for (int k = 2; k <= 512; ++k) v = ramp.next();
  EXPECT_EQ(v, 0.0f) << "reaches the new target 512 samples after the restart";
}

TEST(LinearRamp, NonFiniteTargetsAreRefused)
{
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
  {
    LinearRamp ramp;
    ramp.restart(0.5f);
    for (int k = 0; k < 600; ++k) ramp.next();
    // The non-finite target is rejected, and the ramp keeps holding 0.5 as if the call never
    // happened.
    EXPECT_FALSE(ramp.restart(bad));
    EXPECT_EQ(ramp.next(), 0.5f);
    ASSERT_TRUE(ramp.restart(1.0f));
    for (int k = 0; k < 512; ++k) ASSERT_TRUE(std::isfinite(ramp.next()));
    EXPECT_EQ(ramp.next(), 1.0f);
  }
}

TEST(PPMAnalyser, CoefficientsFollowTheTimeConstants)
{
  struct Case
  {
    double rate;
    float attack, release;
  };
  // The constants are exp(-1/(0.01 rate)) for attack and exp(-1/(0.2 rate)) for release. For
  // example, at 44100 Hz this is exp(-1/441) = 0.997735 and exp(-1/8820) = 0.999887.
  const Case cases[] = {{44100.0, 0.99773502f, 0.99988663f},
                        {48000.0, 0.99791884f, 0.99989581f},
                        {96000.0, 0.99895889f, 0.99994791f}};
  for (const Case& c : cases)
  {
    PPMAnalyser meter(c.rate);
    EXPECT_EQ(meter.Attack(), c.attack) << c.rate;
    EXPECT_EQ(meter.Release(), c.release) << c.rate;
    EXPECT_EQ(meter.Level(), 0.0f);
  }
  EXPECT_EQ(PPMAnalyser().Attack(), 0.99773502f) << "44.1 kHz until told otherwise";

  PPMAnalyser meter(48000.0);
  // Zero, negative, NaN and infinite rates are all refused, and the coefficients from 48 kHz stay.
  for (double bad : {0.0, -44100.0, std::nan(""), (double)INFINITY}) EXPECT_FALSE(meter.SetSampleRate(bad));
  EXPECT_EQ(meter.Attack(), 0.99791884f) << "a refused rate changes nothing";
}

TEST(PPMAnalyser, BallisticsFollowTheAttackAndReleaseExponentials)
{
  for (double rate : {44100.0, 96000.0})
  {
    PPMAnalyser meter(rate);
    const size_t attackFrames = (size_t)(0.05 * rate), releaseFrames = (size_t)(1.0 * rate);
    std::vector<float> one(attackFrames, 1.0f), zero(releaseFrames, 0.0f);
    // A unit step rises as 1 - a^n: 63.2 % after 10 ms.
    for (size_t n : {(size_t)1, (size_t)(0.01 * rate), attackFrames})
    {
      PPMAnalyser m(rate);
      // From level 0, each frame computes level = a * level + (1 - a), so after n frames the level
      // is 1 - a^n. At n = 0.01 rate this is 1 - e^-1, or 63.2 %.
      EXPECT_NEAR(m.process(one.data(), one.data(), n), 1.0 - std::pow((double)m.Attack(), (double)n), 2e-6)
          << rate << " Hz, " << n << " frames";
    }
    EXPECT_EQ(meter.process(one.data(), one.data(), 0), 0.0f) << "n = 0 leaves the level";
    // Hold it at full scale, then let it fall: r^n, 36.8 % after 200 ms, about 43.4 dB per second.
    for (int k = 0; k < 40; ++k) meter.process(one.data(), one.data(), attackFrames);
    const double full = meter.Level();
    // The float recurrence stops where a step of (1 - level)(1 - attack) is below half an ulp of 1.
    ASSERT_NEAR(full, 1.0, std::ldexp(1.0, -24) / (1.0 - meter.Attack()));
    const float after200ms = meter.process(zero.data(), zero.data(), (size_t)(0.2 * rate));
    EXPECT_NEAR(after200ms / full, std::exp(-1.0), 1e-4) << rate;
    const float after1s = meter.process(zero.data(), zero.data(), (size_t)(0.8 * rate));
    // Release runs 0.2 s plus 0.8 s, so the level is r^rate = e^-5, which is about -43.43 dB.
    EXPECT_NEAR(dsptest::toDb(after1s / full), -20.0 * std::log10(std::exp(1.0)) * 5.0, 0.05) << rate;
    EXPECT_NEAR(dsptest::toDb(after1s / full), 20.0 * rate * std::log10((double)meter.Release()), 0.005) << rate;
    // The larger channel drives it.
    PPMAnalyser both(rate);
    std::vector<float> half(attackFrames, -0.5f);
    // The left channel at -0.5 is rectified, and the right channel at 1.0 is larger, so the result
    // matches a plain unit step.
    EXPECT_NEAR(both.process(half.data(), one.data(), attackFrames),
                1.0 - std::pow((double)both.Attack(), (double)attackFrames), 2e-6);
  }
}

TEST(PPMAnalyser, BypassEqualsSilenceAndSilenceEndsAtExactZero)
{
  PPMAnalyser a(44100.0), b(44100.0);
  std::vector<float> one(4096, 1.0f), zero(4096, 0.0f);
  a.process(one.data(), one.data(), 4096);
  b.process(one.data(), one.data(), 4096);
  ASSERT_EQ(a.Level(), b.Level());
  // 25 s of silence: past the point where the plain recurrence would turn denormal and stick.
  bool sawDenormal = false;
  // This gives 1102500 / 4096 = 269 blocks of silence, about 25 s.
  for (int block = 0; block < 25 * 44100 / 4096; ++block)
  {
    const float la = a.process(zero.data(), zero.data(), 4096);
    const float lb = b.bypass(4096);
    // bypass must produce exactly the same float sequence as processing zeros, block for block.
    ASSERT_EQ(la, lb) << "block " << block;
    sawDenormal |= dsptest::isDenormal(la);
  }
  EXPECT_FALSE(sawDenormal);
  EXPECT_EQ(a.Level(), 0.0f);
  // Once the level is 0, bypass with no frames also returns 0.
  EXPECT_EQ(b.bypass(0), 0.0f);
}

TEST(PPMAnalyser, NonFiniteSamplesLeaveTheLevelFinite)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> zero(44100, 0.0f);
  for (float bad : {nan, inf, -inf})
  {
    for (int channel = 0; channel < 2; ++channel)
    {
      PPMAnalyser meter(44100.0);
      float l[3] = {0.5f, 0.5f, 0.5f}, r[3] = {0.5f, 0.5f, 0.5f};
      (channel ? r : l)[1] = bad;
      const float level = meter.process(l, r, 3);
      ASSERT_TRUE(std::isfinite(level)) << bad << " in channel " << channel;
      // And the meter still falls afterwards.
      EXPECT_LT(meter.process(zero.data(), zero.data(), zero.size()), level);
    }
  }
}
