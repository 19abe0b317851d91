// The gate kernel against its definition: the exact 10-frame look-ahead, the dB converters against 20*log10,
// the frame-exact open/hold/close timeline with hysteresis, times from milliseconds, the key and link modes,
// the gain-reduction word and recovery from bad input and bad coefficients.
#include "DspTestUtil.h"
#include "KyrGateDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using dsptest::toDb;

constexpr float FLOOR_GAIN_MINUS_80 = 1e-4f;  // 10^(-80/20); the converter is within 1.1 % of it

// A kernel wired to its info block, with helpers to run whole signals through it.
struct GateRig
{
  KernelInfo info{};
  KyrGateDsp gate;

  GateRig()
  {
    gate.SetInfoBlock(&info);
    EXPECT_TRUE(gate.init());
    info.minGain = 2.0f;
  }

  void set(short id, float value) { gate.SetCoefficient(id, value); }

  // Thresholds -40/-46 dB, floor -80 dB, instant attack and release, no hold.
  void setFastGate(float mode)
  {
    set(KyrGateDsp::kOpenThreshold, -40.0f);
    set(KyrGateDsp::kCloseThreshold, -46.0f);
    set(KyrGateDsp::kFloor, -80.0f);
    set(KyrGateDsp::kAttackStep, 200.0f);
    set(KyrGateDsp::kReleaseStep, 200.0f);
    set(KyrGateDsp::kHoldLength, 0.0f);
    set(KyrGateDsp::kMode, mode);
  }

  // Runs L and R through the kernel in blocks; the outputs go to outL and outR.
  void run(const std::vector<float>& L, const std::vector<float>& R, std::vector<float>& outL,
           std::vector<float>& outR, size_t block = 256)
  {
    dsptest::runStereoInto([&](float** in, float** out, size_t n) { gate.Process(in, 2, out, 2, n); }, L, R, outL,
                           outR, block);
  }

  // Mode 2 keys on the left channel and gates the right one; with the right input held at 1.0 the right output
  // of frame n (n >= 10) is exactly the gain computed in frame n.
  std::vector<float> gainTrace(const std::vector<float>& key, size_t block = 256)
  {
    set(KyrGateDsp::kMode, 2.0f);
    const std::vector<float> ones(key.size(), 1.0f);
    std::vector<float> outL, outR;
    run(key, ones, outL, outR, block);
    return outR;
  }
};

// A key of constant magnitude (DC) at the given level, for frames [from, to).
void fillLevel(std::vector<float>& key, size_t from, size_t to, double db)
{
  for (size_t n = from; n < to; ++n) key[n] = (float)dsptest::fromDb(db);
}

// Random signs at a fixed magnitude: a key of constant level whose samples identify their channel.
std::vector<float> signedLevel(size_t frames, float magnitude, uint32_t seed)
{
  dsptest::Noise noise(seed);
  std::vector<float> x(frames);
  for (auto& v : x) v = noise.next() < 0.0f ? -magnitude : magnitude;
  return x;
}

TEST(GateKernel, OutputIsInputTenFramesEarlierForEveryBlockSplit)
{
  dsptest::Noise noise(7);
  const size_t frames = 9000;
  const std::vector<float> L = noise.block(frames), R = noise.block(frames);
  for (size_t block : {1, 7, 64, 4096})
  {
    GateRig rig;  // thresholds at their starting values: the gate opens at once and stays open at 0 dB
    std::vector<float> outL, outR;
    rig.run(L, R, outL, outR, block);
    for (size_t n = 0; n < frames; ++n)
    {
      const float wantL = n < 10 ? 0.0f : L[n - 10], wantR = n < 10 ? 0.0f : R[n - 10];
      ASSERT_EQ(outL[n], wantL) << "block " << block << " frame " << n;
      ASSERT_EQ(outR[n], wantR) << "block " << block << " frame " << n;
    }
  }
}

