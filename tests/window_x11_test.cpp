// The editor on a real X server (a private Xvfb): the staged test plug-in opened in a test host's window as a
// Linux host opens it, clicked, closed and outliving its parent; and the Xlib back end in process: a 32-bit
// parent, an id that names no window, a menu driven by keys, a preset menu that goes with its editor's window,
// and the error handler put back.
#include <gtest/gtest.h>

#include "X11TestDisplay.h"
#include "XvfbDisplay.h"

#include "EditorTestFakes.h"
#include "HeadlessSystem.h"
#include "XlibSystem.h"
#include "PluginModule.h"
#include "PngLoader.h"
#include "RunCommand.h"
#include "TempFolder.h"
#include "TestHost.h"
#include "controls/IKnobControl.h"
#include "editor/IGraphicsMac.h"
#include "editor/PopupMenu.h"
#include "suite/PresetMenu.h"
#include "testplug/TestPassThrough.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#ifdef ORVANNE_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

#ifdef ORVANNE_HAVE_XTEST
// Whether the server takes made-up input, as real presses and moves.
bool HasTestExtension(Display* d)
{
  int event, error, major, minor;
  return XTestQueryExtension(d, &event, &error, &major, &minor);
}
#endif

// The test plug-in's picture as the command-line host makes it (no display), as RGB.
std::vector<unsigned> Screenshot(int& w, int& h)
{
  const std::string out = TempFolder() + "/reference.png";
  const std::string command = std::string("'") + ORVANNE_TESTHOST_CLI + "' screenshot '" +
                              ORVANNE_TEST_PLUGIN + "' '" + out + "'";
  std::vector<unsigned> pixels;
  if (RunCommand(command, nullptr) != 0) return pixels;
  auto png = raster::LoadPng(out.c_str());
  std::remove(out.c_str());
  if (!png) return pixels;
  w = png->Width();
  h = png->Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const raster::Pixel p = png->Row(y)[x];
      pixels.push_back((unsigned)(raster::PixelR(p) << 16 | raster::PixelG(p) << 8 | raster::PixelB(p)));
    }
  return pixels;
}

