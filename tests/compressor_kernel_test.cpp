// The compressor kernel against its mathematics: the detector and exponential approximations, the static curve
// (hard knee, ratio 1/(1-v)), the attack and release time constants, and its behaviour at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "DspTestUtil.h"
#include "FailingAllocation.h"
#include "LumivexCompressorDsp.h"

using dsptest::toDb;

namespace
{
struct Settings
{
  double rate = 48000.0;
  double thresholdDb = -20.0;
  double v = 0.75;  // the ratio parameter, 1 - 1/ratio
  double attackMs = 1.0;
  double releaseS = 0.1;
};

// A kernel with an info block, fed coefficients in the units and rounding the effect uses.
class Compressor
{
public:
  explicit Compressor(const Settings& s = Settings())
  {
    info.minGain = 2.0f;
    dsp.SetInfoBlock(&info);
    init = dsp.init();
    configure(s);
    dsp.SetCoefficient(LumivexCompressorDsp::kInputGain, 1.0f);
    dsp.SetCoefficient(LumivexCompressorDsp::kOutputGain, 1.0f);
  }

  void configure(const Settings& s)
  {
    dsp.SetCoefficient(LumivexCompressorDsp::kThreshold, (float)s.thresholdDb * 0.015625f);
    dsp.SetCoefficient(LumivexCompressorDsp::kRatio, (float)s.v * 0.5f);
    dsp.SetCoefficient(LumivexCompressorDsp::kAttack, -(float)std::exp(-1.0 / ((s.attackMs / 1000.0) * s.rate)));
    dsp.SetCoefficient(LumivexCompressorDsp::kRelease, (float)std::exp(-1.0 / (s.rate * s.releaseS)));
  }

  // Runs a constant input for n frames; returns the output of every frame (left channel).
  std::vector<float> dc(float level, size_t n)
  {
    std::vector<float> left(n, level), right(n, level);
    run(left, right);
    return left;
  }

  void run(std::vector<float>& left, std::vector<float>& right, size_t block = 256)
  {
    dsptest::runStereo([this](float** in, float** out, size_t n) { dsp.Process(in, 2, out, 2, n); }, left, right,
                       block);
  }

  KernelInfo info{};
  LumivexCompressorDsp dsp;
  bool init = false;
};

// The gain reduction in dB the ideal hard-knee compressor gives at a steady level.
double idealOut(double inDb, double thresholdDb, double v)
{
  return inDb > thresholdDb ? inDb - v * (inDb - thresholdDb) : inDb;
}
} // namespace

TEST(CompressorApproximations, LogDetectorFollowsLog2)
{
  EXPECT_NEAR(LumivexCompressorDsp::ApproxLg(1.0f), 0.0011841450, 1e-7);
  EXPECT_NEAR(LumivexCompressorDsp::ApproxLg(0.5f), -0.0300457627, 1e-7);
  EXPECT_NEAR(LumivexCompressorDsp::ApproxLg(1e-19f), -0.4978245, 1e-7);
  EXPECT_EQ(LumivexCompressorDsp::ApproxLg(0.0f), -0.4978245f);
  // lg * 0.7525 * 4 is the level in dB / 64: within 0.3 dB from -90 to 0 dBFS.
  double worst = 0.0;
  for (double db = -90.0; db <= 0.0; db += 0.05)
  {
    const float h = (float)dsptest::fromDb(db);
    const double reading = (double)((LumivexCompressorDsp::ApproxLg(h) * 0.7525f) * 4.0f) * 64.0;
    worst = std::max(worst, std::fabs(reading - toDb(h)));
  }
  EXPECT_LE(worst, 0.3);
  // Below about -96 dBFS it reads nothing quieter.
  EXPECT_NEAR((LumivexCompressorDsp::ApproxLg(1e-7f) * 0.7525f) * 4.0f * 64.0f, -95.9, 0.1);
}

