// One band of the equaliser: its settings, the bilinear-transform design that turns them into five biquad
// coefficients, and the analytic responses (of those coefficients, and of the analogue prototype they stand for).
#pragma once

#include <complex>

namespace Orvanne
{
// What a section's Recalc designs.
enum SectType
{
  kSectShelf = 0,      // low shelf (low section) or high shelf (high section)
  kSectPass = 1,       // high-pass (low section) or low-pass (high section)
  kSectParametric = 2, // peaking band
};

// Which band a section is; kept for identification, no design reads it.
enum EqSection
{
  kSectionLow = 0,
  kSectionLowMid = 1,
  kSectionHighMid = 2,
  kSectionHigh = 3,
};

// The designs run in double: at low frequency over sample rate the pole pair sits within 1e-6 of z = 1, where
// single precision loses the response (several dB) and even stability. The coefficients stay in double all the
// way into the kernel.
class LumivexEqSection
{
public:
  // Above this share of the sample rate tan() runs towards its pole and the designs turn unstable.
  static constexpr double kMaxDesignRatio = 0.49;

  LumivexEqSection(float sampleRate, EqSection section, SectType type);
  // Host or editor thread (the effect's parameter handler); the sections own nothing.
  virtual ~LumivexEqSection();

  // Recomputes coefs from the settings. Host or editor thread, under the plug mutex; does not block.
  virtual void Recalc();

  void RecalcParametric();
  void RecalcLowShelf();
  void RecalcHPF();
  void RecalcLPF();

  // |H| of the current coefs at hz, from the closed-form biquad response.
  double Magnitude(double hz) const;
  // |H| of the analogue prototype that the last design used, evaluated at the analogue frequency that the
  // bilinear transform maps hz onto; the design's claim, to hold Magnitude against. 1 before any design.
  double PrototypeMagnitude(double hz) const;

  // H(e^jw) of a biquad {b0, b1, b2, a1, a2} (a0 = 1) at hz for the given sample rate.
  static std::complex<double> Response(const double* coefs, double hz, double rate);

  double coefs[5]; // b0, b1, b2, a1, a2 for y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
  SectType type;
  EqSection section;
  float frequency; // Hz
  float gain;      // dB
  float q;
  float sampleRate; // Hz

protected:
  // Which prototype the current coefs come from.
  enum Design
  {
    kNoDesign,
    kParametric,
    kLowShelf,
    kHighPass,
    kLowPass,
    kHighShelf,
  };

  // The design frequency, kept below kMaxDesignRatio of the sample rate.
  double DesignFrequency() const;
  // tan(pi f / fs): where the bilinear transform puts hz on the prototype's axis, before normalisation.
  double Warp(double hz) const;
  // The high shelf's prototype at s = j tan(pi f / fs) / mDesignK (the analogue axis of the bilinear transform
  // divided by the design's constant); only the high section has one.
  virtual std::complex<double> ShelfPrototype(std::complex<double> s) const;
  void Store(double b0, double b1, double b2, double a1, double a2);

  Design mDesign;
  double mDesignK;    // the tan() or bilinear constant the last design used
  double mDesignGain; // the gain (dB) the last design used
  double mDesignQ;    // the q the last design used
};
} // namespace Orvanne