// The first top-level window whose class is `name`, waited for up to 10 s.
Window FindByClass(Display* d, const char* name)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline)
  {
    Window root, parentRet, *children = nullptr, found = 0;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parentRet, &children, &n);
    for (unsigned i = 0; i < n && !found; ++i)
    {
      XClassHint hint{};
      if (XGetClassHint(d, children[i], &hint))
      {
        if (hint.res_class && std::string(hint.res_class) == name) found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Whether the window is still one of the screen's top-level windows.
bool IsTopLevel(Display* d, Window w)
{
  Window root, parentRet, *children = nullptr;
  unsigned n = 0;
  bool found = false;
  XQueryTree(d, DefaultRootWindow(d), &root, &parentRet, &children, &n);
  for (unsigned k = 0; k < n; ++k) found = found || children[k] == w;
  if (children) XFree(children);
  return found;
}

// Key presses sent to the window, as the keyboard's would reach it.
void SendKeys(Display* d, Window w, std::initializer_list<KeySym> keys)
{
  for (KeySym key : keys)
  {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.keycode = XKeysymToKeycode(d, key);
    e.xkey.same_screen = True;
    XSendEvent(d, w, False, KeyPressMask, &e);
  }
  XFlush(d);
}

class X11 : public ::testing::Test
{
protected:
  void SetUp() override { REQUIRE_XVFB(); }
};

TEST_F(X11, TestPlugInOpensInAHostWindowTakesAClickAndOutlivesItsParent)
{
  int refW = 0, refH = 0;
  const std::vector<unsigned> reference = Screenshot(refW, refH);
  ASSERT_FALSE(reference.empty());
  TestDisplay display;
  ASSERT_NE(display.Get(), nullptr);
  PluginModule module(ORVANNE_TEST_PLUGIN);
  ASSERT_TRUE(module.IsLoaded()) << module.Error();

  {
    TestHost host;
    ASSERT_TRUE(host.Create(module.EntryPoint())) << host.Error();
    host.Open(44100.0, 512);
    const Window parent = display.TopLevel(300, 200);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>((uintptr_t)parent)), 1);
    const Window view = display.OnlyChild(parent);
    ASSERT_NE(view, 0u);
    EXPECT_TRUE(PumpUntil([&] { host.Dispatch(effEditIdle); },
                          [&] { return display.Pixels(view, refW, refH) == reference; }))
      << "the window never showed the editor's picture";

    using Orvanne::TestPassThrough;
    host.ClearCalls();
    display.Click(view, TestPassThrough::kSwitchX + 5, TestPassThrough::kSwitchY + 5);
    // The release may come an idle after the press.
    EXPECT_TRUE(PumpUntil([&] { host.Dispatch(effEditIdle); },
                          [&] { return host.GetParameter(0) == 0.f && host.CountCalls(audioMasterEndEdit) > 0; }));
    EXPECT_EQ(host.CountCalls(audioMasterBeginEdit), 1);
    EXPECT_GE(host.CountCalls(audioMasterAutomate), 1);
    EXPECT_EQ(host.CountCalls(audioMasterEndEdit), 1);

    EXPECT_EQ(host.Dispatch(effEditClose), 1);
    XDestroyWindow(display.Get(), parent);
    XSync(display.Get(), False);
    for (int i = 0; i < 10; ++i) host.Dispatch(effEditIdle);
    host.Close();
  }
  {
    // The host destroys its window while the editor is still open.
    TestHost host;
    ASSERT_TRUE(host.Create(module.EntryPoint())) << host.Error();
    host.Open(44100.0, 512);
    const Window parent = display.TopLevel(300, 200);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>((uintptr_t)parent)), 1);
    for (int i = 0; i < 5; ++i) host.Dispatch(effEditIdle);
    XDestroyWindow(display.Get(), parent);
    XSync(display.Get(), False);
    for (int i = 0; i < 20; ++i)
    {
      host.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(host.Dispatch(effEditClose), 1);
    host.Close();
  }
  XSync(display.Get(), False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

TEST_F(X11, TwoPlugInsClosedOutOfOrderLeaveTheHostsErrorHandlerWorking)
{
  // A second module with an error handler of its own: the test plug-in again, under another file name, with its
  // resources beside it as they are beside the first.
  const std::string staged = ORVANNE_TEST_PLUGIN;
  const std::string folder = staged.substr(0, staged.rfind('/'));
  const std::string copyDir = TempFolder() + "/second_module";
  const std::string copy = copyDir + "/SecondModule.so";
  const std::string bundle = "/Orvanne Plug-in Suite.component";
  ASSERT_EQ(std::system(("rm -rf '" + copyDir + "' && mkdir -p '" + copyDir + "' && cp '" + staged + "' '" + copy +
                         "' && ln -s '" + folder + bundle + "' '" + copyDir + bundle + "'")
                          .c_str()),
            0);

  TestDisplay display; // the host's handler, counting the errors on its own connection
  Display* d = display.Get();
  auto provoke = [d] {
    XWindowAttributes attrs;
    XGetWindowAttributes(d, XAllocID(d), &attrs); // an id of the host's that names no window
    XSync(d, False);
  };
  auto first = std::make_unique<PluginModule>(staged);
  PluginModule second(copy);
  ASSERT_TRUE(first->IsLoaded() && second.IsLoaded()) << first->Error() << second.Error();
  {
    TestHost a, b;
    ASSERT_TRUE(a.Create(first->EntryPoint()) && b.Create(second.EntryPoint()));
    a.Open(44100.0, 512);
    b.Open(44100.0, 512);
    const Window pa = display.TopLevel(200, 100), pb = display.TopLevel(200, 100);
    ASSERT_EQ(a.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>((uintptr_t)pa)), 1);
    ASSERT_EQ(b.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>((uintptr_t)pb)), 1);
    a.Dispatch(effEditIdle);
    b.Dispatch(effEditIdle);
    // Not in the order they were opened: the first module's handler cannot leave while the second's is over it.
    a.Dispatch(effEditClose);
    b.Dispatch(effEditClose);
    provoke();
    EXPECT_EQ(TestDisplay::Errors(), 1) << "the host's handler no longer hears of errors on its connection";
    a.Close();
    b.Close();
    XDestroyWindow(d, pa);
    XDestroyWindow(d, pb);
    XSync(d, False);
  }
  first.reset(); // the host unloads the first plug-in
  provoke();
  EXPECT_EQ(TestDisplay::Errors(), 2);
  std::system(("rm -rf '" + copyDir + "'").c_str());
}

// Editors and message boxes open and close connections of their own: the test's server must take a new one at
// once, also right after the last one left.
TEST_F(X11, ThePrivateDisplayTakesAConnectionRightAfterTheLastOneLeft)
{
  for (int i = 0; i < 20; ++i)
  {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr) << "connection " << i;
    XCloseDisplay(d);
  }
}

