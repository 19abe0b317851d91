// The equaliser's low band: a high-pass or a low shelf.
#pragma once

#include "LumivexEqSection.h"

namespace Orvanne
{
class LumivexLF : public LumivexEqSection
{
public:
  using LumivexEqSection::LumivexEqSection;

  // High-pass for kSectPass, low shelf for kSectShelf; any other type keeps the coefficients it has.
  // Host or editor thread, under the plug mutex; does not block.
  void Recalc() override;
};
} // namespace Orvanne
