#include "StereoBiquad.h"

#include <cmath>

StereoBiquad::StereoBiquad()
{
  inGain.restart(1.0);
  outGain.restart(1.0);
  for (LinearRampD& c : coef) c.restart(0.0);
  ResetStates();
}

void StereoBiquad::ResetStates()
{
  xl1 = xl2 = xr1 = xr2 = kStateStart;
  yl1 = yl2 = yr1 = yr2 = kStateStart;
}

bool StereoBiquad::StatesFinite() const
{
  const double s[8] = {xl1, xl2, xr1, xr2, yl1, yl2, yr1, yr2};
  for (double v : s)
    if (!std::isfinite(v)) return false;
  return true;
}

void StereoBiquad::updateCoefs(const double* values)
{
  for (int k = 0; k < 5; ++k)
    if (!std::isfinite(values[k])) return;
  bool silent = true; // all five held at 0: the filter passes nothing, not even its noise
  for (const LinearRampD& c : coef) silent = silent && c.current() == 0.0 && c.target() == 0.0;
  for (int k = 0; k < 5; ++k) coef[k].restart(values[k]);
  // From silence the first set is taken at once. Scaling a low band's coefficients up from 0 goes through
  // filters whose poles sweep in from the origin towards z = 1; driven meanwhile, they ring far above the signal
  // (a 20 Hz high-pass: about 30 dB at 48 kHz, 50 dB at 192 kHz). The effect's gains still fade it in.
  if (silent)
    for (LinearRampD& c : coef)
      while (c.isRamping()) c.next();
}

int StereoBiquad::RampingSamples() const
{
  int most = inGain.remaining() > outGain.remaining() ? inGain.remaining() : outGain.remaining();
  for (const LinearRampD& c : coef) most = c.remaining() > most ? c.remaining() : most;
  return most;
}

void StereoBiquad::Process(const float* inL, const float* inR, float* outL, float* outR, unsigned long n)
{
  double sxl1 = xl1, sxl2 = xl2, sxr1 = xr1, sxr2 = xr2;
  double syl1 = yl1, syl2 = yl2, syr1 = yr1, syr2 = yr2;
  const float* table = noise.table;
  uint32_t index = noise.index;

  // One channel sample of direct form I; the input already holds the gain and the noise. The sum's order is
  // fixed so that results are the same in every build.
  auto tick = [](double x, double& x1, double& x2, double& y1, double& y2, const double* c) {
    const double y = ((x1 * c[1] + x * c[0]) + x2 * c[2]) - y1 * c[3] - y2 * c[4];
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  };
  // One frame: left then right, each taking the next noise entry. c holds b0, b1, b2, a1, a2.
  auto frame = [&](unsigned long i, double gi, double go, const double* c) {
    const double xl = (double)inL[i] * gi + (double)table[index++ & EqNoiseGen::kTableMask];
    outL[i] = (float)(tick(xl, sxl1, sxl2, syl1, syl2, c) * go);
    const double xr = (double)inR[i] * gi + (double)table[index++ & EqNoiseGen::kTableMask];
    outR[i] = (float)(tick(xr, sxr1, sxr2, syr1, syr2, c) * go);
  };

  // While any ramp moves, every value advances once per frame; once all have landed they are constants.
  const unsigned long ramping = (unsigned long)RampingSamples();
  const unsigned long gliding = n < ramping ? n : ramping;
  unsigned long i = 0;
  for (; i < gliding; ++i)
  {
    const double gi = inGain.next(), go = outGain.next();
    double c[5];
    for (int k = 0; k < 5; ++k) c[k] = coef[k].next();
    frame(i, gi, go, c);
  }
  if (i < n)
  {
    const double gi = inGain.target(), go = outGain.target();
    double c[5];
    for (int k = 0; k < 5; ++k) c[k] = coef[k].target();
    for (; i < n; ++i) frame(i, gi, go, c);
  }

  noise.index = index;
  xl1 = sxl1;
  xl2 = sxl2;
  xr1 = sxr1;
  xr2 = sxr2;
  yl1 = syl1;
  yl2 = syl2;
  yr1 = syr1;
  yr2 = syr2;
  // A NaN or infinite input (or an overflow) would otherwise stay in the recursion for good.
  if (!StatesFinite()) ResetStates();
}
