// The equaliser's low-mid and high-mid bands: a peaking filter, the base section's own design.
#pragma once

#include "LumivexEqSection.h"

namespace Orvanne
{
class LumivexParametric : public LumivexEqSection
{
public:
  using LumivexEqSection::LumivexEqSection;
};
} // namespace Orvanne