TEST(GateKernel, ConvertersFollowTheDecibelLaw)
{
  // Level estimate: within 0.085 dB of 20*log10(x) from 2^-30 to 1, never decreasing.
  float previous = -1e9f;
  const int points = 100000;
  for (int i = 0; i < points; ++i)
  {
    const float x = (float)std::exp2(-30.0 + 30.0 * i / points);
    const float e = KyrGateDsp::levelDb(x);
    ASSERT_NEAR(e, toDb(x), 0.085) << "x = " << x;
    ASSERT_GE(e, previous) << "x = " << x;
    previous = e;
  }
  EXPECT_EQ(KyrGateDsp::levelDb(1.0f), 0.0f);
  EXPECT_EQ(KyrGateDsp::levelDb(7.0f), 0.0f);
  for (float silent : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(KyrGateDsp::levelDb(silent), -KyrGateDsp::SILENCE_DB) << silent;

  // Gain: within 0.095 dB of 10^(g/20) from -192.6 to 0 dB, never decreasing, exact at both ends.
  previous = -1.0f;
  for (int i = 0; i <= points; ++i)
  {
    const float db = -192.6f + 192.6f * (float)i / (float)points;
    const float g = KyrGateDsp::dbToGain(db);
    ASSERT_NEAR(toDb(g), db, 0.095) << "dB = " << db;
    ASSERT_GE(g, previous) << "dB = " << db;
    previous = g;
  }
  EXPECT_EQ(KyrGateDsp::dbToGain(0.0f), 1.0f);
  EXPECT_EQ(KyrGateDsp::dbToGain(6.0f), 1.0f);
  EXPECT_EQ(KyrGateDsp::dbToGain(-KyrGateDsp::SILENCE_DB), 0.0f);
  EXPECT_EQ(KyrGateDsp::dbToGain(-300.0f), 0.0f);
  EXPECT_NEAR(KyrGateDsp::dbToGain(-80.0f), FLOOR_GAIN_MINUS_80, 0.011 * FLOOR_GAIN_MINUS_80);
}

// Open -40, close -46, hold 100, attack 1 dB and release 0.5 dB per frame, floor -80, DC key:
//   frames    0-299 silence  -> closed from the start, the gain falls 0.5 dB per frame to -80 (frame 159)
//   frames  300-799 -30 dB   -> the average fills in 4 frames: opens at 303, climbs from 304, 0 dB at 383
//   frames  800-1099 -43 dB  -> between the thresholds: stays open
//   frames 1100-1699 -50 dB  -> average below -46 from 1101: hold 1101-1200, closes at 1201, falls from 1202
//   frames 1700-2199 -43 dB  -> between the thresholds: stays closed
//   frames 2200-     -38 dB  -> average above -40 at 2202: opens there, climbs from 2203, 0 dB at 2282
// Every level is at least 0.25 dB away from the threshold it is compared with.
// The converters are defined step by step: the level estimate shifts x up by 2^16, 2^8, 2^4, 2^2 while it lies
// below 1.52588e-5, 2^-8, 2^-4, 2^-2 in turn, the gain adds 1/2, 1/4, 1/8, 1/16 while the sum stays negative.
// The kernel computes the steps at once (a table by exponent, ceil(-16c) - 1); it must give the step-wise
// values bit for bit, here on a spread of every binade, including subnormals, the thresholds and their
// neighbours.
TEST(GateKernel, ConvertersGiveTheStepwiseValuesBitForBit)
{
  auto bitsOf = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  auto floatOf = [](uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  };
  const float inc[4] = {1.52588e-5f, 0.00390625f, 0.0625f, 0.25f}, shift[4] = {65536.0f, 256.0f, 16.0f, 4.0f};
  const float offset[4] = {-0.5f, -0.25f, -0.125f, -0.0625f};
  const float logCoef[4] = {0.45463499f, -0.5749166f, 0.39130598f, -0.13095099f};
  const float gainCoef[4] = {0.93147159f, 0.8691619f, 0.69314706f, 1.0f}, gainMult[4] = {1.0f, 4.0f, 8.0f, 32.0f};
  auto stepwiseLevel = [&](float x) {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k)
      if (x - inc[k] < 0.0f) sum = sum + offset[k], x = x * shift[k];
    float b = -0.14007294f;
    for (float c : logCoef) b = b * x + c;
    return (b + sum) * KyrGateDsp::SILENCE_DB;
  };
  auto stepwiseGain = [&](float db) {
    float c = db * 0.0051905126f;
    int bits = 0;
    for (int k = 0; k < 4; ++k)
    {
      const float d = c - offset[k];
      if (d < 0.0f) bits += 16 >> k, c = d;
    }
    float y = gainCoef[0];
    for (int k = 1; k < 4; ++k) y = (y * c) * gainMult[k] + gainCoef[k];
    return y / (float)(1 << bits);
  };
  std::vector<float> xs;
  for (uint32_t b = 1; b < 0x3F800000u; b += 2039u) xs.push_back(floatOf(b));
  for (float t : inc)
    for (int n = -8; n <= 8; ++n)
    {
      float v = t;
      for (int s = 0; s < (n < 0 ? -n : n); ++s) v = std::nextafter(v, n < 0 ? 0.0f : 1.0f);
      xs.push_back(v);
    }
  for (float x : xs)
  {
    ASSERT_EQ(bitsOf(KyrGateDsp::levelDb(x)), bitsOf(stepwiseLevel(x))) << x;
    // The gain's input in dB over (-192.66, 0): every level the estimate can give, and its steps' edges.
    const float db = -x * KyrGateDsp::SILENCE_DB;
    ASSERT_EQ(bitsOf(KyrGateDsp::dbToGain(db)), bitsOf(stepwiseGain(db))) << db;
  }
  for (int k = 1; k < 16; ++k)  // the exact edges c = -k/16, where a step is just not taken
  {
    const float db = (-(float)k / 16.0f) / 0.0051905126f;
    ASSERT_EQ(bitsOf(KyrGateDsp::dbToGain(db)), bitsOf(stepwiseGain(db))) << db;
  }
}

