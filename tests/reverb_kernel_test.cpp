// The reverb kernel against its structure: impulse onsets at the shortest comb of each channel, decay rates
// bounded by the comb feedback over the comb lengths, stable energy under noise, tails that end in exact zeros
// with no denormal on the way, recovery from bad input, the tone filter's DC behaviour, and its lifecycle.
#include "DspTestUtil.h"
#include "FailingAllocation.h"
#include "LumivexVerbKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double RATE = 44100.0;
const int COMB_LEFT[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int ALLPASS_LEFT[4] = {556, 441, 341, 225};

// Clears flush-to-zero and denormals-are-zero for the scope, so that a denormal the kernel makes stays visible.
class DenormalsVisible
{
public:
#if defined(__SSE__) || defined(__x86_64__)
  DenormalsVisible() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved & ~(0x8000u | 0x0040u)); }
  ~DenormalsVisible() { _mm_setcsr(mSaved); }

private:
  unsigned int mSaved;
#endif
};

bool isSubnormal(float v)
{
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
}

struct VerbRig
{
  KernelInfo info{};
  LumivexVerbKernel verb;

  VerbRig() { verb.SetInfoBlock(&info); EXPECT_TRUE(verb.init()); }

  void set(short id, float value) { verb.SetCoefficient(id, value); }

  // Reverberation only at unit wet gain, no damping in the loops, tone filter a wire (low-pass with pole 0).
  void setWetOnly(float size, float damping = 0.0f)
  {
    set(LumivexVerbKernel::kRoomSize, size);
    set(LumivexVerbKernel::kDamping, damping);
    set(LumivexVerbKernel::kWet, 0.5f);
    set(LumivexVerbKernel::kDry, 0.0f);
    set(LumivexVerbKernel::kToneForm, 0.0f);
    set(LumivexVerbKernel::kTone, 0.0f);
  }

  void process(const float* L, const float* R, float* outL, float* outR, size_t n)
  {
    float* in[2] = {const_cast<float*>(L), const_cast<float*>(R)};
    float* out[2] = {outL, outR};
    verb.Process(in, 2, out, 2, n);
  }

  void run(const std::vector<float>& L, const std::vector<float>& R, std::vector<float>& outL,
           std::vector<float>& outR, size_t block = 256)
  {
    dsptest::runStereoInto([&](float** in, float** out, size_t n) { verb.Process(in, 2, out, 2, n); }, L, R, outL,
                           outR, block);
  }

  // Every delay line, comb state and tone state, in one visit.
  template <typename F> void forEachLine(F&& f) const
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      for (int k = 0; k < 8; ++k) f(verb.GetComb(ch, k).buffer, verb.GetComb(ch, k).size);
      for (int k = 0; k < 4; ++k) f(verb.GetAllpass(ch, k).buffer, verb.GetAllpass(ch, k).size);
    }
  }
  template <typename F> void forEachState(F&& f) const
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      f(verb.GetTone(ch).state);
      for (int k = 0; k < 8; ++k) f(verb.GetComb(ch, k).filterState);
    }
  }
  bool allZero() const
  {
    bool zero = true;
    forEachLine([&](const float* b, int n) {
      for (int i = 0; i < n; ++i) zero = zero && b[i] == 0.0f;
    });
    forEachState([&](float s) { zero = zero && s == 0.0f; });
    return zero;
  }
};

// 10*log10 of the mean square of each window of `window` frames from `start` on.
std::vector<double> windowEnergiesDb(const std::vector<float>& x, size_t start, size_t window)
{
  std::vector<double> out;
  for (size_t s = start; s + window <= x.size(); s += window)
    out.push_back(20.0 * std::log10(dsptest::rms(x.data() + s, window)));
  return out;
}

TEST(ReverbKernel, ImpulseAppearsAfterTheShortestCombOfItsChannelOnly)
{
  for (int ch = 0; ch < 2; ++ch)
  {
    VerbRig rig;
    rig.setWetOnly(0.5f);
    std::vector<float> L(3000, 0.0f), R(3000, 0.0f), outL, outR;
    (ch == 0 ? L : R)[0] = 1.0f;
    rig.run(L, R, outL, outR);
    const std::vector<float>& same = ch == 0 ? outL : outR;
    const std::vector<float>& other = ch == 0 ? outR : outL;
    size_t first = 0;
    while (first < same.size() && same[first] == 0.0f) ++first;
    EXPECT_EQ(first, (size_t)(1116 + 23 * ch)) << "channel " << ch;
    EXPECT_EQ(dsptest::peak(other), 0.0f) << "channel " << ch;
  }
}

