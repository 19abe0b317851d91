// A view in the host's plug-in window. The library draws it through two entries and forwards mouse-downs while
// it is active; the suite subclasses it. Views belong to the view that holds them, or to their process.
#pragma once

#include "CarbonTypes.h"

#include <cstdint>

class CCustomView
{
public:
  CCustomView() = default;
  CCustomView(const CCustomView&) = delete;
  CCustomView& operator=(const CCustomView&) = delete;
  virtual ~CCustomView() {}

  // The host redraws part of the view. Main thread; must not block.
  virtual void Draw1(const Rect& r) { (void)r; }
  virtual void Draw2(const Rect& r) { (void)r; }
  // A mouse-down on the view while it is active (null: no record); answers whether the view took it. Main thread.
  virtual int Click(const EventRecord* pEvent)
  {
    (void)pEvent;
    return 0;
  }

  // Enables the view's mouse handling. Main thread.
  void SetActive(bool active) { mActive = active; }
  bool IsActive() const { return mActive; }

  // Where the parent placed the view, and the four-character ID its description gave it.
  void Place(short x, short y, short width, short height, uint32_t id)
  {
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    mViewID = id;
  }
  short X() const { return mX; }
  short Y() const { return mY; }
  short Width() const { return mWidth; }
  short Height() const { return mHeight; }
  uint32_t ViewID() const { return mViewID; }

private:
  bool mActive = false;
  short mX = 0, mY = 0, mWidth = 0, mHeight = 0;
  uint32_t mViewID = 0;
};

// What a registered view type makes: a new view, owned by the caller.
typedef CCustomView* (*CustomViewCreator)();
