/*
 * Shows a blocking message box on an X connection of its own. It lays out the buttons, draws the
 * whole dialog once into a memory bitmap, and copies that bitmap to the window on each Expose. A
 * local event loop runs until a click, Return, Escape, a close from the window manager or the
 * window's destruction gives a response. The window's size is fixed, so the one picture always
 * covers it. The XlibImage, the bitmap and the renderer are destroyed before the connection, which
 * is declared first and so closes last.
 */
#include "XlibAlert.h"

#include "TextRenderer.h"
#include "XlibConnection.h"
#include "XlibImage.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

namespace window {

namespace {

constexpr int kWidth = 420, kHeight = 170;
constexpr int kButtonW = 88, kButtonH = 26, kMargin = 14;

struct Button
{
  std::string title;
  int response;
  Rect r;
};

// Clipped to the bitmap, so a rectangle partly outside it fills only the part inside.
void Fill(raster::Bitmap& bm, const Rect& r, raster::Pixel p)
{
  const Rect c = r.Intersect(Rect{0, 0, bm.Width(), bm.Height()});
  for (int y = c.T; y < c.B; ++y)
    for (int x = c.L; x < c.R; ++x) bm.Row(y)[x] = p;
}

// Paints into a fixed kWidth by kHeight picture. The header sits in a 20-pixel strip at the top,
// and the message wraps in the space between it and the button row. Each button is a frame with an
// inset fill that leaves a one-pixel border, with its title centred 6 pixels below the top.
void Draw(raster::MemoryBitmap& bm, TextRenderer& text, const AlertRequest& request, const std::vector<Button>& buttons)
{
  const Rect all{0, 0, kWidth, kHeight};
  const raster::Pixel ink = raster::MakePixel(255, 0, 0, 0);
  Fill(bm, all, raster::MakePixel(255, 236, 236, 236));
  text.Draw(bm, request.header.c_str(), "", 14, ink, TextRenderer::kLeft,
            Rect{kMargin, kMargin, kWidth - kMargin, kMargin + 20}, all);
  text.Draw(bm, request.message.c_str(), "", 12, ink, TextRenderer::kLeft,
            Rect{kMargin, kMargin + 26, kWidth - kMargin, kHeight - kButtonH - 2 * kMargin}, all);
  for (const Button& b : buttons)
  {
    Fill(bm, b.r, raster::MakePixel(255, 110, 110, 110));
    Fill(bm, Rect{b.r.L + 1, b.r.T + 1, b.r.R - 1, b.r.B - 1}, raster::MakePixel(255, 250, 250, 250));
    text.Draw(bm, b.title.c_str(), "", 12, ink, TextRenderer::kCenter, Rect{b.r.L, b.r.T + 6, b.r.R, b.r.B}, all);
  }
}

} // namespace

int ShowXlibAlert(const AlertRequest& request)
{
  std::unique_ptr<XlibConnection> c = XlibConnection::Open();
  if (!c) return IWindowSystem::kNoAnswer;
  Display* d = c->Get();
  XVisualInfo visual{};
  if (!FindTrueColorVisual(d, visual)) return IWindowSystem::kNoAnswer;

  // Buttons from the right: the default first, then the alternate and the other to its left.
  std::vector<Button> buttons;
  // An empty default title still gets a button, labelled "OK", so the dialog always has at least
  // one way to answer.
  buttons.push_back({request.defaultTitle.empty() ? "OK" : request.defaultTitle, IWindowSystem::kDefaultButton, {}});
  if (!request.alternateTitle.empty())
    buttons.push_back({request.alternateTitle, IWindowSystem::kAlternateButton, {}});
  if (!request.otherTitle.empty()) buttons.push_back({request.otherTitle, IWindowSystem::kOtherButton, {}});
  for (size_t i = 0; i < buttons.size(); ++i)
  {
    // Each button sits kButtonW + 8 to the left of the one before. For example, i = 0 gives right
    // = 406 and spans 318..406, and i = 1 gives right = 310. Every button spans y 130..156.
    const int right = kWidth - kMargin - (int)i * (kButtonW + 8);
    buttons[i].r = Rect{right - kButtonW, kHeight - kMargin - kButtonH, right, kHeight - kMargin};
  }

  const Window root = RootWindow(d, visual.screen);
  XSetWindowAttributes a{};
  a.colormap = XCreateColormap(d, root, visual.visual, AllocNone);
  a.border_pixel = 0;
  a.background_pixmap = None;
  a.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask;
  const int sx = std::max(0, (DisplayWidth(d, visual.screen) - kWidth) / 2);
  const int sy = std::max(0, (DisplayHeight(d, visual.screen) - kHeight) / 3);
  const Window w = XCreateWindow(d, root, sx, sy, kWidth, kHeight, 0, visual.depth, InputOutput, visual.visual,
                                 CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &a);
  XStoreName(d, w, request.header.c_str());
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(request.header.c_str()),
                  (int)request.header.size());
  XClassHint hint{const_cast<char*>("OrvanneAlert"), const_cast<char*>("OrvanneAlert")};
  XSetClassHint(d, w, &hint);
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &deleteWindow, 1);
  // Equal minimum and maximum sizes ask the window manager to keep the window at the size the
  // picture was drawn for.
  XSizeHints size{};
  size.flags = PMinSize | PMaxSize;
  size.min_width = size.max_width = kWidth;
  size.min_height = size.max_height = kHeight;
  XSetWMNormalHints(d, w, &size);
  XMapRaised(d, w);

  GC gc = XCreateGC(d, w, 0, nullptr);
  XlibImage image(d, visual, kWidth, kHeight);
  raster::MemoryBitmap picture(kWidth, kHeight);
  TextRenderer text;
  Draw(picture, text, request, buttons);

  // -2 means no answer yet. The loop ends as soon as any event sets a real response.
  int response = -2;
  while (response == -2)
  {
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type)
    {
      case Expose:
        // Expose events come in series, and count 0 marks the last one. The whole picture is put
        // once then, rather than once per exposed piece.
        if (e.xexpose.count == 0) image.Put(w, gc, picture, Rect{0, 0, kWidth, kHeight});
        XFlush(d);
        break;
      case ButtonPress:
        // Only the first button counts, and a click between the buttons changes nothing.
        if (e.xbutton.button != Button1) break;
        for (const Button& b : buttons)
          if (b.r.Contains(e.xbutton.x, e.xbutton.y)) response = b.response;
        break;
      case KeyPress:
      {
        // Index 0 gives the key's unshifted keysym, so modifiers do not change which key is seen.
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter) response = IWindowSystem::kDefaultButton;
        if (key == XK_Escape) response = IWindowSystem::kClosed;
        break;
      }
      case ClientMessage:
        // The window manager's close request, which the WM_DELETE_WINDOW protocol set above asks
        // it to send instead of killing the connection.
        if ((Atom)e.xclient.data.l[0] == deleteWindow) response = IWindowSystem::kClosed;
        break;
      case DestroyNotify: response = IWindowSystem::kClosed; break;
      default: break;
    }
  }
  XFreeGC(d, gc);
  XDestroyWindow(d, w);
  XFreeColormap(d, a.colormap);
  return response;
}

} // namespace window
