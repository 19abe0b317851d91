#include "LumivexHF.h"

#include "dsp/Maths.h"

namespace Orvanne
{
namespace
{
// The bilinear transform is prewarped at 1e-6 Hz, which makes it the plain s = 2 fs (1 - 1/z) / (1 + 1/z) to
// within rounding. 2 pi is the single-precision value.
constexpr double kWarpOmega = 6.2831854820251466e-06;
constexpr double kWarpOmega2 = 3.9478419801531571e-11;
} // namespace

void LumivexHF::Recalc()
{
  if (type == kSectPass)
    RecalcLPF();
  else if (type == kSectShelf)
    RecalcHighShelf();
}

void LumivexHF::OstrelHFShelf(double num[3], double den[3]) const
{
  const double f = (double)frequency;
  const double fclip = f < 3300.0 ? 0.0 : (f > 18000.0 ? 14700.0 : f - 3300.0);
  const double p = (fclip / -14700.0) + 1.0; // 1 at 3.3 kHz and below, 0 at 18 kHz and above
  const double C1 = ((1.0 - p) * 10.0 + p * 68.0) / 1e9;
  const double C2 = ((1.0 - p) * 25.0 + p * 150.0) / 1e9;
  const double P = C1 * C2 * 9100.0 * 2400.0;

  // Beyond +kMaxShelfGain one half of the potentiometer goes negative and the circuit has a pole in the right
  // half-plane.
  double dB = (double)gain;
  if (dB > kMaxShelfGain) dB = kMaxShelfGain;
  if (dB < -kMaxShelfGain) dB = -kMaxShelfGain;
  const double g = dB / 36.0 + 0.5; // wiper position, 0 at -18 dB, 1 at +18 dB
  const double q1 = 1.0 - g;
  const double g1 = 1.0 - q1;
  const double Ra = q1 * 22000.0 + 820.0;
  const double Rb = g1 * 22000.0 + 820.0;

  const double E = Ra * Rb * C1 * 11500.0 + (9100.0 * 2400.0) * (Ra + Rb) * (C2 + C1);
  const double F = C1 * 2400.0 * 10000.0;
  num[0] = (Ra + 10000.0) * P * Rb;
  num[1] = F * Rb + E;
  num[2] = (Ra + Rb) * 11500.0;
  den[0] = (Rb + 10000.0) * P * Ra;
  den[1] = F * Ra + E;
  den[2] = (Ra + Rb) * 11500.0;
}

void LumivexHF::bilinearTransform(const double num[3], const double den[3], double b[3], double a[3]) const
{
  const double K = bm_tan(kWarpOmega / (2.0 * (double)sampleRate));
  const double K2 = K * K;
  const double* from[2] = {num, den};
  double* to[2] = {b, a};
  for (int k = 0; k < 2; ++k)
  {
    const double u = from[k][0] * kWarpOmega2;
    const double v = from[k][1] * kWarpOmega * K;
    const double t = from[k][2] * K2;
    to[k][0] = u + v + t;
    to[k][1] = (t - u) * 2.0;
    to[k][2] = u - v + t;
  }
  if (a[0] != 0.0) // cannot be 0 for positive components
  {
    const double n = 1.0 / a[0];
    for (int k = 0; k < 3; ++k)
    {
      b[k] *= n;
      a[k] *= n;
    }
  }
}

void LumivexHF::RecalcHighShelf()
{
  double num[3], den[3], b[3], a[3];
  OstrelHFShelf(num, den);
  bilinearTransform(num, den, b, a);
  Store(b[0], b[1], b[2], a[1], a[2]);
  mDesign = kHighShelf;
  mDesignK = bm_tan(kWarpOmega / (2.0 * (double)sampleRate));
  mDesignGain = (double)gain;
}

// s arrives divided by the warp constant: the bilinear transform used s = (omega / K) (1 - 1/z) / (1 + 1/z).
std::complex<double> LumivexHF::ShelfPrototype(std::complex<double> s) const
{
  double num[3], den[3];
  OstrelHFShelf(num, den);
  const std::complex<double> sa = s * kWarpOmega;
  return (num[0] * sa * sa + num[1] * sa + num[2]) / (den[0] * sa * sa + den[1] * sa + den[2]);
}
} // namespace Orvanne