TEST(CompressorApproximations, FixedPointExponentialFollowsPowerOfTwo)
{
  EXPECT_EQ(LumivexCompressorDsp::ApproxExp(0.0f), 1.0f);
  EXPECT_EQ(LumivexCompressorDsp::ApproxExp(1.0f / 128.0f), 0.5f);
  EXPECT_NEAR(LumivexCompressorDsp::ApproxExp(0.1f), 1.39782e-4, 1e-9);
  double worst = 0.0;
  const float limit = 31.0f / 128.0f;
  for (float x = 0.0f; x < limit; x += 1.0f / 65536.0f)
    worst = std::max(worst, std::fabs(toDb(LumivexCompressorDsp::ApproxExp(x) / std::exp2(-128.0 * x))));
  EXPECT_LE(worst, 0.03);
  // Past the fixed-point range the gain is 0, never negative (x = 31/128 would shift into the sign bit).
  for (float x : {limit, std::nextafter(limit, 0.0f) + 1e-6f, 0.5f, 1.0f, 1e30f, INFINITY,
                  std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(LumivexCompressorDsp::ApproxExp(x), 0.0f) << x;
  EXPECT_GT(LumivexCompressorDsp::ApproxExp(std::nextafter(limit, 0.0f)), 0.0f);
}

TEST(CompressorKernel, StaticCurveIsAHardKnee)
{
  // Steady DC, 48 kHz, attack 1 ms, release 100 ms: out = in below the threshold, in - v (in - T) above.
  for (double thresholdDb : {-40.0, -20.0, -6.0})
    for (double v : {0.5, 0.75, 0.9})
    {
      Settings s;
      s.thresholdDb = thresholdDb;
      s.v = v;
      for (double inDb = -60.0; inDb <= 0.0; inDb += 2.0)
      {
        Compressor c(s);
        const float in = (float)dsptest::fromDb(inDb);
        const std::vector<float> out = c.dc(in, 12000);
        const double outDb = toDb(out.back());
        EXPECT_NEAR(outDb, idealOut(inDb, thresholdDb, v), 0.35)
            << "T " << thresholdDb << " v " << v << " in " << inDb;
      }
    }
}

TEST(CompressorKernel, SquareWaveIsReducedLikeDc)
{
  // The detector is per-sample peak, so a square wave of the same amplitude sees the same curve.
  Settings s;
  for (double inDb : {-30.0, -10.0, 0.0})
  {
    Compressor c(s);
    std::vector<float> left = dsptest::square(1000.0, s.rate, 24000, dsptest::fromDb(inDb)), right = left;
    c.run(left, right);
    const double outDb = toDb(dsptest::peak(left.data() + 20000, 4000));
    EXPECT_NEAR(outDb, idealOut(inDb, s.thresholdDb, s.v), 0.35) << inDb;
  }
}

TEST(CompressorKernel, AttackAndReleaseTimeConstants)
{
  for (double rate : {44100.0, 48000.0, 96000.0})
  {
    Settings s;
    s.rate = rate;
    s.thresholdDb = -20.0;
    s.v = 0.75;
    s.attackMs = 10.0;
    s.releaseS = 0.5;
    Compressor c(s);
    const float quiet = (float)dsptest::fromDb(-40.0);
    c.dc(quiet, (size_t)(0.5 * rate));  // settled below the threshold, ramps done

    // Step to 0 dBFS: the reduction (in dB) reaches 63.2 % of its final value one attack time later, plus the
    // few samples of the fast follower.
    const std::vector<float> attack = c.dc(1.0f, (size_t)(0.5 * rate));
    const double finalReduction = -toDb(attack.back());
    ASSERT_GT(finalReduction, 14.0);
    size_t k = 0;
    while (k < attack.size() && -toDb(attack[k]) < 0.632 * finalReduction) ++k;
    EXPECT_NEAR(1000.0 * (double)k / rate, 10.0, 0.3) << rate;

    // Settle, then step to -60 dBFS: the reduction decays to 36.8 % one release time later.
    c.dc(1.0f, (size_t)rate);
    const float loud = c.dc(1.0f, 1).back();
    const double held = -toDb(loud);
    const float low = (float)dsptest::fromDb(-60.0);
    const std::vector<float> release = c.dc(low, (size_t)(1.5 * rate));
    k = 0;
    while (k < release.size() && -toDb(release[k] / low) > 0.368 * held) ++k;
    EXPECT_NEAR((double)k / rate, 0.5, 0.01) << rate;
  }
}

TEST(CompressorKernel, SilenceAfterABurstNeverRunsOnDenormals)
{
  // The +-1e-18 flush quantises both states to multiples of 2^-83 near zero, so a slow decay stops a little above
  // zero (about 1e-21) instead of sliding into subnormals; there the gain is exactly 1. Without strict IEEE
  // evaluation the flush folds away and the states go subnormal.
  for (double releaseS : {0.1, 2.0})
  {
    Settings s;
    s.releaseS = releaseS;
    Compressor c(s);
    c.dc(1.0f, 24000);
    ASSERT_GT(c.dsp.GetGainReduction(), 0.01f);
    std::vector<float> left(512), right(512);
    bool denormal = false;
    for (size_t block = 0; block < 60 * 48000 / 512; ++block)
    {
      std::fill(left.begin(), left.end(), 0.0f);
      std::fill(right.begin(), right.end(), 0.0f);
      float* io[2] = {left.data(), right.data()};
      c.info.minGain = 2.0f;
      c.dsp.Process(io, 2, io, 2, 512);
      denormal |= dsptest::isDenormal(c.dsp.GetGainReduction()) || dsptest::isDenormal(c.dsp.GetOvershoot());
      denormal |= dsptest::countDenormals(left) + dsptest::countDenormals(right) > 0;
    }
    EXPECT_FALSE(denormal) << releaseS;
    EXPECT_LT(c.dsp.GetGainReduction(), releaseS < 1.0 ? 1e-19f : 1e-12f) << releaseS;
    EXPECT_LT(c.dsp.GetOvershoot(), 1e-19f) << releaseS;
    EXPECT_EQ(c.info.minGain, 1.0f) << "the gain is back at exactly 1";
  }
}

TEST(CompressorKernel, NonFiniteInputSpoilsOnlyItsOwnFrames)
{
  Settings s;
  const double expected = idealOut(0.0, s.thresholdDb, s.v);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY})
  {
    Compressor c(s);
    c.dc(0.25f, 4800);
    std::vector<float> left(256, 0.25f), right(256, 0.25f);
    left[100] = bad;
    right[101] = bad;
    c.run(left, right);
    EXPECT_FALSE(std::isfinite(left[100])) << "a non-finite sample passes through as such";
    EXPECT_TRUE(dsptest::allFinite(left.data() + 102, 154));
    // The gain computer still works: full-scale DC gets its full reduction.
    const std::vector<float> out = c.dc(1.0f, 12000);
    ASSERT_TRUE(dsptest::allFinite(out)) << bad;
    EXPECT_NEAR(toDb(out.back()), expected, 0.35) << bad;
  }
}