// Each comb loses 20*log10(feedback) dB per trip round its line, so the energy of the impulse response falls at
// a rate between that over the shortest and over the longest comb of the channel.
TEST(ReverbKernel, DecayRateIsBoundedByTheCombFeedback)
{
  const size_t window = (size_t)(0.05 * RATE);
  double previousSlope = -1e9;
  for (float size : {0.0f, 0.5f, 1.0f})
  {
    VerbRig rig;
    rig.setWetOnly(size);
    const double feedback = (double)(size * 0.28f + 0.7f);
    const double fastest = 20.0 * std::log10(feedback) / 1116.0 * RATE;  // dB per second
    const double slowest = 20.0 * std::log10(feedback) / 1617.0 * RATE;
    const size_t frames = (size_t)((0.3 + 45.0 / -slowest) * RATE);
    std::vector<float> L(frames, 0.0f), R(frames, 0.0f), outL, outR;
    L[0] = 1.0f;
    rig.run(L, R, outL, outR, 512);

    // Least-squares slope of the window energies from 0.2 s until 40 dB below the first window.
    const std::vector<double> e = windowEnergiesDb(outL, (size_t)(0.2 * RATE), window);
    double st = 0, se = 0, stt = 0, ste = 0, count = 0;
    for (size_t w = 0; w < e.size() && e[w] > e[0] - 40.0; ++w)
    {
      const double t = (double)w * (double)window / RATE;
      st += t, se += e[w], stt += t * t, ste += t * e[w], count += 1;
    }
    ASSERT_GT(count, 5) << "size " << size;
    const double slope = (count * ste - st * se) / (count * stt - st * st);
    EXPECT_LE(slope, slowest * 0.95) << "size " << size;
    EXPECT_GE(slope, fastest * 1.05) << "size " << size;
    EXPECT_GT(slope, previousSlope) << "a larger room decays more slowly; size " << size;
    previousSlope = slope;
  }
}

// Damping low-passes every trip round a comb, so the tail loses its high frequencies first.
TEST(ReverbKernel, DampingShortensTheHighFrequencyTail)
{
  auto brightnessDb = [](float damping) {
    VerbRig rig;
    rig.setWetOnly(0.5f, damping);
    const size_t frames = (size_t)(0.5 * RATE);
    std::vector<float> L(frames, 0.0f), R(frames, 0.0f), outL, outR;
    L[0] = 1.0f;
    rig.run(L, R, outL, outR);
    // Energy of the first difference (a high-pass) against that of the signal, 0.3 to 0.5 s.
    const size_t from = (size_t)(0.3 * RATE);
    std::vector<float> diff(frames - from);
    for (size_t n = from; n < frames; ++n) diff[n - from] = outL[n] - outL[n - 1];
    return 20.0 * std::log10(dsptest::rms(diff) / dsptest::rms(outL.data() + from, frames - from));
  };
  EXPECT_LT(brightnessDb(1.0f), brightnessDb(0.0f) - 10.0);
}

// At the largest room (feedback 0.98) under white noise: finite, bounded, and of steady energy once built up.
TEST(ReverbKernel, EnergyIsStableUnderNoise)
{
  VerbRig rig;
  rig.setWetOnly(1.0f);
  dsptest::Noise noise(99);
  const size_t frames = (size_t)(30 * RATE);
  const std::vector<float> L = noise.block(frames), R = noise.block(frames);
  std::vector<float> outL, outR;
  rig.run(L, R, outL, outR, 512);
  ASSERT_TRUE(dsptest::allFinite(outL));
  ASSERT_TRUE(dsptest::allFinite(outR));
  EXPECT_LT(dsptest::peak(outL), 50.0f);
  EXPECT_LT(dsptest::peak(outR), 50.0f);
  for (const std::vector<float>* out : {&outL, &outR})
  {
    const std::vector<double> e = windowEnergiesDb(*out, (size_t)(10 * RATE), (size_t)(5 * RATE));
    ASSERT_EQ(e.size(), 4u);
    for (double v : e) EXPECT_NEAR(v, e[0], 0.5);
  }
}

