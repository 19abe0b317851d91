// One double-precision coefficient update for the equaliser kernel: the section coefficients go to it at full
// precision, since single precision cannot hold a low band's poles near z = 1.
#pragma once

struct EqCoefficient
{
  short id;
  double value;
};