TEST(CompressorKernel, NonFiniteCoefficientsAreIgnored)
{
  Settings s;
  Compressor c(s);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (short id = 0; id <= 5; ++id)
  {
    c.dsp.SetCoefficient(id, nan);
    c.dsp.SetCoefficient(id, INFINITY);
  }
  c.dsp.SetCoefficient(6, 0.0f);   // unknown ids, also negative ones as unsigned
  c.dsp.SetCoefficient(-1, 0.0f);
  const std::vector<float> out = c.dc(1.0f, 12000);
  EXPECT_NEAR(toDb(out.back()), idealOut(0.0, s.thresholdDb, s.v), 0.35);
}

TEST(CompressorKernel, HugeReductionGivesZeroGainNeverNegative)
{
  Settings s;
  s.thresholdDb = -256.0;  // far below what the fixed-point exponential covers
  s.v = 0.99;
  Compressor c(s);
  const std::vector<float> out = c.dc(0.5f, 12000);
  for (float v : out) ASSERT_GE(v, 0.0f);
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_EQ(c.info.minGain, 0.0f);
}

TEST(CompressorKernel, SilentUntilGainsArriveThenRampsIn512Frames)
{
  KernelInfo info{};
  LumivexCompressorDsp dsp;
  dsp.SetInfoBlock(&info);
  ASSERT_TRUE(dsp.init());
  std::vector<float> left(1024, 0.5f), right(1024, -0.5f);
  float* io[2] = {left.data(), right.data()};
  dsp.Process(io, 2, io, 2, 1024);
  for (size_t i = 0; i < 1024; ++i) ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f) << i;

  // No compression (ratio 0): the output is the input times the two ramps. Both land exactly on their
  // targets on the 512th frame and stay there.
  dsp.SetCoefficient(LumivexCompressorDsp::kInputGain, 1.0f);
  dsp.SetCoefficient(LumivexCompressorDsp::kOutputGain, 0.5f);
  std::fill(left.begin(), left.end(), 1.0f);
  std::fill(right.begin(), right.end(), 1.0f);
  dsp.Process(io, 2, io, 2, 1024);
  for (size_t i = 0; i < 511; ++i) ASSERT_LT(left[i], 0.5f) << i;
  for (size_t i = 511; i < 1024; ++i) ASSERT_EQ(left[i], 0.5f) << i;
  // A change half-way through a ramp continues from where the ramp is.
  dsp.SetCoefficient(LumivexCompressorDsp::kOutputGain, 1.0f);
  std::fill(left.begin(), left.end(), 1.0f);
  dsp.Process(io, 2, io, 2, 256);
  dsp.SetCoefficient(LumivexCompressorDsp::kOutputGain, 0.0f);
  std::fill(left.begin(), left.end(), 1.0f);
  dsp.Process(io, 2, io, 2, 1024);
  EXPECT_NEAR(left[0], 0.75 * (511.0 / 512.0), 1e-6);
  EXPECT_GT(left[510], 0.0f);
  EXPECT_EQ(left[511], 0.0f);
}