// After a full-scale burst the tail falls steadily and ends in exact zeros (every stored value is flushed), and no
// output, delay line entry or filter state is ever a denormal on the way; FTZ/DAZ are off for the whole run.
// Delay line entries live at least 225 frames, so a scan every 200 frames sees every value ever stored.
TEST(ReverbKernel, TailEndsInExactZeroWithoutDenormals)
{
  struct Case { float size; size_t limit; size_t scanEvery; };
  const Case cases[] = {{0.0f, 300000, 200}, {1.0f, 5500000, 200}};
  DenormalsVisible visible;
  for (const Case& c : cases)
  {
    VerbRig rig;
    rig.setWetOnly(c.size);
    dsptest::Noise noise(5);
    const size_t burst = (size_t)(0.5 * RATE);
    const std::vector<float> L = noise.block(burst), R = noise.block(burst);
    std::vector<float> outL, outR;
    rig.run(L, R, outL, outR, 512);

    const size_t block = 200, window = (size_t)(0.5 * RATE);
    const std::vector<float> zeros(block, 0.0f);
    std::vector<float> bl(block), br(block);
    double windowEnergy = 0.0, lastWindowDb = 1e9;
    size_t frame = 0, silentSince = 0;
    bool subnormalSeen = false, rose = false;
    while (frame < c.limit && !(silentSince + 10 * window < frame && rig.allZero()))
    {
      rig.process(zeros.data(), zeros.data(), bl.data(), br.data(), block);
      for (size_t i = 0; i < block; ++i)
      {
        subnormalSeen = subnormalSeen || isSubnormal(bl[i]) || isSubnormal(br[i]);
        if (bl[i] != 0.0f || br[i] != 0.0f) silentSince = frame + i + 1;
        windowEnergy += (double)bl[i] * bl[i] + (double)br[i] * br[i];
      }
      frame += block;
      if (frame % c.scanEvery == 0)
      {
        rig.forEachLine([&](const float* b, int n) {
          for (int i = 0; i < n; ++i) subnormalSeen = subnormalSeen || isSubnormal(b[i]);
        });
        rig.forEachState([&](float s) { subnormalSeen = subnormalSeen || isSubnormal(s); });
      }
      if (frame % window == 0)
      {
        if (windowEnergy > 0.0)
        {
          const double db = 10.0 * std::log10(windowEnergy);
          rose = rose || db > lastWindowDb + 0.5;
          lastWindowDb = db;
        }
        windowEnergy = 0.0;
      }
      ASSERT_FALSE(subnormalSeen) << "size " << c.size << " frame " << frame;
    }
    EXPECT_TRUE(rig.allZero()) << "size " << c.size << ": not silent after " << frame << " frames";
    EXPECT_LT(silentSince, c.limit) << "size " << c.size;
    EXPECT_FALSE(rose) << "size " << c.size;
  }
}

TEST(ReverbKernel, NonFiniteInputSpoilsOnlyItsBlock)
{
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
  {
    VerbRig rig;
    rig.setWetOnly(0.8f);
    rig.set(LumivexVerbKernel::kDry, 1.0f);
    dsptest::Noise noise(3);
    std::vector<float> L = noise.block(256), R = noise.block(256), outL, outR;
    L[100] = bad;
    R[255] = bad;
    rig.run(L, R, outL, outR);
    const std::vector<float> next = noise.block(4096);
    rig.run(next, next, outL, outR);
    EXPECT_TRUE(dsptest::allFinite(outL)) << bad;
    EXPECT_TRUE(dsptest::allFinite(outR)) << bad;
  }
}

