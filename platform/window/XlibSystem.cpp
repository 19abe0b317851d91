#include "XlibSystem.h"

namespace window {

std::unique_ptr<IWindowSystem> MakeXlibSystem()
{
  return nullptr;
}

} // namespace window
