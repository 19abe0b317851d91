// The RTAS editor adapter and view: the library's view of the editor's size with the embedded NoUIView, the host
// window's port opening and closing the editor once per opening, idle and draw, the editor's thread, and the
// adapter's lifetime when the view cannot be built or the process goes with its window open.
#include "RTASTestFakes.h"

#include "IPlugCustomUI.h"

#include "CNoResourceView.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
typedef FakeRTASPlugWithEditor<600, 300> EditorPlug;
typedef FakeRTASPlugWithEditor<40000, 100> HugeEditorPlug;

IPlugFactoryImpl<EditorPlug, EditorPlug::ID()> sEditorFactory("Fake RTAS Editor", "", "", "", "", "");
IPlugFactoryImpl<FakeRTASPlug, FakeRTASPlug::kID> sNoEditorFactory("Fake RTAS Effect", "", "", "", "", "");

// Host windows: opaque handles the editor receives unchanged.
WindowRef Window(uintptr_t id)
{
  return reinterpret_cast<WindowRef>(id);
}

struct Insert
{
  explicit Insert(CustomViewCreator noUIView = &IPlugNoUIView::Create) : host(44100, noUIView) {}
  RTASHost host;
  std::unique_ptr<IPlugNoUIProcessRTAS> process = host.Insert(EditorPlug::ID());
  EditorPlug* plug = static_cast<EditorPlug*>(process->GetPlug());
  SpyGraphics* spy = plug->Spy();
  CNoResourceView* view = dynamic_cast<CNoResourceView*>(process->View());
  IPlugNoUIView* embedded = process->GetNoUIView();
};
} // namespace

TEST(RTASEditor, TheViewHasTheEditorsSizeAndEmbedsTheNoUIViewLinkedToTheAdapter)
{
  Insert insert;
  ASSERT_NE(insert.view, nullptr);
  EXPECT_EQ(insert.view->Width(), 600);
  EXPECT_EQ(insert.view->Height(), 300);
  EXPECT_STREQ(insert.view->LastDescription(), "!NoUIView[('NoID')]");
  ASSERT_EQ(insert.view->NumChildren(), 1);
  CCustomView* child = insert.view->GetChild(0);
  EXPECT_EQ(child, insert.embedded);
  EXPECT_EQ(child->X(), 0);
  EXPECT_EQ(child->Y(), 0);
  EXPECT_EQ(child->Width(), 600);
  EXPECT_EQ(child->Height(), 300);
  EXPECT_EQ(child->ViewID(), FourCharCode('N', 'o', 'I', 'D'));
  ASSERT_NE(insert.process->GetCustomUI(), nullptr);
  EXPECT_EQ(insert.embedded->GetCustomUI(), insert.process->GetCustomUI());

  Rect r{9, 9, 9, 9};
  insert.process->GetViewRect(&r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_EQ(r.right, 600);
  insert.process->GetViewRect(nullptr);

  // A draw of any part redraws every control; a click is left to the editor's own window.
  for (int i = 0; i < insert.spy->NControls(); ++i) insert.spy->GetControl(i)->mDirty = false;
  insert.embedded->Draw2(Rect{1, 1, 2, 2});
  for (int i = 0; i < insert.spy->NControls(); ++i) EXPECT_TRUE(insert.spy->GetControl(i)->IsDirty()) << i;
  EventRecord event{};
  event.where = Point{10, 20};
  EXPECT_EQ(insert.embedded->Click(&event), 0);
  EXPECT_EQ(insert.embedded->Click(nullptr), 0);
}

TEST(RTASEditor, TheEditorRectangleIsLimitedToAShort)
{
  RTASHost host;
  IPlugFactoryImpl<HugeEditorPlug, FourCharCode('q', 'k', 'h', 'u')> factory("Huge", "", "", "", "", "");
  auto process = host.Insert(FourCharCode('q', 'k', 'h', 'u'));
  Rect r{};
  process->GetViewRect(&r);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 100);
}