// The tone filter at its middle setting (high-pass form, pole 1) must pass the input through and leave no
// constant behind, whether it arrives by a change of form or by a change of pole within the high-pass form.
TEST(ReverbKernel, ToneFilterAtItsMiddleLeavesNoDcOffset)
{
  struct Case { float formBefore, poleBefore; };
  const Case cases[] = {{0.0f, 0.5f}, {1.0f, 0.9f}, {1.0f, 0.99995f}};
  for (const Case& c : cases)
  {
    VerbRig rig;
    rig.setWetOnly(0.5f);
    rig.set(LumivexVerbKernel::kToneForm, c.formBefore);
    rig.set(LumivexVerbKernel::kTone, c.poleBefore);
    // 80 Hz plus a little noise leaves a state in the tone filter.
    const size_t frames = (size_t)RATE;
    std::vector<float> L = dsptest::sine(80.0, RATE, frames, 0.5), R = L, outL, outR;
    dsptest::Noise noise(11);
    for (auto& v : L) v += noise.next(0.1f);
    rig.run(L, R, outL, outR);

    rig.set(LumivexVerbKernel::kToneForm, 1.0f);
    rig.set(LumivexVerbKernel::kTone, 1.0f);
    const std::vector<float> silence((size_t)(5 * RATE), 0.0f);
    rig.run(silence, silence, outL, outR);
    double mean = 0.0;
    for (size_t n = silence.size() - (size_t)RATE; n < silence.size(); ++n) mean += outL[n];
    mean /= RATE;
    EXPECT_LT(std::fabs(mean), 1e-5) << "form " << c.formBefore << " pole " << c.poleBefore;
  }
}

TEST(ReverbKernel, LinesSettingsAndCoefficientIds)
{
  VerbRig rig;
  // 24 distinct lines of the tabled lengths, right = left + 23.
  std::vector<const float*> seen;
  for (int ch = 0; ch < 2; ++ch)
  {
    for (int k = 0; k < 8; ++k)
    {
      EXPECT_EQ(rig.verb.GetComb(ch, k).size, COMB_LEFT[k] + 23 * ch);
      seen.push_back(rig.verb.GetComb(ch, k).buffer);
    }
    for (int k = 0; k < 4; ++k)
    {
      EXPECT_EQ(rig.verb.GetAllpass(ch, k).size, ALLPASS_LEFT[k] + 23 * ch);
      EXPECT_EQ(rig.verb.GetAllpass(ch, k).feedback, 0.5f);
      seen.push_back(rig.verb.GetAllpass(ch, k).buffer);
    }
  }
  for (size_t i = 0; i < seen.size(); ++i)
  {
    ASSERT_NE(seen[i], nullptr);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
  }
  EXPECT_TRUE(rig.allZero());

  // Before any coefficient the tone filter passes nothing and the dry gain is 0: silence out.
  dsptest::Noise noise(21);
  std::vector<float> L = noise.block(3000), R = noise.block(3000), outL, outR;
  rig.run(L, R, outL, outR);
  EXPECT_EQ(dsptest::peak(outL), 0.0f);
  EXPECT_EQ(dsptest::peak(outR), 0.0f);

  // Room size and damping at the ends of their ranges.
  rig.set(LumivexVerbKernel::kRoomSize, 1.0f);
  rig.set(LumivexVerbKernel::kDamping, 1.0f);
  EXPECT_FLOAT_EQ(rig.verb.GetComb(1, 7).feedback, 0.98f);
  EXPECT_FLOAT_EQ(rig.verb.GetComb(0, 0).damp, 0.4f);
  EXPECT_FLOAT_EQ(rig.verb.GetComb(0, 0).pass, 0.6f);

  // The form is truncated: 0.99 is the low-pass, 1.0 the high-pass. A new form starts from rest.
  rig.set(LumivexVerbKernel::kToneForm, 0.99f);
  rig.set(LumivexVerbKernel::kTone, 0.5f);
  rig.run(L, R, outL, outR);
  EXPECT_EQ(rig.verb.GetTone(0).highPass, 0);
  EXPECT_NE(rig.verb.GetTone(0).state, 0.0f);
  rig.set(LumivexVerbKernel::kToneForm, 1.0f);
  EXPECT_EQ(rig.verb.GetTone(1).highPass, 1);
  EXPECT_EQ(rig.verb.GetTone(0).state, 0.0f);
  EXPECT_EQ(rig.verb.GetTone(1).state, 0.0f);
}

