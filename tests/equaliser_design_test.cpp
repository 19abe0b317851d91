// The equaliser's section designs against the mathematics: the digital response of the five coefficients
// against the analogue prototype each design names, and against what the design promises (gain at the centre,
// -3 dB points, shelf levels), plus stability at every sample rate a host may choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DspTestUtil.h"
#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"

using namespace Orvanne;
using dsptest::toDb;

namespace
{
const double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0};
const double kAllRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

struct Setting
{
  const char* kind; // "peak", "lowshelf", "hpf", "lpf", "highshelf"
  float frequency;
  float gain;
  float q;
};

// A section of the right class, designed at the given rate.
std::unique_ptr<LumivexEqSection> Design(const Setting& s, double rate)
{
  const std::string kind = s.kind;
  std::unique_ptr<LumivexEqSection> section;
  if (kind == "peak")
    section.reset(new LumivexParametric((float)rate, kSectionLowMid, kSectParametric));
  else if (kind == "lowshelf" || kind == "hpf")
    section.reset(new LumivexLF((float)rate, kSectionLow, kind == "hpf" ? kSectPass : kSectShelf));
  else
    section.reset(new LumivexHF((float)rate, kSectionHigh, kind == "lpf" ? kSectPass : kSectShelf));
  section->frequency = s.frequency;
  section->gain = s.gain;
  section->q = s.q;
  section->Recalc();
  return section;
}

std::string Describe(const Setting& s, double rate)
{
  return std::string(s.kind) + " f=" + std::to_string(s.frequency) + " g=" + std::to_string(s.gain) +
         " q=" + std::to_string(s.q) + " fs=" + std::to_string(rate);
}

// Every design of the test table: the gains, Qs and frequencies that span the controls.
std::vector<Setting> DesignTable()
{
  std::vector<Setting> table;
  const float frequencies[] = {15.0f, 20.0f, 25.0f, 100.0f, 1000.0f, 5000.0f, 15000.0f};
  for (float f : frequencies)
  {
    for (float g : {-18.0f, -6.0f, 0.0f, 6.0f, 18.0f})
    {
      table.push_back({"lowshelf", f, g, 1.0f});
      for (float q : {0.667f, 1.5f, 4.0f}) table.push_back({"peak", f, g, q});
    }
    for (float q : {0.667f, 0.70710678f, 1.5f, 4.0f}) table.push_back({"hpf", f, 0.0f, q});
  }
  for (float f : {1000.0f, 5000.0f, 15000.0f, 20000.0f})
    for (float q : {0.667f, 0.70710678f, 1.5f, 4.0f}) table.push_back({"lpf", f, 0.0f, q});
  for (float f : {1000.0f, 3300.0f, 8000.0f, 18000.0f})
    for (float g : {-18.0f, -6.0f, 0.0f, 6.0f, 18.0f}) table.push_back({"highshelf", f, g, 1.0f});
  return table;
}
} // namespace

// The five coefficients realise the prototype the design names, through the bilinear warp, over the band.
TEST(EqualiserDesign, CoefficientsFollowThePrototypeAtEveryRate)
{
  for (double rate : kAllRates)
    for (const Setting& s : DesignTable())
    {
      const auto section = Design(s, rate);
      double worst = 0.0, at = 0.0;
      for (int k = 0; k < 80; ++k)
      {
        const double hz = 10.0 * std::pow(0.45 * rate / 10.0, k / 79.0);
        const double error = std::fabs(toDb(section->Magnitude(hz)) - toDb(section->PrototypeMagnitude(hz)));
        if (error > worst) worst = error, at = hz;
      }
      EXPECT_LT(worst, 0.005) << Describe(s, rate) << " at " << at << " Hz";
    }
}