TEST(GateKernel, TimelineOfOpenHoldAndCloseIsFrameExact)
{
  const size_t frames = 2400;
  std::vector<float> key(frames, 0.0f);
  fillLevel(key, 300, 800, -30.0);
  fillLevel(key, 800, 1100, -43.0);
  fillLevel(key, 1100, 1700, -50.0);
  fillLevel(key, 1700, 2200, -43.0);
  fillLevel(key, 2200, frames, -38.0);

  auto expectedDb = [](long n) -> double {
    if (n < 160) return -0.5 * (double)(n + 1);
    if (n <= 303) return -80.0;
    if (n <= 383) return -80.0 + (double)(n - 303);
    if (n <= 1201) return 0.0;
    if (n <= 1361) return -0.5 * (double)(n - 1201);
    if (n <= 2202) return -80.0;
    if (n <= 2282) return -80.0 + (double)(n - 2202);
    return 0.0;
  };

  for (size_t block : {1, 64, 512})
  {
    GateRig rig;
    rig.set(KyrGateDsp::kOpenThreshold, -40.0f);
    rig.set(KyrGateDsp::kCloseThreshold, -46.0f);
    rig.set(KyrGateDsp::kHoldLength, 100.0f);
    rig.set(KyrGateDsp::kAttackStep, 1.0f);
    rig.set(KyrGateDsp::kReleaseStep, 0.5f);
    rig.set(KyrGateDsp::kFloor, -80.0f);
    const std::vector<float> g = rig.gainTrace(key, block);
    for (size_t n = 10; n < frames; ++n)
    {
      const double want = expectedDb((long)n);
      if (want == 0.0)
        ASSERT_EQ(g[n], 1.0f) << "block " << block << " frame " << n;
      else
        ASSERT_NEAR(toDb(g[n]), want, 0.1) << "block " << block << " frame " << n;
    }
  }
}