// Unknown ids, non-finite values, empty blocks and the block split change nothing, bit for bit.
TEST(ReverbKernel, OutputIndependentOfBlockSplitAndIgnoredCalls)
{
  dsptest::Noise noise(8);
  const size_t frames = 9000;
  const std::vector<float> L = noise.block(frames), R = noise.block(frames);
  std::vector<float> wantL, wantR;
  {
    VerbRig reference;
    reference.setWetOnly(0.7f, 0.3f);
    reference.set(LumivexVerbKernel::kDry, 0.6f);
    reference.run(L, R, wantL, wantR, frames);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (size_t block : {1, 7, 4096})
  {
    VerbRig rig;
    rig.setWetOnly(0.7f, 0.3f);
    rig.set(LumivexVerbKernel::kDry, 0.6f);
    for (short id : {6, 7, -1, -32768}) rig.set(id, 0.25f);
    for (short id = 0; id <= 5; ++id)
    {
      rig.set(id, nan);
      rig.set(id, inf);
    }
    rig.process(nullptr, nullptr, nullptr, nullptr, 0);
    std::vector<float> outL, outR;
    rig.run(L, R, outL, outR, block);
    EXPECT_EQ(outL, wantL) << "block " << block;
    EXPECT_EQ(outR, wantR) << "block " << block;
  }
}

// Power off empties the delay lines and the filter states, so nothing of the old tail comes back; the sensor
// words read 0 while off. init again reuses the lines; free releases them and leaves a kernel that outputs silence.
TEST(ReverbKernel, SuspendInitAndFree)
{
  VerbRig rig;
  rig.setWetOnly(1.0f);
  rig.set(LumivexVerbKernel::kToneForm, 0.0f);
  rig.set(LumivexVerbKernel::kTone, 0.5f);
  dsptest::Noise noise(4);
  std::vector<float> L = noise.block(4096, 0.5f), R = noise.block(4096, 0.5f), outL, outR;
  rig.run(L, R, outL, outR);
  EXPECT_EQ(rig.info.word0, 1);
  EXPECT_GE(rig.info.word1, 1);

  rig.verb.SetActive(false);
  EXPECT_TRUE(rig.allZero());
  EXPECT_EQ(rig.info.word0, 0);
  EXPECT_EQ(rig.info.word1, 0);
  rig.verb.SetActive(true);
  const std::vector<float> silence(4096, 0.0f);
  rig.run(silence, silence, outL, outR);
  EXPECT_EQ(dsptest::peak(outL), 0.0f);
  EXPECT_EQ(dsptest::peak(outR), 0.0f);

  const float* line = rig.verb.GetComb(0, 0).buffer;
  EXPECT_TRUE(rig.verb.init());
  EXPECT_EQ(rig.verb.GetComb(0, 0).buffer, line);

  rig.verb.free();
  rig.verb.free();
  EXPECT_EQ(rig.verb.GetComb(0, 0).buffer, nullptr);
  rig.run(L, R, outL, outR);
  EXPECT_EQ(dsptest::peak(outL), 0.0f);
  EXPECT_TRUE(rig.verb.init());
  EXPECT_NE(rig.verb.GetComb(1, 7).buffer, nullptr);
}
// An allocation failure part-way through the 24 lines is an answer, not an exception: init answers false, keeps
// none of the lines (the sanitizer's leak check sees the ones it had), and the kernel is silent until an init
// that succeeds.
TEST(ReverbKernel, InitAnswersFalseWhenTheLinesCannotBeAllocated)
{
  for (long allowed : {0L, 1L, 13L, 23L})
  {
    SCOPED_TRACE(allowed);
    KernelInfo info{};
    LumivexVerbKernel verb;
    verb.SetInfoBlock(&info);
    bool answered;
    {
      failalloc::Scope failing(allowed);
      answered = verb.init();
    }
    EXPECT_FALSE(answered);
    for (int ch = 0; ch < 2; ++ch)
    {
      for (int k = 0; k < 8; ++k) EXPECT_EQ(verb.GetComb(ch, k).buffer, nullptr);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(verb.GetAllpass(ch, k).buffer, nullptr);
    }
    std::vector<float> l(2048, 0.0f), r(2048, 0.0f);
    l[0] = 1.0f;
    float* in[2] = {l.data(), r.data()};
    verb.SetCoefficient(LumivexVerbKernel::kDry, 1.0f);
    verb.Process(in, 2, in, 2, l.size());
    EXPECT_EQ(dsptest::peak(l), 0.0f);

    // A later init that succeeds gives a working reverberator: the impulse after the shortest left comb.
    ASSERT_TRUE(verb.init());
    verb.SetCoefficient(LumivexVerbKernel::kTone, 0.0f);
    std::fill(l.begin(), l.end(), 0.0f);
    l[0] = 1.0f;
    verb.Process(in, 2, in, 2, l.size());
    const size_t first = (size_t)(std::find_if(l.begin() + 1, l.end(), [](float v) { return v != 0.0f; }) - l.begin());
    EXPECT_EQ(first, (size_t)COMB_LEFT[0]);
  }
}
} // namespace