// A test process killed on its own runs no destructor; its private server must not outlive it (a child of init
// then, holding its display).
TEST_F(X11, ThePrivateServerEndsWithAKilledTestProcess)
{
  constexpr char kChild[] = "ORVANNE_XVFB_KILLED";
  if (std::getenv(kChild))
  {
    std::printf("server %d\n", (int)xvfb::Server::Get().Pid());
    std::fflush(stdout);
    raise(SIGKILL);
  }
  std::string output;
  RunCommand(std::string(kChild) + "=1 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
               "' --gtest_filter=X11.ThePrivateServerEndsWithAKilledTestProcess 2>&1",
             &output);
  const size_t at = output.find("server ");
  ASSERT_NE(at, std::string::npos) << output;
  const pid_t server = (pid_t)std::atoi(output.c_str() + at + 7);
  ASSERT_GT(server, 0) << output;
  // Gone, or a zombie that whoever adopted it has not reaped yet.
  const auto ended = [&] {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'Z';
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(ended()) << "the server " << server << " outlived the test process that started it";
  if (!ended()) kill(server, SIGTERM);
}

// ---- The Xlib back end in process ----

class FillControl : public IControl
{
public:
  FillControl(IPlugBase* pPlug, IRECT r, IColor c) : IControl(pPlug, r, -1), mColor(c) {}
  bool Draw(IGraphics* g) override { return g->FillIRect(&mColor, &mRect, nullptr); }
  IColor mColor;
};

// A 40 x 30 editor filled with one colour, opened in `parent`; `view` is its window (0 when none appeared).
struct FilledEditor
{
  FilledEditor(TestDisplay& display, Window parent) : gui(new IGraphicsMac(&plug, 40, 30))
  {
    gui->AttachControl(new FillControl(&plug, IRECT(0, 0, 40, 30), IColor(255, 20, 140, 220)));
    plug.AttachGraphics(gui);
    if (gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent))) view = display.OnlyChild(parent);
  }
  // The pixels the whole view shows once painted.
  static std::vector<unsigned> Expected() { return std::vector<unsigned>(40 * 30, 0x148CDCu); }

  GestureRecordingPlug plug;
  IGraphicsMac* gui; // owned by the plug
  Window view = 0;
};