// The hold length arrives as a float and is rounded half towards zero; negative holds count as none. The key
// drops from -6 dB to silence at frame 100, so the average is below the close threshold from that frame on:
// the gate holds for `hold` frames, closes in the next one, and the gain first falls one frame later.
TEST(GateKernel, HoldLengthIsRoundedAndBridgesThatManyFrames)
{
  struct Case { float value; long frames; };
  const Case cases[] = {{0.0f, 0}, {2.5f, 2}, {2.6f, 3}, {-2.5f, 0}, {441.0f, 441}, {-1e12f, 0}};
  for (const Case& c : cases)
  {
    GateRig rig;
    rig.setFastGate(2.0f);
    rig.set(KyrGateDsp::kHoldLength, c.value);
    std::vector<float> key(1000, 0.0f);
    fillLevel(key, 0, 100, -6.0);
    const std::vector<float> g = rig.gainTrace(key);
    long firstFall = -1;
    for (size_t n = 10; n < g.size() && firstFall < 0; ++n)
      if (g[n] < 1.0f) firstFall = (long)n;
    EXPECT_EQ(firstFall, 100 + c.frames + 1) << "hold value " << c.value;
  }
}

// Steps from milliseconds as the effect computes them ((10000/ms)/rate dB per frame, so a time moves the gain by
// 10 dB): the 80 dB between floor and 0 dB take 8 times the time, to within the float resolution of the gain.
TEST(GateKernel, AttackAndReleaseTakeTheirTimes)
{
  struct Case { double rate; float attackMs, releaseMs; };
  const Case cases[] = {{44100.0, 10.0f, 100.0f}, {22050.0, 10.0f, 100.0f}, {192000.0, 10.0f, 100.0f},
                        {48000.0, 1.0f, 1000.0f}};
  auto ms2tc = [](float ms, double rate) { return (float)((double)(10000.0f / ms) / rate); };
  for (const Case& c : cases)
  {
    const double wantAttack = 8.0 * c.attackMs * 1e-3 * c.rate;
    const double wantRelease = 8.0 * c.releaseMs * 1e-3 * c.rate;
    // Frames in which the gain moves from where it was at frame 19 until it reaches the other end.
    auto steps = [](short id, float step, double startDb, float restKey, size_t frames) {
      GateRig rig;
      rig.setFastGate(2.0f);
      rig.set(id, step);
      std::vector<float> key(frames, restKey);
      fillLevel(key, 0, 20, startDb);
      const std::vector<float> g = rig.gainTrace(key);
      const float from = g[19], to = from == 1.0f ? KyrGateDsp::dbToGain(-80.0f) : 1.0f;
      long count = 0;
      for (size_t n = 20; n < g.size() && g[n - 1] != to; ++n) count += g[n] != from ? 1 : 0;
      return (double)count;
    };
    // Attack: the gain starts at the floor (an instant release on silence), then a loud key opens the gate.
    EXPECT_NEAR(steps(KyrGateDsp::kAttackStep, ms2tc(c.attackMs, c.rate), -200.0, 0.5f,
                      (size_t)(wantAttack * 1.2) + 100),
                wantAttack, std::max(2.0, 0.005 * wantAttack)) << "rate " << c.rate;
    // Release: open at 0 dB, then silence with no hold closes the gate and the gain falls to the floor.
    EXPECT_NEAR(steps(KyrGateDsp::kReleaseStep, ms2tc(c.releaseMs, c.rate), -6.0, 0.0f,
                      (size_t)(wantRelease * 1.2) + 100),
                wantRelease, 0.01 * wantRelease) << "rate " << c.rate;
  }
}