// What each prototype promises, checked on the digital response itself.
TEST(EqualiserDesign, AnchorsOfTheDesigns)
{
  for (double rate : kRates)
    for (const Setting& s : DesignTable())
    {
      const auto section = Design(s, rate);
      const double* c = section->coefs;
      const std::string kind = s.kind;
      SCOPED_TRACE(Describe(s, rate));
      if (kind == "peak")
      {
        EXPECT_NEAR(toDb(section->Magnitude(s.frequency)), s.gain, 0.01); // the full gain at the centre
        EXPECT_NEAR(toDb(section->Magnitude(0.0)), 0.0, 1e-6);           // flat at DC and Nyquist
        EXPECT_NEAR(toDb(section->Magnitude(rate / 2)), 0.0, 1e-6);
      }
      else if (kind == "hpf" || kind == "lpf")
      {
        EXPECT_NEAR(toDb(section->Magnitude(s.frequency)), toDb(s.q), 0.02); // q at the corner: -3.01 dB at 0.707
        if (kind == "hpf")
          EXPECT_NEAR(c[0] + c[1] + c[2], 0.0, 1e-12); // nothing at DC
        else
          EXPECT_NEAR(c[0] - c[1] + c[2], 0.0, 1e-12); // nothing at Nyquist
      }
      else if (kind == "lowshelf")
      {
        EXPECT_NEAR(toDb(section->Magnitude(0.0)), s.gain, 0.01); // the shelf level
        EXPECT_NEAR(toDb(section->Magnitude(rate / 2)), 0.0, 1e-6);
      }
      if ((kind == "peak" || kind == "lowshelf" || kind == "highshelf") && s.gain == 0.0f)
      {
        EXPECT_NEAR(c[0], 1.0, 1e-12);
        EXPECT_NEAR(c[1], c[3], 1e-12);
        EXPECT_NEAR(c[2], c[4], 1e-12);
      }
    }
}

// -3 dB points: a Butterworth high-pass / low-pass is -3.01 dB at its corner and passes unity far from it.
TEST(EqualiserDesign, ButterworthCornersAndSlopes)
{
  for (double rate : kRates)
  {
    const auto hpf = Design({"hpf", 1000.0f, 0.0f, 0.70710678f}, rate);
    const auto lpf = Design({"lpf", 1000.0f, 0.0f, 0.70710678f}, rate);
    EXPECT_NEAR(toDb(hpf->Magnitude(1000.0)), -3.0103, 0.01);
    EXPECT_NEAR(toDb(lpf->Magnitude(1000.0)), -3.0103, 0.01);
    // Second order: 40 dB per decade far from the corner .
    EXPECT_NEAR(toDb(hpf->Magnitude(100.0)), -40.0, 0.05);
    EXPECT_NEAR(toDb(lpf->Magnitude(100.0)), 0.0, 0.001);
  }
}

// Boost and cut of the same amount are inverse filters: in series they are flat.
TEST(EqualiserDesign, BoostTimesCutIsFlat)
{
  for (double rate : kRates)
    for (const char* kind : {"peak", "lowshelf", "highshelf"})
      for (float f : {20.0f, 1000.0f, 5000.0f})
        for (float g : {3.0f, 12.0f, 18.0f})
        {
          const auto boost = Design({kind, f, g, 1.5f}, rate);
          const auto cut = Design({kind, f, -g, 1.5f}, rate);
          for (double hz : {10.0, 50.0, 300.0, 2000.0, 9000.0, 0.45 * rate})
            EXPECT_NEAR(toDb(boost->Magnitude(hz) * cut->Magnitude(hz)), 0.0, 0.01)
              << kind << " f=" << f << " g=" << g << " fs=" << rate << " at " << hz;
        }
}

// The low shelf's set frequency is its upper corner: half the gain well below it, a small dip above it.
TEST(EqualiserDesign, LowShelfShape)
{
  struct Case
  {
    float gain;
    double halfGainRatio; // where the response is gain / 2, over the set frequency
    double dipDb;         // the deepest point above the set frequency
  };
  const Case cases[] = {{6.0f, 0.75, -0.78}, {12.0f, 0.63, -1.14}, {18.0f, 0.54, -1.27}};
  for (const Case& c : cases)
  {
    const auto shelf = Design({"lowshelf", 100.0f, c.gain, 1.0f}, 96000.0);
    double lo = 10.0, hi = 100.0; // the response falls through gain / 2 between these
    for (int k = 0; k < 60; ++k)
    {
      const double mid = std::sqrt(lo * hi);
      (toDb(shelf->Magnitude(mid)) > c.gain / 2.0 ? lo : hi) = mid;
    }
    EXPECT_NEAR(lo / 100.0, c.halfGainRatio, 0.01) << c.gain;
    double dip = 0.0;
    for (double hz = 100.0; hz < 1000.0; hz *= 1.01) dip = std::min(dip, toDb(shelf->Magnitude(hz)));
    EXPECT_NEAR(dip, c.dipDb, 0.02) << c.gain;
  }
}

