#include "HeadlessSystem.h"
#include "XlibSystem.h"

#include <atomic>
#include <mutex>

namespace window {

namespace {

std::mutex& ChoiceLock()
{
  static std::mutex lock;
  return lock;
}

// Both live until the module is unloaded (a test may switch to headless while an Xlib view is still open).
std::atomic<IWindowSystem*> sChosen{nullptr};

HeadlessSystem& Headless()
{
  static HeadlessSystem headless;
  return headless;
}

std::unique_ptr<IWindowSystem>& Xlib()
{
  static std::unique_ptr<IWindowSystem> xlib;
  return xlib;
}

} // namespace

IWindowSystem& System()
{
  if (IWindowSystem* chosen = sChosen.load()) return *chosen;
  std::lock_guard<std::mutex> guard(ChoiceLock());
  if (IWindowSystem* chosen = sChosen.load()) return *chosen;
  Xlib() = MakeXlibSystem();
  IWindowSystem* system = Xlib() ? Xlib().get() : &Headless();
  sChosen.store(system);
  return *system;
}

HeadlessSystem& UseHeadless()
{
  std::lock_guard<std::mutex> guard(ChoiceLock());
  sChosen.store(&Headless());
  return Headless();
}

} // namespace window
