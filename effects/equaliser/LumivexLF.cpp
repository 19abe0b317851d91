/*
 * Chooses the low band's design from its type: kSectPass gives the high-pass, kSectShelf the low
 * shelf.
 */
#include "LumivexLF.h"

namespace Orvanne
{
void LumivexLF::Recalc()
{
  // Any other type, such as kSectParametric, leaves coefs unchanged.
  if (type == kSectPass)
    RecalcHPF();
  else if (type == kSectShelf)
    RecalcLowShelf();
}
} // namespace Orvanne