// Which input keys the gate and where the (delayed) channels go, for every mode value, including the ones that
// round into 0..4 and the ones that act as mode 3. Keys are random signs at -6 dB (loud) and -60 dB (quiet,
// below the close threshold), so each output shows which input it carries and at which gain.
TEST(GateKernel, KeyAndLinkModes)
{
  enum Source { kLeft, kRight };
  struct Route { Source left; bool leftGated; Source right; bool rightGated; Source key; };
  auto routeOf = [](int mode) -> Route {
    switch (mode)
    {
      case 0: return {kLeft, true, kRight, true, kLeft};  // key: the louder of both
      case 1: return {kRight, true, kRight, true, kLeft};
      case 2: return {kLeft, false, kRight, true, kLeft};
      case 4: return {kLeft, true, kRight, false, kRight};
      default: return {kLeft, true, kLeft, true, kRight};
    }
  };
  struct ModeValue { float value; int acts; };
  const ModeValue modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {2.5f, 2}, {2.6f, 3},
                             {-0.4f, 0}, {-2.5f, 3}, {4.5f, 4}, {1e9f, 3}, {-1e9f, 3}};
  struct Stimulus { bool leftLoud, rightLoud; };
  const Stimulus stimuli[] = {{true, false}, {false, true}, {true, true}, {false, false}};

  const size_t frames = 600;
  for (const ModeValue& m : modes)
    for (const Stimulus& s : stimuli)
    {
      const std::vector<float> L = signedLevel(frames, s.leftLoud ? 0.5f : 0.001f, 1);
      const std::vector<float> R = signedLevel(frames, s.rightLoud ? 0.5f : 0.001f, 2);
      GateRig rig;
      rig.setFastGate(m.value);
      std::vector<float> outL, outR;
      rig.run(L, R, outL, outR);

      const Route route = routeOf(m.acts);
      const bool open = m.acts == 0 ? (s.leftLoud || s.rightLoud) : (route.key == kLeft ? s.leftLoud : s.rightLoud);
      auto check = [&](const std::vector<float>& out, Source src, bool gated, const char* side) {
        const std::vector<float>& in = src == kLeft ? L : R;
        for (size_t n = 20; n < frames; ++n)
        {
          if (!gated || open)
            ASSERT_EQ(out[n], in[n - 10]) << side << " mode " << m.value << " frame " << n;
          else
            ASSERT_NEAR(out[n] / in[n - 10], FLOOR_GAIN_MINUS_80, 0.011 * FLOOR_GAIN_MINUS_80)
                << side << " mode " << m.value << " frame " << n;
        }
      };
      check(outL, route.left, route.leftGated, "left");
      check(outR, route.right, route.rightGated, "right");
    }
}

TEST(GateKernel, FloorAtOrBelowSilenceGivesExactZero)
{
  for (float floorDb : {-KyrGateDsp::SILENCE_DB, -250.0f})
  {
    GateRig rig;
    rig.setFastGate(0.0f);
    rig.set(KyrGateDsp::kFloor, floorDb);
    const std::vector<float> quiet = signedLevel(300, 0.001f, 3);
    std::vector<float> outL, outR;
    rig.run(quiet, quiet, outL, outR);
    for (size_t n = 0; n < outL.size(); ++n)
    {
      ASSERT_EQ(outL[n], 0.0f) << n;
      ASSERT_EQ(outR[n], 0.0f) << n;
    }
  }
}

TEST(GateKernel, InfoWordTwoHoldsTheSmallestGainOfTheBlock)
{
  GateRig rig;
  rig.set(KyrGateDsp::kOpenThreshold, -40.0f);
  rig.set(KyrGateDsp::kCloseThreshold, -46.0f);
  rig.set(KyrGateDsp::kReleaseStep, 0.5f);
  rig.set(KyrGateDsp::kMode, 0.0f);

  // Key at -60 dB on both channels: the gate releases 0.5 dB per frame; the smallest gain of the block is the
  // one applied in its last frame.
  const std::vector<float> quiet = signedLevel(64, 0.001f, 4);
  std::vector<float> outL, outR;
  rig.run(quiet, quiet, outL, outR, 64);
  const float lastGain = outL[63] / quiet[53];
  EXPECT_NEAR(rig.info.minGain, lastGain, 1e-6f * lastGain);
  EXPECT_NEAR(toDb(rig.info.minGain), -30.0, 0.1);

  // Every frame counts, whatever its left sample: with silence on the left the right channel still keys the
  // gate, which releases another 32 dB over the block, and the marker follows it down.
  const std::vector<float> zeros(64, 0.0f);
  rig.info.minGain = 2.0f;
  rig.run(zeros, quiet, outL, outR, 64);
  const float gain = outR[63] / quiet[53];
  EXPECT_NEAR(rig.info.minGain, gain, 1e-6f * gain);
  EXPECT_NEAR(toDb(rig.info.minGain), toDb(lastGain) - 32.0, 0.5);

  // Keyed on the right with a silent left channel, both outputs are silent, yet the gate sits at its -80 dB
  // floor and the marker says so.
  rig.set(KyrGateDsp::kMode, 3.0f);
  rig.info.minGain = 2.0f;
  rig.run(zeros, quiet, outL, outR, 64);
  EXPECT_NEAR(toDb(rig.info.minGain), -80.0, 0.2);

  // Power off: word 2 = 1.0 and both sensor words 0.
  rig.info.word0 = 2;
  rig.info.word1 = 1;
  rig.gate.SetActive(false);
  EXPECT_EQ(rig.info.minGain, 1.0f);
  EXPECT_EQ(rig.info.word0, 0);
  EXPECT_EQ(rig.info.word1, 0);
}

