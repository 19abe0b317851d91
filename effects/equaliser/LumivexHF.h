// The equaliser's high band: a low-pass, or a high shelf modelled on an analogue shelving circuit.
#pragma once

#include "LumivexEqSection.h"

namespace Orvanne
{
class LumivexHF : public LumivexEqSection
{
public:
  // The shelf circuit stays stable (no right-half-plane pole) only within this gain, in dB.
  static constexpr double kMaxShelfGain = 18.0;

  using LumivexEqSection::LumivexEqSection;

  // Low-pass for kSectPass, high shelf for kSectShelf; any other type keeps the coefficients it has.
  // Host or editor thread, under the plug mutex; does not block.
  void Recalc() override;

  void RecalcHighShelf();

  // The shelf circuit's transfer function, s^2 coefficient first: two capacitors follow the frequency setting
  // (3.3 to 18 kHz), the two halves of a 22 kOhm potentiometer follow the gain (limited to +-kMaxShelfGain).
  void OstrelHFShelf(double num[3], double den[3]) const;
  // Maps an analogue second-order section onto normalised digital coefficients (a[0] becomes 1).
  void bilinearTransform(const double num[3], const double den[3], double b[3], double a[3]) const;

protected:
  std::complex<double> ShelfPrototype(std::complex<double> s) const override;
};
} // namespace Orvanne