TEST_F(X11, AViewInAThirtyTwoBitParentStillShowsThePicture)
{
  TestDisplay display;
  Display* d = display.Get();
  XVisualInfo argb{};
  if (!XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &argb)) GTEST_SKIP() << "the server has no 32-bit visual";
  XSetWindowAttributes a{};
  a.colormap = XCreateColormap(d, DefaultRootWindow(d), argb.visual, AllocNone);
  a.border_pixel = 0;
  const Window parent = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 100, 80, 0, 32, InputOutput, argb.visual,
                                      CWColormap | CWBorderPixel, &a);
  XMapWindow(d, parent);
  XSync(d, False);

  FilledEditor editor(display, parent);
  ASSERT_NE(editor.view, 0u);
  EXPECT_TRUE(PumpUntil([&] { editor.gui->OnHostIdle(); },
                        [&] { return display.Pixels(editor.view, 40, 30) == FilledEditor::Expected(); }));
  editor.gui->CloseWindow();
  XDestroyWindow(d, parent);
  XFreeColormap(d, a.colormap);
  XSync(d, False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

// Hosts often map their window only after the editor has opened in it, and cover or uncover it later: what the
// server lost is painted again.
TEST_F(X11, AWindowMappedOrUncoveredLaterShowsThePicture)
{
  TestDisplay display;
  Display* d = display.Get();
  const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 30, 0, 0, 0); // not mapped yet
  XSync(d, False);
  FilledEditor editor(display, parent);
  ASSERT_NE(editor.view, 0u);
  IGraphicsMac* gui = editor.gui;
  const Window view = editor.view;
  for (int i = 0; i < 5; ++i) gui->OnHostIdle(); // painted and presented while nobody can see it
  XMapWindow(d, parent);
  XSync(d, False);
  const std::vector<unsigned> expected = FilledEditor::Expected();
  EXPECT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return display.Pixels(view, 40, 30) == expected; }));
  // Covered by another window, then uncovered.
  const Window cover = display.TopLevel(40, 30);
  XDestroyWindow(d, cover);
  XSync(d, False);
  EXPECT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return display.Pixels(view, 40, 30) == expected; }));
  gui->CloseWindow();
  XDestroyWindow(d, parent);
  XSync(d, False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

TEST_F(X11, AnIdThatNamesNoWindowOpensNothing)
{
  TestDisplay display;
  GestureRecordingPlug plug;
  IGraphicsMac gui(&plug, 40, 30);
  EXPECT_EQ(gui.OpenWindow(reinterpret_cast<void*>((uintptr_t)0x7FFFFFF)), nullptr);
  EXPECT_FALSE(gui.WindowIsOpen());
  window::HeadlessParent notOnThisServer;
  EXPECT_EQ(gui.OpenWindow(notOnThisServer.Handle()), nullptr);
  // A pointer is wider than a window id: one whose low half happens to name a real window is still no window.
  const Window real = display.TopLevel(60, 40);
  const uintptr_t aliased = (uintptr_t)real | ((uintptr_t)1 << 32);
  EXPECT_EQ(gui.OpenWindow(reinterpret_cast<void*>(aliased)), nullptr);
  EXPECT_EQ(gui.OpenCocoaWindow(reinterpret_cast<void*>(aliased)), nullptr);
  gui.AttachSubWindow(reinterpret_cast<void*>(aliased));
  EXPECT_FALSE(gui.WindowIsOpen());
  EXPECT_EQ(display.OnlyChild(real), 0u) << "nothing was put into the window the low half names";
  gui.CloseWindow();
  XDestroyWindow(display.Get(), real);
  XSync(display.Get(), False);
}

TEST_F(X11, AMenuAnswersTheKeysAndTheErrorHandlerIsPutBack)
{
  TestDisplay display;
  const XErrorHandler before = XSetErrorHandler(TestDisplay::OnError);
  XSetErrorHandler(before);
  const Window parent = display.TopLevel(200, 100);
  GestureRecordingPlug plug;
  auto* gui = new IGraphicsMac(&plug, 100, 50);
  plug.AttachGraphics(gui);
  ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
  gui->OnHostIdle();

  // The menu's loop runs on this thread; the keys come from another, on a connection of its own.
  std::thread keys([] {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window menu = FindByClass(d, "OrvanneMenu");
    ASSERT_NE(menu, 0u);
    SendKeys(d, menu, {XK_Down, XK_Down, XK_Return});
    XCloseDisplay(d);
  });
  std::unique_ptr<PopupMenu> menu(gui->CreatePopupMenu());
  ASSERT_NE(menu, nullptr);
  WDL_String a("Clean"), b("Warm"), c("Bright");
  menu->AddMenuItem(a, false);
  menu->AddMenuItem(b, true);
  menu->AddMenuItem(c, false);
  EXPECT_EQ(menu->Show(gui->GetWindow()), 2);
  keys.join();

  gui->CloseWindow();
  XDestroyWindow(display.Get(), parent);
  XSync(display.Get(), False);
  // Our connections are all closed: whoever had the handler before has it back.
  const XErrorHandler now = XSetErrorHandler(before);
  EXPECT_EQ(now, before);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}


// Opens the prompt of its parameter (a menu of its display texts) at a press, as menu controls do.
class PromptingControl : public IControl
{
public:
  PromptingControl(IPlugBase* pPlug, IRECT r, int paramIdx) : IControl(pPlug, r, paramIdx) {}
  bool Draw(IGraphics*) override { return true; }
  void OnMouseDown(int, int, IMouseMod*) override { PromptUserInput(); }
};

TEST_F(X11, AMenuChosenByAClickOutsideTheEditorStillEndsThePressThatOpenedIt)
{
#ifndef ORVANNE_HAVE_XTEST
  GTEST_SKIP() << "libXtst is not installed (scripts/install-deps --tests installs it)";
#else
  TestDisplay display;
  Display* d = display.Get();
  if (!HasTestExtension(d)) GTEST_SKIP() << "the server has no test extension";
  const Window parent = display.TopLevel(100, 40); // at the screen's top-left corner: no window manager moves it
  GestureRecordingPlug plug;
  plug.GetParam(1)->InitEnum("mode", 0, 5, true, false, "", "");
  for (int i = 0; i < 6; ++i) plug.GetParam(1)->SetDisplayText(i, std::string(1, (char)('a' + i)).c_str(), false);
  auto* gui = new IGraphicsMac(&plug, 100, 40);
  gui->AttachControl(new PromptingControl(&plug, IRECT(0, 0, 100, 40), 1));
  plug.AttachGraphics(gui);
  ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
  gui->OnHostIdle();

  // The user: presses on the editor (the menu opens at the pointer), lets go without choosing, then clicks the
  // fourth item, which lies below the editor, over nobody's window.
  std::thread user([] {
    Display* u = XOpenDisplay(nullptr);
    ASSERT_NE(u, nullptr);
    XTestFakeMotionEvent(u, -1, 10, 10, CurrentTime);
    XTestFakeButtonEvent(u, 1, True, CurrentTime);
    XFlush(u);
    const Window menu = FindByClass(u, "OrvanneMenu");
    ASSERT_NE(menu, 0u);
    XTestFakeButtonEvent(u, 1, False, CurrentTime);
    XTestFakeMotionEvent(u, -1, 30, 10 + 2 + 3 * 20 + 10, CurrentTime);
    XTestFakeButtonEvent(u, 1, True, CurrentTime);
    XFlush(u);
    // Let go once the menu has closed (or after a moment, if it waits for this release).
    for (int i = 0; i < 30 && IsTopLevel(u, menu); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XTestFakeButtonEvent(u, 1, False, CurrentTime);
    XFlush(u);
    XCloseDisplay(u);
  });
  EXPECT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return (double)plug.GetParam(1)->mValue == 3.0; }));
  user.join();
  for (int i = 0; i < 5; ++i) gui->OnHostIdle();
  ASSERT_FALSE(plug.mHost.empty());
  EXPECT_EQ(plug.mHost.front(), "begin 1");
  EXPECT_EQ(plug.mHost.back(), "end 1") << "the press that opened the menu never ended";
  gui->CloseWindow();
  XDestroyWindow(d, parent);
  XSync(d, False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
#endif
}

