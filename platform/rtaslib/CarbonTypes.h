// The few Carbon records the library's view protocol passes, laid out as on the 32-bit host so that every
// offset the suite relies on holds in any build: QuickDraw rectangles and points are shorts, the event record is
// packed to 2 bytes, and windows and drawing ports are opaque handles.
#pragma once

#include <cstddef>
#include <cstdint>

struct Rect
{
  short top, left, bottom, right;
};

struct Point
{
  short v, h;
};

#pragma pack(push, 2)
struct EventRecord
{
  uint16_t what;
  uint32_t message;
  uint32_t when;
  Point where;
  uint16_t modifiers;
};
#pragma pack(pop)

static_assert(sizeof(Rect) == 8 && sizeof(Point) == 4, "QuickDraw records are shorts");
static_assert(offsetof(EventRecord, where) == 10, "the mouse position sits at bytes 10 (v) and 12 (h)");
static_assert(sizeof(EventRecord) == 16, "the 32-bit Carbon event record");

// The host's plug-in window: an X11 Window id with the Xlib window layer (a pointer whose value is the XID), or a
// headless back end's parent handle in tests. The editor receives it unchanged.
typedef struct OpaqueWindowPtr* WindowRef;

// The drawing port the host hands over when it opens its plug-in window: it carries that window.
struct CGrafPort
{
  WindowRef window;
};
typedef CGrafPort* GrafPtr;

// The window a port draws into; null for a null port or a port without a window. Any thread.
inline WindowRef GetWindowFromPort(GrafPtr port)
{
  return port ? port->window : nullptr;
}
