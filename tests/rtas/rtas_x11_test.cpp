// The test plug's editor on the RTAS binding on a real X server (a private Xvfb): the port carries an X window the
// test made, the host's idle pumps the editor until its child window shows the editor's picture, and closing
// the port before the host destroys its window leaves no X error.
#include "RTASTestFakes.h"

#include "X11TestDisplay.h"
#include "XvfbDisplay.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t kTestPlugID = FourCharCode('q', 'k', 't', 'p');

// The deepest first descendant of a window: the editor's view inside its child window.
Window Innermost(Display* display, Window w)
{
  for (;;)
  {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window next = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &n) && n > 0) next = children[0];
    if (children) XFree(children);
    if (!next) return w;
    w = next;
  }
}

std::vector<unsigned> EditorPixels(IGraphics* editor)
{
  std::vector<unsigned> out;
  for (int y = 0; y < editor->Height(); ++y)
    for (int x = 0; x < editor->Width(); ++x)
    {
      const IColor c = editor->GetPoint(x, y);
      out.push_back((unsigned)(c.R << 16 | c.G << 8 | c.B));
    }
  return out;
}
} // namespace

TEST(RTASX11, TheEditorShowsItsPictureInAChildWindowOfTheHostsWindow)
{
  REQUIRE_XVFB();
  TestDisplay testDisplay;
  Display* display = testDisplay.Get();
  ASSERT_NE(display, nullptr);
  const Window parent = testDisplay.TopLevel(300, 200);

  {
    RTASHost host;
    auto process = host.Insert(kTestPlugID);
    IGraphics* editor = process->GetGraphics();
    ASSERT_NE(editor, nullptr);
    CGrafPort port{reinterpret_cast<WindowRef>((uintptr_t)parent)};
    process->SetEditorPort(&port);
    const Window view = Innermost(display, parent);
    ASSERT_NE(view, parent) << "no child window on the host's window";

    EXPECT_TRUE(PumpUntil([&] { process->Idle(); },
                          [&] {
                            return testDisplay.Pixels(view, editor->Width(), editor->Height()) ==
                                   EditorPixels(editor);
                          }))
      << "the child window never showed the editor's picture";

    process->SetEditorPort(nullptr);
    XDestroyWindow(display, parent);
    XSync(display, False);
    for (int i = 0; i < 5; ++i) process->Idle();
  }
  XSync(display, False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}