TEST(CompressorKernel, InfoBlockReportsSensorStatesAndSmallestGain)
{
  Settings s;
  Compressor c(s);
  ASSERT_TRUE(c.init);
  EXPECT_EQ(c.info.minGain, 1.0f) << "init sets word 2 to 1";
  c.dsp.SetCoefficient(LumivexCompressorDsp::kOutputGain, 0.0f);  // input side word 0, output side word 1
  c.info.minGain = 2.0f;  // as the effect leaves it after collecting
  c.dc((float)dsptest::fromDb(-30.0), 2048);
  EXPECT_EQ(c.info.word0, 1);
  EXPECT_EQ(c.info.word1, 0);
  EXPECT_EQ(c.info.minGain, 1.0f) << "below the threshold the gain is exactly 1";
  c.dc(1.0f, 12000);
  EXPECT_EQ(c.info.word0, 2);
  EXPECT_NEAR(toDb(c.info.minGain), idealOut(0.0, s.thresholdDb, s.v), 0.35);

  c.dsp.SetActive(false);
  EXPECT_EQ(c.info.minGain, 1.0f);
  EXPECT_EQ(c.info.word0, 0);
  EXPECT_EQ(c.info.word1, 0);
  EXPECT_GT(c.dsp.GetGainReduction(), 0.0f) << "the gain state is kept while suspended";
  c.dsp.SetActive(true);

  // An input gain of 0 gives h = 0: the reduction only decays and word 2 is not lowered.
  c.dsp.SetCoefficient(LumivexCompressorDsp::kInputGain, 0.0f);
  c.dc(1.0f, 1024);
  c.info.minGain = 2.0f;
  c.dc(1.0f, 1024);
  EXPECT_EQ(c.info.minGain, 2.0f);
}

TEST(CompressorKernel, FreeAndInitAreSafeToRepeat)
{
  Compressor c;
  ASSERT_TRUE(c.dsp.init());  // again: same table, nothing leaked
  c.dsp.free();
  c.dsp.free();
  std::vector<float> out = c.dc(0.5f, 256);
  for (float v : out) ASSERT_EQ(v, 0.0f) << "a freed kernel is silent, not a crash";
  ASSERT_TRUE(c.dsp.init());
  out = c.dc(0.01f, 2048);
  EXPECT_EQ(out.back(), 0.01f) << "below the threshold";
}

// An allocation failure in init is an answer, not an exception; the kernel then stays silent until an init
// that succeeds.
TEST(CompressorKernel, InitAnswersFalseWhenTheTableCannotBeAllocated)
{
  Compressor c;
  c.dsp.free();
  bool answered;
  {
    failalloc::Scope failing(0);
    answered = c.dsp.init();
  }
  EXPECT_FALSE(answered);
  std::vector<float> out = c.dc(0.5f, 256);
  for (float v : out) ASSERT_EQ(v, 0.0f);
  ASSERT_TRUE(c.dsp.init());
  out = c.dc(0.01f, 2048);
  EXPECT_EQ(out.back(), 0.01f);
}

TEST(CompressorKernel, SilenceCarriesOnlyTheTinyNoiseAndBuildsNoReduction)
{
  // Threshold -90 dB: above the detector's floor of about -96 dBFS, so the noise alone never compresses.
  Settings s;
  s.thresholdDb = -90.0;
  Compressor c(s);
  std::vector<float> left(48000, 0.0f), right(48000, 0.0f);
  c.info.minGain = 2.0f;
  c.run(left, right);
  const double lo = std::ldexp(1.0, -67), hi = std::ldexp(1.0 + 127.0 / 128.0, -67);
  size_t negative = 0, differ = 0;
  for (size_t i = 1000; i < left.size(); ++i)  // past the input and output ramps
  {
    ASSERT_GE(std::fabs(left[i]), lo) << i;
    ASSERT_LE(std::fabs(left[i]), hi) << i;
    negative += left[i] < 0.0f;
    differ += left[i] != right[i];
  }
  EXPECT_GT(negative, 10000u);
  EXPECT_GT(differ, 10000u);
  EXPECT_EQ(c.info.minGain, 1.0f);
  EXPECT_EQ(c.dsp.GetGainReduction(), 0.0f);
  EXPECT_EQ(c.info.word0, 0) << "the noise is far below the sensor's -80 dBFS";
}
