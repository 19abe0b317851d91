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

// Both live until the module is unloaded: views and message boxes may still be running on other threads
// when a test switches to headless.
std::atomic<IWindowSystem*> sChosen{nullptr};

HeadlessSystem& Headless()
{
  static HeadlessSystem* headless = new HeadlessSystem;
  return *headless;
}

} // namespace

IWindowSystem& System()
{
  if (IWindowSystem* chosen = sChosen.load()) return *chosen;
  std::lock_guard<std::mutex> guard(ChoiceLock());
  if (IWindowSystem* chosen = sChosen.load()) return *chosen;
  IWindowSystem* system = MakeXlibSystem().release();
  if (!system) system = &Headless();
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