namespace
{
// The reverb built frame by frame from its filter classes, as the structure defines it: per channel the tone
// filter on the scaled input, the eight combs summed in order, the four diffusers in series, and the mix.
struct FrameByFrameVerb
{
  std::vector<std::vector<float>> lines;
  comb combs[2][8];
  allpass diffusers[2][4];
  OnePole tone[2];
  float wet, dry;

  FrameByFrameVerb(float size, float damping, float wetValue, float dryValue, float toneForm, float tonePole)
    : wet(wetValue + wetValue), dry(dryValue)
  {
    lines.reserve(24);
    for (int ch = 0; ch < 2; ++ch)
    {
      for (int k = 0; k < 8; ++k)
      {
        lines.emplace_back(COMB_LEFT[k] + 23 * ch, 0.0f);
        combs[ch][k].setbuffer(lines.back().data(), (int)lines.back().size());
        combs[ch][k].setfeedback(size * 0.28f + 0.7f);
        combs[ch][k].setdamp(damping * 0.4f);
      }
      for (int k = 0; k < 4; ++k)
      {
        lines.emplace_back(ALLPASS_LEFT[k] + 23 * ch, 0.0f);
        diffusers[ch][k].setbuffer(lines.back().data(), (int)lines.back().size());
        diffusers[ch][k].setfeedback(0.5f);
      }
      tone[ch].highPass = (int)toneForm;
      tone[ch].setcoeff(tonePole);
    }
  }

  void frame(float xl, float xr, float& oL, float& oR)
  {
    float a[2];
    const float x[2] = {xl, xr};
    for (int ch = 0; ch < 2; ++ch)
    {
      const float y = tone[ch].process(x[ch] * 0.015f);
      a[ch] = 0.0f;
      for (comb& c : combs[ch]) a[ch] += c.process(y);
      for (allpass& d : diffusers[ch]) a[ch] = d.process(a[ch]);
    }
    oL = xl * dry + a[0] * wet;
    oR = a[1] * wet + xr * dry;
  }
};
} // namespace

// The kernel runs its lines in stretches between wraps, the combs of a channel together: it must give the
// frame-by-frame structure's output bit for bit, at any block length (shorter and longer than a stretch, across
// many wraps of every line), in place or not.
TEST(ReverbKernel, StretchesGiveTheFrameByFrameOutputBitForBit)
{
  const float size = 0.9f, damping = 0.3f, wet = 0.4f, dry = 0.7f, form = 1.0f, pole = 0.75f;
  VerbRig rig;
  rig.set(LumivexVerbKernel::kRoomSize, size);
  rig.set(LumivexVerbKernel::kDamping, damping);
  rig.set(LumivexVerbKernel::kWet, wet);
  rig.set(LumivexVerbKernel::kDry, dry);
  rig.set(LumivexVerbKernel::kToneForm, form);
  rig.set(LumivexVerbKernel::kTone, pole);
  FrameByFrameVerb ref(size, damping, wet, dry, form, pole);

  dsptest::Noise noise(21u);
  const size_t blocks[] = {1, 5000, 3, 256, 257, 64, 1024, 700, 2};
  for (size_t round = 0; round < 3 * sizeof blocks / sizeof blocks[0]; ++round)
  {
    const size_t n = blocks[round % (sizeof blocks / sizeof blocks[0])];
    std::vector<float> l = noise.block(n, round % 5 == 4 ? 0.0f : 0.8f), r = noise.block(n, 0.8f);
    std::vector<float> el(n), er(n), ol(n), orr(n);
    for (size_t i = 0; i < n; ++i) ref.frame(l[i], r[i], el[i], er[i]);
    const bool inPlace = round % 2 == 1;
    if (inPlace)
      rig.process(l.data(), r.data(), l.data(), r.data(), n);
    else
      rig.process(l.data(), r.data(), ol.data(), orr.data(), n);
    const std::vector<float>& gotL = inPlace ? l : ol;
    const std::vector<float>& gotR = inPlace ? r : orr;
    for (size_t i = 0; i < n; ++i)
    {
      ASSERT_EQ(gotL[i], el[i]) << "block " << round << ", frame " << i;
      ASSERT_EQ(gotR[i], er[i]) << "block " << round << ", frame " << i;
    }
  }
}
