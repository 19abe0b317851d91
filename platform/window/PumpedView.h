// The part of a platform view every back end shares: the timer kept as a deadline checked by the pump, the
// rectangle waiting to be painted, the guard that keeps a paint or a modal loop from being re-entered, and the
// flag that ends its menus when the view is going.
#pragma once

#include "IPlatformView.h"
#include "ViewClient.h"

#include <atomic>
#include <functional>

namespace window {

class PumpedView : public IPlatformView
{
public:
  // The clock answers seconds on a steady scale. A new view waits to paint its whole rectangle, as after a
  // first expose.
  PumpedView(ViewClient* pClient, int w, int h, std::function<double()> clock);

  void Invalidate(const Rect& r) override;
  void Pump() override;
  void StartTimer(int fps) override;
  void StopTimer() override;
  int ShowMenu(const std::vector<MenuItem>& items) final;
  void DismissMenu() final { mMenuDismissed = true; }
  // Whether DismissMenu was called. Any thread.
  bool MenuDismissed() const { return mMenuDismissed; }
  void Resize(int w, int h) override;

  // Runs the tick when it is due (never inside another tick). Modal loops call it while they wait.
  void PollTick();
  // When the next tick falls due; whether the timer runs.
  double NextTick() const { return mNextTick; }
  bool TimerRunning() const { return mPeriod > 0; }
  const Rect& Pending() const { return mPending; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

protected:
  // Hands every queued event to the client.
  virtual void DispatchEvents() = 0;
  // The back end's modal menu; ticks are to be polled with PollTick while it waits, and it ends soon after
  // MenuDismissed() turns true.
  virtual int RunMenu(const std::vector<MenuItem>& items) = 0;
  // Paints what waits, unless a paint or modal loop is already running.
  void PaintPending();
  bool Busy() const { return mBusy > 0; }

  ViewClient* mClient;
  std::function<double()> mClock;

private:
  struct BusyScope;

  int mWidth, mHeight;
  Rect mPending;
  double mPeriod = 0;
  double mTimerStart = 0;
  long mTicksDone = 0;
  double mNextTick = 0;
  bool mInTick = false;
  int mBusy = 0; // paints, pumps and modal loops running on the stack
  // Stays set once made: a dismissal that comes just before a menu opens must still end it.
  std::atomic<bool> mMenuDismissed{false};
};

} // namespace window
