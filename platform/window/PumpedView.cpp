#include "PumpedView.h"

namespace window {

struct PumpedView::BusyScope
{
  explicit BusyScope(PumpedView* v) : view(v) { ++view->mBusy; }
  ~BusyScope() { --view->mBusy; }
  PumpedView* view;
};

PumpedView::PumpedView(ViewClient* pClient, int w, int h, std::function<double()> clock)
    : mClient(pClient), mClock(std::move(clock)), mWidth(w), mHeight(h), mPending{0, 0, w, h}
{
}

void PumpedView::Invalidate(const Rect& r)
{
  mPending = mPending.Union(r.Intersect(Rect{0, 0, mWidth, mHeight}));
}

void PumpedView::Pump()
{
  if (Busy())
  {
    PollTick();
    return;
  }
  {
    BusyScope busy(this);
    DispatchEvents();
    PollTick();
  }
  PaintPending();
}

void PumpedView::PaintPending()
{
  if (Busy() || mPending.Empty() || IsGone()) return;
  const Rect r = mPending;
  mPending = Rect{};
  BusyScope busy(this);
  mClient->OnPaint(r);
}

void PumpedView::StartTimer(int fps)
{
  mPeriod = 1.0 / (fps > 0 ? fps : 24);
  mTimerStart = mClock();
  mTicksDone = 0;
  mNextTick = mTimerStart + mPeriod;
}

void PumpedView::StopTimer()
{
  mPeriod = 0;
}

void PumpedView::PollTick()
{
  if (mPeriod <= 0 || mInTick || IsGone()) return;
  const double now = mClock();
  // A hair of slack, so that N periods added up land on the Nth deadline however the sums round.
  if (now + 1e-9 < mNextTick) return;
  mInTick = true;
  mClient->OnTick();
  mInTick = false;
  if (mPeriod <= 0) return; // the tick closed the timer
  // Deadlines are counted from the start, so they do not drift; a view more than a period behind (the host
  // idled late) starts counting afresh rather than firing a burst of ticks.
  mNextTick = mTimerStart + (double)(++mTicksDone + 1) * mPeriod;
  if (mNextTick + 1e-9 < now)
  {
    mTimerStart = now;
    mTicksDone = 0;
    mNextTick = now + mPeriod;
  }
}

int PumpedView::ShowMenu(const std::vector<MenuItem>& items)
{
  if (mMenuDismissed) return 0;
  BusyScope busy(this);
  const int chosen = RunMenu(items);
  // A pick that raced the dismissal would land in an editor that is going.
  return mMenuDismissed ? 0 : chosen;
}

void PumpedView::Resize(int w, int h)
{
  mWidth = w;
  mHeight = h;
  mPending = mPending.Intersect(Rect{0, 0, w, h});
}

} // namespace window