// Four parameters after the bypass, with the reverb's factory presets, all away from every preset's values.
class PresetPlug : public FakePlug
{
public:
  PresetPlug() : FakePlug("1-1+0", 5, 1, nullptr, "effect", FourCharCode('q', 'k', 'v', 'b'))
  {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->InitDouble("p", kStart, 0.0, 1.0, 0.0, true, false, "", "");
  }
  void Restart()
  {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->SetNormalized(kStart);
  }
  bool Untouched() const
  {
    for (int i = 0; i < NParams(); ++i)
      if (GetParam(i)->GetNormalized() != kStart) return false;
    return true;
  }
  static constexpr double kStart = 0.125;
};

TEST_F(X11, APresetMenuGoesWithItsEditorsWindowAndNothingIsChosenInIt)
{
  // The preset menu is open on the host's GUI thread when the host hides its window (a window manager's close),
  // destroys it, or closes the editor from another thread. The menu must go at once: one left on the screen
  // would let the user change an effect nobody sees. Here a menu still there after 10 s gets the user's pick.
  struct Case
  {
    const char* name;
    std::function<void(Display* d, Window parent, IGraphicsMac* gui, std::thread& closer)> act;
    bool reopen; // else the host shows its window again
  } cases[] = {
    {"host's window unmapped", [](Display* d, Window parent, IGraphicsMac*, std::thread&) { XUnmapWindow(d, parent); },
     false},
    {"host's window destroyed",
     [](Display* d, Window parent, IGraphicsMac*, std::thread&) { XDestroyWindow(d, parent); }, true},
    {"editor closed from another thread",
     [](Display*, Window, IGraphicsMac* gui, std::thread& closer) { closer = std::thread([gui] { gui->CloseWindow(); }); },
     true},
  };
  TestDisplay display;
  Display* d = display.Get();
  PresetPlug plug;
  auto* gui = new IGraphicsMac(&plug, 100, 40);
  gui->AttachControl(
    new PresetMenu(&plug, IRECT(0, 0, 100, 40), ParamBinding(&plug, -1, 0, 1, -1, 1, false, {}, false)));
  plug.AttachGraphics(gui);
  // A click on the editor at x, then the pump (which holds the menu open) until `user` is done with the menu.
  // Synthetic clicks carry no time: the second is taken for a double click unless it lands elsewhere.
  auto clickAndPump = [&](Window parent, int x, const std::function<void(Display* u, Window menu)>& user) {
    std::atomic<bool> done{false};
    std::thread outside([&] {
      Display* u = XOpenDisplay(nullptr);
      const Window menu = FindByClass(u, "OrvanneMenu");
      if (menu) user(u, menu);
      XCloseDisplay(u);
      done = true;
    });
    display.Click(display.OnlyChild(parent), x, 10);
    PumpUntil([&] { gui->OnHostIdle(); }, [&] { return done.load(); });
    outside.join();
  };

  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    plug.Restart();
    Window parent = display.TopLevel(100, 40);
    ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
    bool opened = false, went = false;
    std::thread closer;
    clickAndPump(parent, 10, [&](Display* u, Window menu) {
      opened = true;
      c.act(u, parent, gui, closer);
      XSync(u, False);
      for (int i = 0; i < 1000 && !went; ++i)
      {
        went = !IsTopLevel(u, menu);
        if (!went) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!went) SendKeys(u, menu, {XK_Down, XK_Return}); // "Default"
    });
    if (closer.joinable()) closer.join();
    ASSERT_TRUE(opened) << "the menu never opened";
    EXPECT_TRUE(went) << "the menu stayed on the screen";
    EXPECT_TRUE(plug.Untouched()) << "a pick landed in an editor that was going";

    // The editor works as before: shown again (or opened anew), its menu takes the user's pick.
    if (c.reopen)
    {
      gui->CloseWindow();
      parent = display.TopLevel(100, 40);
      ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
    }
    else
    {
      XMapWindow(d, parent);
      XSync(d, False);
    }
    clickAndPump(parent, 50, [](Display* u, Window menu) { SendKeys(u, menu, {XK_Down, XK_Down, XK_Return}); });
    EXPECT_EQ(plug.GetParam(1)->GetNormalized(), (double)0.74f) << "\"Cement Stadium\" did not load";
    gui->CloseWindow();
    XDestroyWindow(d, parent);
    XSync(d, False);
  }
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