TEST(RTASEditor, PortsOpenAndCloseTheEditorOncePerOpening)
{
  CGrafPort port{Window(0x51)}, other{Window(0x52)}, noWindow{nullptr};
  const struct
  {
    std::vector<CGrafPort*> ports;
    int attaches, removes, opens;
    bool active;
    void* parent;
  } cases[] = {
    {{&port, nullptr, &port}, 2, 1, 2, true, port.window},
    {{nullptr, nullptr}, 0, 0, 0, false, nullptr},
    {{&port, &other}, 2, 1, 2, true, other.window},
    {{&port, nullptr, nullptr}, 1, 1, 1, false, port.window},
    {{&noWindow}, 0, 0, 0, false, nullptr},
  };
  for (const auto& c : cases)
  {
    Insert insert;
    insert.plug->mProbeLocks = true;
    std::vector<bool> active;
    for (CGrafPort* p : c.ports)
    {
      insert.process->SetEditorPort(p);
      active.push_back(insert.embedded->IsActive());
    }
    EXPECT_EQ(insert.spy->mAttaches, c.attaches);
    EXPECT_EQ(insert.spy->mRemoves, c.removes);
    EXPECT_EQ(insert.plug->mGUIOpens, c.opens);
    if (c.opens > 0)
    {
      EXPECT_TRUE(insert.plug->HooksRanUnderTheMutex()) << "the plug hears of the opening under its mutex";
    }
    EXPECT_EQ(insert.embedded->IsActive(), c.active);
    EXPECT_EQ(insert.spy->mParent, c.parent);
    // The bundle's resource file is current only while the editor opens.
    EXPECT_EQ(insert.process->ResourceSwitches(), c.opens);
    EXPECT_EQ(insert.process->ResourceRestores(), c.opens);
    EXPECT_EQ(insert.process->CurrentResourceFile(), CProcess::kHostResourceFile);
  }
}

TEST(RTASEditor, APortBeforeTheViewExistsOpensNothing)
{
  RTASHost host;
  auto process = host.Create(EditorPlug::ID());
  CGrafPort port{Window(0x51)};
  process->SetEditorPort(&port);
  EXPECT_EQ(static_cast<EditorPlug*>(process->GetPlug())->Spy()->mAttaches, 0);
  EXPECT_EQ(process->GetCustomUI(), nullptr);
}

TEST(RTASEditor, WithoutAnEditorIdleDrawAndCloseDoNothing)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  ASSERT_NE(process->GetCustomUI(), nullptr);
  Rect r{9, 9, 9, 9};
  process->GetViewRect(&r);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(r.right, 0);
  CGrafPort port{Window(0x51)};
  process->SetEditorPort(&port);
  EXPECT_EQ(static_cast<FakeRTASPlug*>(process->GetPlug())->mGUIOpens, 0);
  process->Idle();
  process->GetNoUIView()->Draw1(Rect{0, 0, 10, 10});
  EXPECT_FALSE(process->GetCustomUI()->CloseEditor());
  process->SetEditorPort(nullptr);
}

TEST(RTASEditor, IdleHandsOverHostChangesAndIdlesEveryControlOnce)
{
  Insert insert;
  CGrafPort port{Window(0x51)};
  insert.process->SetEditorPort(&port);
  // A change from another thread only flags the parameter; the host's idle brings it to the control.
  std::thread([&] { insert.process->SetHostControlValue(3, HostValue(0.6)); }).join();
  EXPECT_NE(insert.plug->Control(2)->Value(), insert.plug->GetParam(1)->GetNormalized());
  insert.process->Idle();
  EXPECT_DOUBLE_EQ(insert.plug->Control(2)->Value(), insert.plug->GetParam(1)->GetNormalized());
  EXPECT_EQ(insert.process->IdleCount(), 1);
  EXPECT_EQ(insert.spy->mHostIdles, 1);
  for (int i = 0; i < insert.spy->NControls(); ++i) EXPECT_EQ(insert.plug->Control(i)->mIdle, 1) << i;
}

TEST(RTASEditor, OnceAThreadOpensTheEditorNoValueReachesAControlOffIt)
{
  RTASHost host;
  auto process = host.Insert(EditorPlug::ID()); // built on this thread
  EditorPlug* plug = static_cast<EditorPlug*>(process->GetPlug());
  std::atomic<bool> opened{false}, automated{false};
  std::thread automation([&] {
    while (!opened) std::this_thread::yield();
    for (int step = 0; step <= 300; ++step)
      for (int p = 0; p < 3; ++p) process->SetHostControlValue(p + 2, HostValue(step / 300.0 * (p + 1) / 3.0));
    automated = true;
  });
  std::thread editor([&] {
    for (int i = 0; i < plug->Spy()->NControls(); ++i) plug->Control(i)->mOwner = std::this_thread::get_id();
    // The automation is running before the editor opens: the open hands the values over.
    process->SetHostControlValue(3, HostValue(0.9));
    CGrafPort port{Window(0x51)};
    process->SetEditorPort(&port);
    EXPECT_DOUBLE_EQ(plug->Control(2)->Value(), plug->GetParam(1)->GetNormalized());
    opened = true;
    while (!automated)
    {
      process->Idle();
      process->GetNoUIView()->Draw1(Rect{0, 0, 300, 600});
    }
    // The last values reach the controls at the next idle.
    process->Idle();
    for (int p = 0; p < 3; ++p) EXPECT_DOUBLE_EQ(plug->Control(p + 1)->Value(), plug->GetParam(p)->GetNormalized());
    process->SetEditorPort(nullptr);
  });
  editor.join();
  automation.join();
  for (int i = 0; i < plug->Spy()->NControls(); ++i) EXPECT_EQ(plug->Control(i)->mForeignValues, 0) << i;
}

