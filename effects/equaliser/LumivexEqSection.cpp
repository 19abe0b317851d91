#include "LumivexEqSection.h"

#include "dsp/Maths.h"

namespace Orvanne
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// |c2 s^2 + c1 s + c0|
double Quadratic(std::complex<double> s, double c2, double c1, double c0)
{
  return std::abs((s * s) * c2 + s * c1 + c0);
}
} // namespace

LumivexEqSection::LumivexEqSection(float rate, EqSection band, SectType kind)
  : coefs{0.0, 0.0, 0.0, 0.0, 0.0}, type(kind), section(band), frequency(1000.0f), gain(0.0f), q(1.0f),
    sampleRate(rate), mDesign(kNoDesign), mDesignK(0.0), mDesignGain(0.0), mDesignQ(1.0)
{
}

LumivexEqSection::~LumivexEqSection() = default;

void LumivexEqSection::Recalc()
{
  RecalcParametric();
}

double LumivexEqSection::DesignFrequency() const
{
  const double limit = kMaxDesignRatio * (double)sampleRate;
  const double f = (double)frequency;
  return f > limit ? limit : f;
}

double LumivexEqSection::Warp(double hz) const
{
  return bm_tan(hz * kPi / (double)sampleRate);
}

void LumivexEqSection::Store(double b0, double b1, double b2, double a1, double a2)
{
  coefs[0] = b0;
  coefs[1] = b1;
  coefs[2] = b2;
  coefs[3] = a1;
  coefs[4] = a2;
}

// Peaking band: the boost (s^2 + (V/q) s + 1) / (s^2 + s/q + 1); a cut is its exact inverse, so the gain at the
// centre is +-gain exactly.
void LumivexEqSection::RecalcParametric()
{
  const double g = (double)gain;
  const double V = bm_pow(10.0, bm_abs(g) / 20.0);
  const double K = Warp(DesignFrequency());
  const double K2 = K * K;
  const double Q = (double)q;
  const double KQ = K / Q;
  const double VKQ = (V * K) / Q;
  if (g >= 0.0)
  {
    const double n = 1.0 / (KQ + 1.0 + K2);
    const double b1 = (K2 - 1.0) * 2.0 * n;
    Store((VKQ + 1.0 + K2) * n, b1, (1.0 - VKQ + K2) * n, b1, (1.0 - KQ + K2) * n);
  }
  else // a cut, and a gain that is not a number
  {
    const double n = 1.0 / (VKQ + 1.0 + K2);
    const double b1 = (K2 - 1.0) * 2.0 * n;
    Store((KQ + 1.0 + K2) * n, b1, (1.0 - KQ + K2) * n, b1, (1.0 - VKQ + K2) * n);
  }
  mDesign = kParametric;
  mDesignK = K;
  mDesignGain = g;
  mDesignQ = Q;
}

// Low shelf: the boost (s^2 + s + 1) / (s^2 + sqrt(sA) s + A) with A = 10^(-gain/20) has its zeros at the set
// frequency, so that is the shelf's upper corner; a cut is the inverse of the boost. Q is not used.
void LumivexEqSection::RecalcLowShelf()
{
  const double g = (double)gain;
  const double K = Warp(DesignFrequency());
  const double K2 = K * K;
  const double s = bm_abs(g) / 18.0 + 1.0;
  if (g > 0.0)
  {
    const double A = bm_pow(10.0, -g / 20.0);
    const double S = bm_sqrt(s * A) * K;
    const double n = 1.0 / (S + 1.0 + A * K2);
    Store((K + 1.0 + K2) * n, (K2 - 1.0) * 2.0 * n, (1.0 - K + K2) * n, (A * K2 - 1.0) * 2.0 * n,
          (1.0 - S + A * K2) * n);
  }
  else // a cut or 0 dB, and a gain that is not a number
  {
    const double A = bm_pow(10.0, g / 20.0);
    const double S = bm_sqrt(s * A) * K;
    const double n = 1.0 / (K + 1.0 + K2);
    Store((S + 1.0 + A * K2) * n, (A * K2 - 1.0) * 2.0 * n, (1.0 - S + A * K2) * n, (K2 - 1.0) * 2.0 * n,
          (1.0 - K + K2) * n);
  }
  mDesign = kLowShelf;
  mDesignK = K;
  mDesignGain = g;
}

// s^2 / (s^2 + s/q + 1): |H| = q at the set frequency.
void LumivexEqSection::RecalcHPF()
{
  const double K = Warp(DesignFrequency());
  const double K2 = K * K;
  const double Q = (double)q;
  const double c = (1.0 / Q) * K;
  const double n = 1.0 / (c + 1.0 + K2);
  Store(n, -2.0 * n, n, (K2 - 1.0) * 2.0 * n, (1.0 - c + K2) * n);
  mDesign = kHighPass;
  mDesignK = K;
  mDesignQ = Q;
}

// 1 / (s^2 + s/q + 1): |H| = q at the set frequency.
void LumivexEqSection::RecalcLPF()
{
  const double K = Warp(DesignFrequency());
  const double w = 1.0 / K;
  const double W2 = w * w;
  const double Q = (double)q;
  const double c = (1.0 / Q) * w;
  const double n = 1.0 / (c + 1.0 + W2);
  Store(n, 2.0 * n, n, (1.0 - W2) * 2.0 * n, (1.0 - c + W2) * n);
  mDesign = kLowPass;
  mDesignK = K;
  mDesignQ = Q;
}

std::complex<double> LumivexEqSection::Response(const double* c, double hz, double rate)
{
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / rate); // z^-1
  const std::complex<double> z2 = z1 * z1;
  return (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
}

double LumivexEqSection::Magnitude(double hz) const
{
  return std::abs(Response(coefs, hz, (double)sampleRate));
}

std::complex<double> LumivexEqSection::ShelfPrototype(std::complex<double>) const
{
  return 1.0;
}

double LumivexEqSection::PrototypeMagnitude(double hz) const
{
  if (mDesign == kNoDesign) return 1.0;
  if (mDesign == kHighShelf) return std::abs(ShelfPrototype({0.0, Warp(hz) / mDesignK}));
  const std::complex<double> s(0.0, Warp(hz) / mDesignK); // the prototypes are normalised to the set frequency
  switch (mDesign)
  {
  case kParametric:
  {
    const double V = bm_pow(10.0, bm_abs(mDesignGain) / 20.0);
    const double boost = Quadratic(s, 1.0, V / mDesignQ, 1.0) / Quadratic(s, 1.0, 1.0 / mDesignQ, 1.0);
    return mDesignGain >= 0.0 ? boost : 1.0 / boost;
  }
  case kLowShelf:
  {
    const double g = mDesignGain;
    const double sl = bm_abs(g) / 18.0 + 1.0;
    const double A = bm_pow(10.0, -bm_abs(g) / 20.0);
    const double boost = Quadratic(s, 1.0, 1.0, 1.0) / Quadratic(s, 1.0, bm_sqrt(sl * A), A);
    return g > 0.0 ? boost : 1.0 / boost;
  }
  case kHighPass:
    return Quadratic(s, 1.0, 0.0, 0.0) / Quadratic(s, 1.0, 1.0 / mDesignQ, 1.0);
  case kLowPass:
    return 1.0 / Quadratic(s, 1.0, 1.0 / mDesignQ, 1.0);
  default:
    return 1.0;
  }
}
} // namespace Orvanne