// How long pumping took until `done` (at most 10 s). The look at a held control waits longer after a slow look,
// and a loaded machine makes any look slow: bounds on what a user would notice are in seconds, not in idles.
double SecondsToPump(const std::function<void()>& step, const std::function<bool()>& done)
{
  const auto start = std::chrono::steady_clock::now();
  PumpUntil(step, done);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An editor of one knob over the whole of it, on parameter 1, whose plug records what the host hears.
struct KnobEditor
{
  KnobEditor()
  {
    const IColor white(255, 255, 255, 255);
    gui->AttachControl(new IKnobLineControl(&plug, IRECT(0, 0, 100, 40), 1, &white, 0, 0, -2.0, 2.0));
    plug.AttachGraphics(gui);
  }
  int Count(const std::string& what) const { return (int)std::count(plug.mHost.begin(), plug.mHost.end(), what); }
  GestureRecordingPlug plug;
  IGraphicsMac* gui = new IGraphicsMac(&plug, 100, 40); // owned by the plug
};

// A host that hides the plug-in's window mid-drag (a window manager's close, which is how some hosts close an
// editor, with no effEditClose) unmaps its window or a top-level ancestor: the server drops the pointer grab and
// the release goes elsewhere. The gesture must end all the same, or a host recording touch automation keeps the
// parameter touched and writes the last value over everything that follows.
TEST_F(X11, AGestureHeldWhenTheHostHidesItsWindowEnds)
{
  struct Case
  {
    const char* name;
    bool ancestor; // the host unmaps the top-level window its own window sits in
  } cases[] = {{"host's window unmapped", false}, {"top-level ancestor unmapped", true}};
  TestDisplay display;
  Display* d = display.Get();
  KnobEditor knob;
  GestureRecordingPlug& plug = knob.plug;
  IGraphicsMac* gui = knob.gui;
  const auto count = [&](const std::string& what) { return knob.Count(what); };
  // Synthetic input carries no time: a press lands 10 pixels from the last so it is never a double click.

  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    plug.mHost.clear();
    plug.GetParam(1)->SetNormalized(0.5);
    const Window top = display.TopLevel(100, 40);
    Window parent = top;
    if (c.ancestor)
    {
      parent = XCreateSimpleWindow(d, top, 0, 0, 100, 40, 0, 0, 0);
      XMapWindow(d, parent);
      XSync(d, False);
    }
    ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
    const Window view = display.OnlyChild(parent);
    gui->OnHostIdle();
    display.Pointer(view, ButtonPress, 50, 20);
    display.Pointer(view, MotionNotify, 50, 10);
    ASSERT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return count("begin 1") == 1 && plug.mHost.size() > 1; }));
    const double held = plug.GetParam(1)->GetNormalized();
    ASSERT_NE(held, 0.5) << "the drag moved nothing";

    XUnmapWindow(d, c.ancestor ? top : parent);
    XSync(d, False);
    const double took = SecondsToPump([&] { gui->OnHostIdle(); }, [&] { return count("end 1") == 1; });
    EXPECT_LT(took, 2.0) << "the gesture ended only " << took << " s after the hide";
    EXPECT_EQ(plug.GetParam(1)->GetNormalized(), held);

    // Shown again, a new drag begins and ends.
    XMapWindow(d, c.ancestor ? top : parent);
    XSync(d, False);
    display.Pointer(view, ButtonPress, 60, 20);
    display.Pointer(view, MotionNotify, 60, 30);
    display.Pointer(view, ButtonRelease, 60, 30);
    EXPECT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return count("end 1") == 2; }));
    EXPECT_EQ(count("begin 1"), 2);
    EXPECT_LT(plug.GetParam(1)->GetNormalized(), held);
    gui->CloseWindow();
    XDestroyWindow(d, top);
    XSync(d, False);
  }
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