TEST(RTASEditor, AFailedSecondViewLeavesNoAdapterAndUnlinksTheFirstView)
{
  // The library asks again as it re-initialises the insert, and then deletes the first view for the null answer;
  // a caller asking on its own keeps the first view.
  for (bool reinitialise : {true, false})
  {
    Insert insert;
    CGrafPort port{Window(0x51)};
    insert.process->SetEditorPort(&port);
    insert.process->SetFailChildViews(true);
    if (reinitialise)
    {
      insert.process->Initialize();
      EXPECT_EQ(insert.process->View(), nullptr);
    }
    else
    {
      EXPECT_EQ(insert.process->CreateEditorView(), nullptr);
      EXPECT_EQ(insert.embedded->GetCustomUI(), nullptr);
      // The first view, still its caller's, draws and clicks into nothing.
      insert.embedded->Draw1(Rect{0, 0, 10, 10});
      EventRecord event{};
      EXPECT_EQ(insert.embedded->Click(&event), 0);
    }
    EXPECT_EQ(insert.process->GetCustomUI(), nullptr) << reinitialise;
    EXPECT_EQ(insert.process->GetNoUIView(), nullptr) << reinitialise;
    EXPECT_EQ(insert.spy->mRemoves, 1) << "the open editor was closed first";
    insert.process->Idle();
    insert.process->SetEditorPort(nullptr);
    // A later rectangle query makes a new adapter, which the process's deletion drops.
    Rect r{};
    insert.process->GetViewRect(&r);
    insert.process.reset();
  }
}

namespace
{
// A registry that makes the embedded view once and answers none after.
int sEmbeddedViewsAsked = 0;
CCustomView* OneEmbeddedView()
{
  return sEmbeddedViewsAsked++ == 0 ? IPlugNoUIView::Create() : nullptr;
}
} // namespace

TEST(RTASEditor, ASecondViewWithoutAnEmbeddedViewLeavesTheFirstForgotten)
{
  // Re-initialising, the library deletes the first view as it takes the second; a caller asking on its own keeps
  // the first view. The open editor then closes and the process goes, neither touching the first embedded view.
  for (bool reinitialise : {true, false})
  {
    sEmbeddedViewsAsked = 0;
    Insert insert(&OneEmbeddedView);
    ASSERT_NE(insert.embedded, nullptr);
    CGrafPort port{Window(0x51)};
    insert.process->SetEditorPort(&port);
    std::unique_ptr<CCustomView> second;
    if (reinitialise)
      insert.process->Initialize();
    else
      second.reset(insert.process->CreateEditorView());
    EXPECT_NE(reinitialise ? insert.process->View() : second.get(), nullptr);
    EXPECT_EQ(insert.process->GetNoUIView(), nullptr) << reinitialise;
    if (!reinitialise)
    {
      EXPECT_EQ(insert.embedded->GetCustomUI(), nullptr) << "the first view, still its caller's";
    }
    ASSERT_NE(insert.process->GetCustomUI(), nullptr);
    insert.process->Idle();
    insert.process->SetEditorPort(nullptr);
    EXPECT_EQ(insert.spy->mRemoves, 1);
    insert.process.reset();
  }
}

TEST(RTASEditor, DeletingTheProcessClosesAnOpenEditorOnce)
{
  for (bool open : {true, false})
  {
    Insert insert;
    CGrafPort port{Window(0x51)};
    insert.process->SetEditorPort(&port);
    if (!open) insert.process->SetEditorPort(nullptr);
    int removes = 0;
    insert.spy->mRemovesOut = &removes;
    insert.process.reset();
    EXPECT_EQ(removes, open ? 1 : 0);
  }
}