TEST(GateKernel, PowerOffKeepsTheGainStateAndTheDelayLines)
{
  GateRig rig;
  const std::vector<float> loud = signedLevel(40, 0.5f, 5);
  std::vector<float> outL, outR;
  rig.run(loud, loud, outL, outR);
  rig.gate.SetActive(false);
  rig.gate.SetActive(true);
  const std::vector<float> zeros(20, 0.0f);
  rig.run(zeros, zeros, outL, outR);
  for (size_t n = 0; n < 10; ++n) EXPECT_EQ(outL[n], loud[30 + n]) << n;
}

// A NaN or infinite key reads as silence: it cannot latch the gate open or closed, and the sample cannot
// reach the block after the one it came in.
TEST(GateKernel, NonFiniteInputDoesNotStick)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf})
  {
    GateRig rig;
    rig.setFastGate(2.0f);
    // Closed gate (silence), one bad key frame, then a loud key: open within 4 frames of the loud key.
    std::vector<float> key(200, 0.0f);
    key[50] = bad;
    fillLevel(key, 100, 150, -6.0);
    const std::vector<float> g = rig.gainTrace(key);
    EXPECT_EQ(g[99], KyrGateDsp::dbToGain(-80.0f)) << bad;
    EXPECT_EQ(g[104], 1.0f) << bad;
    EXPECT_EQ(g[149], 1.0f) << bad;
    EXPECT_LT(g[199], 1e-3f) << "closes again on silence, " << bad;

    // The bad audio sample at the end of a block: the next block is finite on both outputs.
    rig.set(KyrGateDsp::kMode, 0.0f);
    std::vector<float> L = signedLevel(64, 0.5f, 6), R = signedLevel(64, 0.5f, 7);
    L[60] = bad;
    R[63] = bad;
    std::vector<float> outL, outR;
    rig.run(L, R, outL, outR, 64);
    const std::vector<float> next = signedLevel(64, 0.5f, 8);
    rig.run(next, next, outL, outR, 64);
    EXPECT_TRUE(dsptest::allFinite(outL)) << bad;
    EXPECT_TRUE(dsptest::allFinite(outR)) << bad;
  }
}

// Coefficients that are not numbers, negative steps, and ids outside the table leave the gate as a gate
// without them would be (same output bit for bit), or act as 0 where the step is negative.
TEST(GateKernel, BadCoefficientsAreIgnoredOrClamped)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> key(400, 0.0f);
  fillLevel(key, 100, 200, -6.0);
  GateRig reference;
  reference.setFastGate(2.0f);
  reference.set(KyrGateDsp::kAttackStep, 1.0f);
  reference.set(KyrGateDsp::kReleaseStep, 1.0f);
  const std::vector<float> want = reference.gainTrace(key);

  GateRig rig;
  rig.setFastGate(2.0f);
  rig.set(KyrGateDsp::kAttackStep, 1.0f);
  rig.set(KyrGateDsp::kReleaseStep, 1.0f);
  for (short id = 0; id <= 6; ++id)
  {
    rig.set(id, nan);
    rig.set(id, inf);
    rig.set(id, -inf);
  }
  for (short id : {7, 100, -1, -32768}) rig.set(id, -1000.0f);
  EXPECT_EQ(rig.gainTrace(key), want);

  // A negative release step counts as 0: the gain stays where it is.
  GateRig stuck;
  stuck.setFastGate(2.0f);
  stuck.set(KyrGateDsp::kReleaseStep, -5.0f);
  const std::vector<float> g = stuck.gainTrace(std::vector<float>(100, 0.0f));
  for (size_t n = 10; n < g.size(); ++n) ASSERT_EQ(g[n], 1.0f) << n;
}
} // namespace