// With a real press (the server's implicit grab is real), a host that re-parents its window mid-drag, or unmaps
// and maps it within one of its own events, or stops idling while it is hidden, makes the server drop the grab:
// the release goes elsewhere and the pump may never see the window hidden. The gesture must end once the button
// is up, or a host recording touch automation keeps the parameter touched. A user who carries the pointer onto
// another screen still holds the button: the gesture lasts, and the knob stays put, until the release there.
TEST_F(X11, AGestureEndsOnceItsButtonIsUpWhereverTheReleaseWent)
{
#ifndef ORVANNE_HAVE_XTEST
  GTEST_SKIP() << "libXtst is not installed (scripts/install-deps --tests installs it)";
#else
  enum How { kReparented, kUnmappedAndMappedInOneEvent, kNotIdledWhileHidden, kCarriedToAnotherScreen };
  const char* const names[] = {"re-parented", "unmapped and mapped in one event", "not idled while hidden",
                               "carried to another screen and let go there"};
  TestDisplay display;
  Display* d = display.Get();
  if (!HasTestExtension(d)) GTEST_SKIP() << "the server has no test extension";
  ASSERT_GE(ScreenCount(d), 2) << "the private server has one screen";
  KnobEditor knob;
  GestureRecordingPlug& plug = knob.plug;
  IGraphicsMac* gui = knob.gui;
  const auto count = [&](const std::string& what) { return knob.Count(what); };
  const auto user = [&](const std::function<void()>& act) {
    act();
    XSync(d, False);
  };
  for (How how : {kReparented, kUnmappedAndMappedInOneEvent, kNotIdledWhileHidden, kCarriedToAnotherScreen})
  {
    SCOPED_TRACE(names[how]);
    plug.mHost.clear();
    plug.GetParam(1)->SetNormalized(0.5);
    // The host's window inside a top-level one at the screen's top-left corner: no window manager moves it.
    const Window top = display.TopLevel(100, 40);
    const Window parent = XCreateSimpleWindow(d, top, 0, 0, 100, 40, 0, 0, 0);
    XMapWindow(d, parent);
    XSync(d, False);
    ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
    gui->OnHostIdle();
    user([&] {
      XTestFakeMotionEvent(d, -1, 50, 20, CurrentTime);
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeMotionEvent(d, -1, 50, 10, CurrentTime);
    });
    ASSERT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return count("begin 1") == 1 && plug.mHost.size() > 1; }));
    const double held = plug.GetParam(1)->GetNormalized();
    ASSERT_NE(held, 0.5) << "the drag moved nothing";

    Window other = 0;
    switch (how)
    {
      case kReparented:
        other = display.TopLevel(100, 40);
        user([&] { XReparentWindow(d, parent, other, 0, 0); });
        break;
      case kUnmappedAndMappedInOneEvent:
        user([&] {
          XUnmapWindow(d, parent);
          XMapWindow(d, parent);
        });
        break;
      case kNotIdledWhileHidden: user([&] { XUnmapWindow(d, parent); }); break;
      // On another screen the pointer is nowhere on the view's, and the button is still down.
      // (This server's test extension keeps motion on the pointer's screen; a warp carries it across.)
      case kCarriedToAnotherScreen: user([&] { XWarpPointer(d, None, RootWindow(d, 1), 0, 0, 0, 0, 300, 200); }); break;
    }
    if (how != kNotIdledWhileHidden)
    {
      // The button is still down: the gesture goes on.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
      while (std::chrono::steady_clock::now() < until) gui->OnHostIdle();
      EXPECT_EQ(count("end 1"), 0) << "ended while the button was still held";
    }
    // Let go away from the editor.
    user([&] {
      if (how != kCarriedToAnotherScreen) XTestFakeMotionEvent(d, -1, 400, 300, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
    });
    if (how == kNotIdledWhileHidden) user([&] { XMapWindow(d, parent); });
    const double took = SecondsToPump([&] { gui->OnHostIdle(); }, [&] { return count("end 1") == 1; });
    EXPECT_LT(took, 2.0) << "the gesture ended only " << took << " s after the release";
    EXPECT_EQ(plug.GetParam(1)->GetNormalized(), held);

    // A new drag begins and ends.
    user([&] {
      XWarpPointer(d, None, RootWindow(d, DefaultScreen(d)), 0, 0, 0, 0, 60, 20); // back on the editor's screen
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeMotionEvent(d, -1, 60, 30, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
    });
    EXPECT_TRUE(PumpUntil([&] { gui->OnHostIdle(); }, [&] { return count("end 1") == 2; }));
    EXPECT_EQ(count("begin 1"), 2);
    EXPECT_LT(plug.GetParam(1)->GetNormalized(), held);
    gui->CloseWindow();
    XDestroyWindow(d, top);
    if (other) XDestroyWindow(d, other);
    XSync(d, False);
  }
  EXPECT_EQ(TestDisplay::Errors(), 0);
#endif
}