// The high shelf is a circuit: its top-end level follows a linear potentiometer, not the dB label, and the
// capacitors stop following the frequency outside 3.3 to 18 kHz.
TEST(EqualiserDesign, HighShelfCircuit)
{
  for (double rate : kAllRates)
  {
    SCOPED_TRACE(rate);
    // Nyquist maps onto infinite analogue frequency: the circuit's asymptote.
    EXPECT_NEAR(toDb(Design({"highshelf", 8000.0f, 18.0f, 1.0f}, rate)->Magnitude(rate / 2)), 19.252, 0.005);
    EXPECT_NEAR(toDb(Design({"highshelf", 8000.0f, -18.0f, 1.0f}, rate)->Magnitude(rate / 2)), -19.252, 0.005);
    EXPECT_NEAR(toDb(Design({"highshelf", 8000.0f, 6.0f, 1.0f}, rate)->Magnitude(rate / 2)), 2.63, 0.01);
    EXPECT_NEAR(toDb(Design({"highshelf", 8000.0f, 0.0f, 1.0f}, rate)->Magnitude(1234.0)), 0.0, 1e-9);
    // Flat at DC whatever the gain.
    EXPECT_NEAR(toDb(Design({"highshelf", 3300.0f, 18.0f, 1.0f}, rate)->Magnitude(0.0)), 0.0, 1e-9);

    for (float g : {-18.0f, 9.0f})
    {
      const auto at1000 = Design({"highshelf", 1000.0f, g, 1.0f}, rate);
      const auto at3300 = Design({"highshelf", 3300.0f, g, 1.0f}, rate);
      const auto at18000 = Design({"highshelf", 18000.0f, g, 1.0f}, rate);
      const auto at20000 = Design({"highshelf", 20000.0f, g, 1.0f}, rate);
      for (int k = 0; k < 5; ++k)
      {
        EXPECT_EQ(at1000->coefs[k], at3300->coefs[k]);
        EXPECT_EQ(at20000->coefs[k], at18000->coefs[k]);
      }
    }
    // Beyond its range the gain would put a pole in the right half-plane; it stays at the +18 dB design.
    const auto over = Design({"highshelf", 3300.0f, 25.0f, 1.0f}, rate);
    const auto top = Design({"highshelf", 3300.0f, 18.0f, 1.0f}, rate);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(over->coefs[k], top->coefs[k]);
  }
}

// Every type over the whole frequency range at every host rate, gain and Q extremes: the poles stay inside the
// unit circle. Frequencies at or above Nyquist (22.05 and 32 kHz sessions) are designed at 0.49 fs.
TEST(EqualiserDesign, StableEverywhere)
{
  std::vector<Setting> settings;
  for (double f = 10.0; f <= 24000.0; f *= 1.12)
    for (float g : {-18.0f, 0.0f, 18.0f})
      for (float q : {0.667f, 4.0f})
        for (const char* kind : {"peak", "lowshelf", "hpf", "lpf", "highshelf"})
          settings.push_back({kind, (float)f, g, q});
  for (double rate : kAllRates)
    for (const Setting& s : settings)
    {
      const auto section = Design(s, rate);
      const double a1 = section->coefs[3], a2 = section->coefs[4];
      EXPECT_TRUE(std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2) << Describe(s, rate) << " a1=" << a1
                                                                   << " a2=" << a2;
    }
  // Above 0.49 fs the design is that of 0.49 fs.
  const auto limited = Design({"peak", 20000.0f, 12.0f, 1.0f}, 32000.0);
  const auto edge = Design({"peak", (float)(0.49 * 32000.0), 12.0f, 1.0f}, 32000.0);
  EXPECT_NEAR(toDb(limited->Magnitude(0.49 * 32000.0)), 12.0, 0.01);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(limited->coefs[k], edge->coefs[k], 1e-12);
}

// A low or high section of type 2 has no design: Recalc keeps its coefficients.
TEST(EqualiserDesign, OuterSectionsIgnoreParametricType)
{
  LumivexLF low(48000.0f, kSectionLow, kSectShelf);
  low.frequency = 100.0f;
  low.gain = 6.0f;
  low.Recalc();
  double before[5];
  std::copy(low.coefs, low.coefs + 5, before);
  low.type = kSectParametric;
  low.gain = -12.0f;
  low.Recalc();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(low.coefs[k], before[k]);

  LumivexHF high(48000.0f, kSectionHigh, kSectParametric);
  high.Recalc();
  for (double c : high.coefs) EXPECT_EQ(c, 0.0);
  // Settings are finite before the effect writes them: a first Recalc gives a finite, flat design.
  LumivexParametric mid(48000.0f, kSectionLowMid, kSectParametric);
  mid.Recalc();
  EXPECT_NEAR(toDb(mid.Magnitude(1000.0)), 0.0, 1e-9);
}