// A host or bridge that hands the editor its presses with XSendEvent: the server never saw the press, so neither
// its state nor a real pointer move without a button tells that the button is up. The gesture lasts until the
// release the host sends, and its drags move the knob even when it leaves same_screen unset.
TEST_F(X11, APressAnotherProgramSentIsHeldUntilItsReleaseComes)
{
  TestDisplay display;
  Display* d = display.Get();
  KnobEditor knob;
  const Window parent = display.TopLevel(100, 40);
  ASSERT_NE(knob.gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
  const Window view = display.OnlyChild(parent);
  knob.gui->OnHostIdle();
  const double before = knob.plug.GetParam(1)->GetNormalized();
  display.Pointer(view, ButtonPress, 50, 20);
  display.Pointer(view, MotionNotify, 50, 10, Button1, false); // a sender that leaves same_screen unset
  ASSERT_TRUE(PumpUntil([&] { knob.gui->OnHostIdle(); },
                        [&] { return knob.Count("begin 1") == 1 && knob.plug.GetParam(1)->GetNormalized() != before; }))
    << "a sent drag moved nothing";
  XWarpPointer(d, None, view, 0, 0, 0, 0, 30, 30); // a real move over the view, no button held
  XSync(d, False);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
  while (std::chrono::steady_clock::now() < until) knob.gui->OnHostIdle();
  EXPECT_EQ(knob.Count("end 1"), 0) << "the gesture ended before its release came";
  display.Pointer(view, ButtonRelease, 50, 10);
  EXPECT_TRUE(PumpUntil([&] { knob.gui->OnHostIdle(); }, [&] { return knob.Count("end 1") == 1; }));
  knob.gui->CloseWindow();
  XDestroyWindow(d, parent);
  XSync(d, False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

// The server answers a question after every event it sent before: a release already on its way to the view,
// not yet read, finds the button up by the server's account. The view still counts it held, so the look does
// not end the gesture; the next pump gives the control its real release.
TEST_F(X11, AReleaseOnItsWayToTheViewCountsTheButtonHeldUntilItIsRead)
{
#ifndef ORVANNE_HAVE_XTEST
  GTEST_SKIP() << "libXtst is not installed (scripts/install-deps --tests installs it)";
#else
  TestDisplay display;
  Display* d = display.Get();
  if (!HasTestExtension(d)) GTEST_SKIP() << "the server has no test extension";
  KnobEditor knob;
  const Window parent = display.TopLevel(100, 40);
  ASSERT_NE(knob.gui->OpenWindow(reinterpret_cast<void*>((uintptr_t)parent)), nullptr);
  knob.gui->OnHostIdle();
  XWarpPointer(d, None, RootWindow(d, DefaultScreen(d)), 0, 0, 0, 0, 50, 20);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeMotionEvent(d, -1, 50, 10, CurrentTime);
  XSync(d, False);
  ASSERT_TRUE(PumpUntil([&] { knob.gui->OnHostIdle(); }, [&] { return knob.Count("begin 1") == 1; }));
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False); // the server has sent the release; the view has not read it
  auto* view = static_cast<window::IPlatformView*>(knob.gui->GetWindow());
  EXPECT_TRUE(view->IsButtonHeld(1)) << "a release on its way was taken for one that went elsewhere";
  knob.gui->OnHostIdle();
  EXPECT_EQ(knob.Count("end 1"), 1);
  knob.gui->CloseWindow();
  XDestroyWindow(d, parent);
  XSync(d, False);
  EXPECT_EQ(TestDisplay::Errors(), 0);
#endif
}

TEST_F(X11, ViewsTickByTheClockTheyAreGivenWithoutBursts)
{
  struct Counter : window::ViewClient
  {
    int ticks = 0, paints = 0;
    void OnViewEvent(const window::ViewEvent&) override {}
    void OnTick() override { ++ticks; }
    void OnPaint(const window::Rect&) override { ++paints; }
    void OnTextFieldEnd(const std::string&, int) override {}
  } client;
  double now = 100.0;
  std::unique_ptr<window::IWindowSystem> system = window::MakeXlibSystem([&] { return now; });
  ASSERT_NE(system, nullptr);
  std::unique_ptr<window::IPlatformView> view = system->CreateView(nullptr, 20, 10, "probe", &client);
  ASSERT_NE(view, nullptr);
  view->StartTimer(24);
  view->Pump();
  EXPECT_EQ(client.ticks, 0);
  EXPECT_EQ(client.paints, 1) << "a new view paints all of itself at its first pump";
  now += 1.0 / 24;
  view->Pump();
  EXPECT_EQ(client.ticks, 1);
  now += 10.0; // the host stopped idling for a while: one tick, not 240
  view->Pump();
  view->Pump();
  EXPECT_EQ(client.ticks, 2);
  now += 1.0 / 24;
  view->Pump();
  EXPECT_EQ(client.ticks, 3);
  EXPECT_EQ(client.paints, 1);
}

TEST_F(X11, MessageBoxIsARealDialogWhenDialogsAreAllowed)
{
  const char* off = std::getenv("ORVANNE_NO_DIALOGS");
  const std::string saved = off ? off : "";
  unsetenv("ORVANNE_NO_DIALOGS");
  IGraphicsMac gui(nullptr, 10, 10); // no plug, no picture, no view: as in a failing constructor
  struct Case
  {
    unsigned type;
    bool close; // through the window manager, else a click
    int x, y;   // the click, in the dialog
    int answer;
  } cases[] = {
    {1, false, 260, 140, 7}, // type 1's "Cancel", the alternate button left of the default
    {0, false, 360, 140, 1}, // the default button, titled "OK"
    {4, true, 0, 0, 0},
  };
  TestDisplay display;
  for (const Case& c : cases)
  {
    std::thread user([&] {
      Display* d = XOpenDisplay(nullptr);
      const Window dialog = FindByClass(d, "OrvanneAlert");
      ASSERT_NE(dialog, 0u);
      XEvent e{};
      if (c.close)
      {
        e.xclient.type = ClientMessage;
        e.xclient.window = dialog;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
        XSendEvent(d, dialog, False, NoEventMask, &e);
      }
      else
      {
        e.xbutton.type = ButtonPress;
        e.xbutton.window = dialog;
        e.xbutton.x = c.x;
        e.xbutton.y = c.y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        XSendEvent(d, dialog, False, ButtonPressMask, &e);
      }
      XFlush(d);
      XCloseDisplay(d);
    });
    EXPECT_EQ(gui.ShowMessageBox(WDL_String("Halvenor - Orvanne Gate"), WDL_String("A message"), WDL_String(""),
                                 c.type),
              c.answer)
      << c.type;
    user.join();
  }
  if (off) setenv("ORVANNE_NO_DIALOGS", saved.c_str(), 1);
  EXPECT_EQ(TestDisplay::Errors(), 0);
}

} // namespace
