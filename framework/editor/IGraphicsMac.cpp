#include "IGraphicsMac.h"

#include "EditorView.h"
#include "IControl.h"
#include "PngLoader.h"
#include "TextRenderer.h"
#include "ViewPopupMenu.h"
#include "IWindowSystem.h"
#include "plug/BundleRegistry.h"
#include "plug/IParam.h"
#include "plug/IPlugBase.h"
#include "plug/IPlugResources.h"
#include "plug/ModuleFolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

window::Rect ToRect(const IRECT& r) { return window::Rect{r.L, r.T, r.R, r.B}; }

// The resource folder of the plug's resources object; "" when there is none.
std::string ResourcesLocation(IPlugBase* pPlug)
{
  if (!pPlug || !pPlug->GetResources()) return std::string();
  std::vector<char> buf((size_t)IPlugResources::kPathSize, '\0');
  pPlug->GetResources()->GetResourcesLocation(buf.data());
  buf.back() = '\0';
  return std::string(buf.data());
}

// An absolute URL: a scheme (a letter, then letters, digits, '+', '-', '.'), a colon, and nothing that a
// shell or an option parser could take for something else: no spaces or control characters.
bool IsAbsoluteURL(const std::string& s)
{
  size_t i = 0;
  if (s.empty() || !std::isalpha((unsigned char)s[0])) return false;
  while (i < s.size() && (std::isalnum((unsigned char)s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  if (i == s.size() || s[i] != ':') return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::string FileURL(const std::string& absolutePath)
{
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolutePath)
  {
    if (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c))
      url += (char)c;
    else
    {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

} // namespace

IGraphicsMac::IGraphicsMac(IPlugBase* pPlug, int width, int height, int refreshFPS)
    : IGraphicsLice(pPlug, width, height, refreshFPS)
{
}

IGraphicsMac::~IGraphicsMac()
{
  // The plug is going: its own part may already be gone, so there is no host left to hear of a gesture.
  WindowWorkLock guard(WindowWork());
  CloseView(false);
  mHostWindow.reset();
}

std::string IGraphicsMac::ViewClassName() const
{
  return "IGraphicsCocoa_OrvannePluginSuite" + mClassSuffix;
}

std::string IGraphicsMac::WindowClassName() const
{
  return "IGraphicsCocoaCustomWindow_OrvannePluginSuite" + mClassSuffix;
}

// ---- Views ----

bool IGraphicsMac::DeferInsidePump(PendingWork::Kind kind, void* pParentWnd, bool removeChild)
{
  ++mWindowRequests;
  if (mPumping == 0) return false;
  if (mPending.kind == PendingWork::kNone) mPending.generation = mViewGeneration;
  // Where the view ends up is decided by the last close, open or attach asked for, so that one is carried out.
  // A child window stays until it is removed, as outside the pump, so a removal asked for is kept whatever
  // follows it.
  mPending.kind = kind;
  mPending.parent = pParentWnd;
  mPending.removeChild = mPending.removeChild || removeChild;
  if (mEditorView) mEditorView->Retire();
  return true;
}

void IGraphicsMac::RunPendingWindowWork()
{
  const PendingWork work = mPending;
  mPending = PendingWork();
  // Asked for against one view, it never closes or replaces another. The scope guard drains on every way out
  // of the pump, so the view cannot have changed since; the check keeps that true should that ever change.
  if (work.kind == PendingWork::kNone || work.generation != mViewGeneration) return;
  try
  {
    // One close, with the child window when that was asked for: a second would close the view the host may
    // open again when it hears the end of a gesture the first one ends. A call the host makes then is newer
    // than this work, and stands.
    const unsigned long asked = mWindowRequests;
    if (work.removeChild || work.kind == PendingWork::kAttach) // an attach removes the child window first
      RemoveChild();
    else
      CloseView(true);
    if (mWindowRequests != asked) return;
    // The host's window may have gone since it asked.
    if (work.kind == PendingWork::kOpen && (!work.parent || window::System().IsViewParent(work.parent)))
      OpenView(work.parent);
    else if (work.kind == PendingWork::kAttach && window::System().IsViewParent(work.parent))
      AttachView(work.parent);
  }
  catch (...)
  {
    // Run on the way out of a pump that may be unwinding already: an open that fails leaves the editor closed.
  }
}

struct IGraphicsMac::PumpScope
{
  explicit PumpScope(IGraphicsMac* pGraphics) : gui(pGraphics) { ++gui->mPumping; }
  // The outermost pump carries out what was asked inside it however it is left, exceptions included.
  ~PumpScope()
  {
    if (--gui->mPumping == 0) gui->RunPendingWindowWork();
  }
  PumpScope(const PumpScope&) = delete;
  PumpScope& operator=(const PumpScope&) = delete;
  IGraphicsMac* gui;
};

void* IGraphicsMac::OpenWindow(void* pParentWnd)
{
  if (pParentWnd && !window::System().IsViewParent(pParentWnd)) return nullptr;
  return OpenCocoaWindow(pParentWnd);
}

void* IGraphicsMac::OpenCocoaWindow(void* pParentWnd)
{
  // The open replaces the view, so like a close it ends the old view's menu before waiting for the pump.
  auto turn = TakeTurnToReplaceView();
  if (DeferInsidePump(PendingWork::kOpen, pParentWnd, false)) return mView.get();
  return OpenView(pParentWnd);
}

void* IGraphicsMac::OpenView(void* pParentWnd)
{
  // A precaution for back ends whose view creation reaches the controls: the view is made without the plug
  // mutex, so the claim comes first, and from here on a host thread setting a parameter only flags it.
  ClaimEditorThread();
  const unsigned long asked = mWindowRequests;
  CloseView(true);
  // The host answered the end of a gesture the close ended with a window call of its own: its last call stands,
  // and this open did not happen (the host heard of that call's own opening, if it opened).
  if (mWindowRequests != asked) return nullptr;
  auto editorView = std::make_unique<EditorView>(this);
  ReplaceView(window::System().CreateView(pParentWnd, Width(), Height(), ViewClassName(), editorView.get()));
  if (!mView) return nullptr;
  mEditorView = std::move(editorView);
  mEditorView->SetView(mView.get());
  mView->StartTimer(FPS());
  // Changes the host made while no view was open reach the controls before the first paint.
  ApplyPendingParameters();
  return mView.get();
}

void IGraphicsMac::CloseWindow()
{
  auto turn = TakeTurnToReplaceView();
  if (DeferInsidePump(PendingWork::kClose, nullptr, false)) return;
  CloseView(true);
}

void IGraphicsMac::CloseView(bool endGestures)
{
  if (!mView) return;
  mView->StopTimer();
  mView->CloseTextField();
  ReplaceView(nullptr);
  mEditorView.reset();
  // Last, with the view gone: the host may answer the end of a gesture by opening the editor again.
  if (endGestures) EndGestures();
}

std::unique_ptr<window::IPlatformView> IGraphicsMac::ReplaceView(std::unique_ptr<window::IPlatformView> view)
{
  std::lock_guard<std::mutex> guard(mViewLock);
  mView.swap(view);
  ++mViewGeneration;
  // A call waiting to close or replace it has dismissed the view it found; this one goes too, so that call
  // never waits for the user's menu on it.
  if (mView && ReplacementWaiting()) mView->DismissMenu();
  return view;
}

void IGraphicsMac::DismissViewMenu()
{
  std::lock_guard<std::mutex> guard(mViewLock);
  if (mView) mView->DismissMenu();
}

bool IGraphicsMac::WindowIsOpen()
{
  return mView != nullptr;
}

void* IGraphicsMac::GetWindow()
{
  return mView.get();
}

void IGraphicsMac::AttachSubWindow(void* pParentWnd)
{
  window::IWindowSystem& system = window::System();
  if (!pParentWnd || !system.IsViewParent(pParentWnd)) return;
  // The attach replaces the view, whether or not the new one can be made: its menu goes before the wait for
  // the pump, as with a close.
  auto turn = TakeTurnToReplaceView();
  if (DeferInsidePump(PendingWork::kAttach, pParentWnd, false)) return;
  AttachView(pParentWnd);
}

void IGraphicsMac::AttachView(void* pParentWnd)
{
  window::IWindowSystem& system = window::System();
  const unsigned long asked = mWindowRequests;
  RemoveChild();
  if (mWindowRequests != asked) return; // the host's own call, made on hearing a gesture end, stands
  int hostW = 0, hostH = 0;
  if (!system.WindowSize(pParentWnd, hostW, hostH)) return;
  // Bottom edges together; centred when the host's window is the wider.
  const int dx = hostW > Width() ? (int)std::floor((hostW - Width()) * 0.5) : 0;
  const window::Rect frame{dx, hostH - Height(), dx + Width(), hostH};
  std::unique_ptr<window::IChildWindow> child = system.CreateChildWindow(pParentWnd, frame, WindowClassName());
  if (!child || !system.IsViewParent(child->ViewParent()) || !OpenView(child->ViewParent())) return;
  mHostWindow = std::move(child);
  mRaiseAt = system.Now() + 0.5;
}

void IGraphicsMac::RemoveSubWindow()
{
  auto turn = TakeTurnToReplaceView();
  if (DeferInsidePump(PendingWork::kClose, nullptr, true)) return;
  RemoveChild();
}

void IGraphicsMac::RemoveChild()
{
  // Taken first: the host may answer the end of a gesture the close ends by attaching the editor again.
  std::unique_ptr<window::IChildWindow> child = std::move(mHostWindow);
  mRaiseAt = -1;
  CloseView(true);
  child.reset();
}

void IGraphicsMac::OnHostIdle()
{
  WindowWorkLock guard(WindowWork());
  // Whichever thread pumps is the editor's from the first event on, so a thread that opened the view and goes
  // on setting parameters only flags them while this one reads and draws the controls.
  ClaimEditorThread();
  if (mHostWindow && mRaiseAt >= 0 && window::System().Now() >= mRaiseAt)
  {
    // Some window managers restack a new child after its parent settles; one more raise puts it on top.
    mRaiseAt = -1;
    mHostWindow->Raise();
  }
  if (!mView) return;
  PumpScope scope(this);
  mView->Pump();
  if (mPumping > 1) return; // a pump further down the stack looks after the held control
  // A held control whose window went with the host's never hears its release; nor does one whose window the
  // host hid (a window manager's close) or re-parented, since the server then drops its grab and sends the
  // release elsewhere, and the window may be shown again before anyone looks. Whether the view is shown and
  // the button still held cost round trips, so they are asked only while a control is held, and only as often
  // as the host idles. The next look waits 50 ms from the end of the last, or four times as long as that look
  // took: on a slow remote display the looks then keep to a fifth of the host's GUI thread. Never more than a
  // second, so one stall (the thread put aside, the display busy) does not put off the next look for long.
  if (mView->IsGone())
  {
    EndGestures();
    return;
  }
  if (mMouseCapture < 0) return;
  window::IWindowSystem& system = window::System();
  const double start = system.Now();
  if (start < mNextShownLook) return;
  const int button = mEditorView->CaptureButton();
  const bool held = mView->IsShown() && (button == 0 || mView->IsButtonHeld(button));
  const double end = system.Now();
  mNextShownLook = end + std::min(1.0, std::max(0.05, 4.0 * (end - start)));
  if (!held) mEditorView->DropCapture();
}

void IGraphicsMac::Resize(int width, int height)
{
  // Frees nothing the pump runs on, so it does not wait for a pump on this thread.
  WindowWorkLock guard(WindowWork());
  IGraphics::Resize(width, height);
  if (GetDrawBitmap()) GetDrawBitmap()->Resize(width, height);
  if (mView) mView->Resize(width, height);
}

// ---- Screen ----

bool IGraphicsMac::DrawScreen(IRECT* pR)
{
  return mView && DrawScreen(mView.get(), pR);
}

bool IGraphicsMac::DrawScreen(void* context, IRECT* pR)
{
  if (!mView || context != mView.get() || mView->IsGone() || !GetDrawBitmap()) return false;
  const IRECT whole(0, 0, Width(), Height());
  mView->Present(*GetDrawBitmap(), ToRect(pR ? *pR : whole));
  if (mPlug) mPlug->OnDrawScreen(pR);
  return true;
}

// ---- Text ----

window::TextRenderer& IGraphicsMac::Text()
{
  if (!mText) mText = std::make_unique<window::TextRenderer>();
  return *mText;
}

bool IGraphicsMac::DrawIText(IText* pTxt, const char* str, IRECT* pR)
{
  if (!pTxt || !str || !pR || !GetDrawBitmap()) return true;
  const window::TextRenderer::Align align = pTxt->mAlign == IText::kAlignNear  ? window::TextRenderer::kLeft
                                            : pTxt->mAlign == IText::kAlignFar ? window::TextRenderer::kRight
                                                                               : window::TextRenderer::kCenter;
  Text().Draw(*GetDrawBitmap(), str, pTxt->mFont, (int)(pTxt->mSize * 0.75), ToPixel(pTxt->mColor), align,
              ToRect(*pR), ToRect(GetDrawRECT()));
  return true;
}

int IGraphicsMac::GetITextStringWidth(IText* pTxt, const char* str)
{
  if (!pTxt || !str) return 0;
  return Text().Width(str, pTxt->mFont, (int)(pTxt->mSize * 0.75));
}

// ---- Prompts ----

void IGraphicsMac::PromptUserInput(IControl* pControl, IParam* pParam)
{
  if (!pControl) return;
  if (pParam && pParam->GetNDisplayTexts() > 0)
  {
    ShowMultiChoicePopup(pControl, pParam);
    return;
  }
  const int length = pControl->mBinding.GetStringValue(0).GetLength();
  if (length >= 1 && length <= 31) ShowTextEntryPopup(pControl);
}

void IGraphicsMac::ShowMultiChoicePopup(IControl* pControl, IParam* pParam)
{
  if (!pControl || !pParam) return;
  std::unique_ptr<PopupMenu> menu(CreatePopupMenu());
  if (!menu) return;
  const int n = pParam->GetNDisplayTexts();
  for (int i = 0; i < n; ++i)
  {
    WDL_String text(pParam->GetDisplayText((double)i));
    menu->AddMenuItem(text, false);
  }
  const int chosen = menu->Show(GetWindow());
  if (chosen >= 1) pControl->SetValueFromUserInput(pParam->GetNormalized((double)(chosen - 1)), 0);
}

void IGraphicsMac::ShowTextEntryPopup(IControl* pControl)
{
  if (!pControl) return;
  const IRECT& r = pControl->mRect;
  const float cx = (r.L + r.R) * 0.5f, cy = (r.T + r.B) * 0.5f;
  const std::string text = std::string(pControl->mBinding.GetStringValue(0).Get()).substr(0, 31);
  if (!mView || !mEditorView) return;
  // 30 pixels wider than the control, centred on it, reaching 10 pixels above and below its centre line.
  const int w = r.R - r.L + 30;
  const int x = (int)cx - w / 2;
  const IRECT field(x, (int)cy - 10, x + w, (int)cy + 10);
  mEditorView->ShowTextField(pControl, field, text);
}

PopupMenu* IGraphicsMac::CreatePopupMenu()
{
  return mView ? new ViewPopupMenu : nullptr;
}

void IGraphicsMac::SetTooltip(IControl* pControl, WDL_String&)
{
  if (mEditorView) mEditorView->AddTooltip(pControl);
}

int IGraphicsMac::ShowMessageBox(const WDL_String& header, const WDL_String& message, const WDL_String& iconFile,
                                 unsigned type)
{
  window::AlertRequest request;
  request.header = header.Get();
  request.message = message.Get();
  request.type = type;
  if (iconFile.GetLength() > 0)
  {
    const std::string location = ResourcesLocation(mPlug);
    request.iconPath = location + "/" + iconFile.Get();
  }
  switch (type)
  {
    case 1: request.alternateTitle = "Cancel"; break;
    case 3:
      request.defaultTitle = "Yes";
      request.alternateTitle = "No";
      request.otherTitle = "Cancel";
      break;
    case 4:
      request.defaultTitle = "Yes";
      request.alternateTitle = "No";
      break;
    default: break;
  }
  const int response = window::System().MessageBox(request);
  switch (response)
  {
    case window::IWindowSystem::kDefaultButton: return 1;
    case window::IWindowSystem::kAlternateButton: return 7;
    case window::IWindowSystem::kOtherButton: return 2;
    case window::IWindowSystem::kNoAnswer:
      std::fprintf(stderr, "%s: %s\n", request.header.c_str(), request.message.c_str());
      return 0;
    default: return 0;
  }
}

bool IGraphicsMac::PromptForFile(WDL_String* pFilename, const WDL_String& title, EFileAction, const char*,
                                 const char*)
{
  if (!pFilename) return false;
  std::string path;
  if (!window::System().FilePanel(false, title.Get(), path) || path.empty()) return false;
  pFilename->Set(path.c_str());
  return true;
}

void IGraphicsMac::SaveFileAs(WDL_String* pFilename, const WDL_String& title, EFileAction action, const char*,
                              const char*)
{
  if (!pFilename || action != kFileSave) return;
  std::string path = pFilename->Get();
  if (window::System().FilePanel(true, title.Get(), path) && !path.empty())
    pFilename->Set(path.c_str());
  else
    pFilename->Set("");
}

bool IGraphicsMac::PromptForColor(IColor*, const char*)
{
  return false;
}

std::string IGraphicsMac::URLArgument(const char* url)
{
  if (!url || !*url) return std::string();
  const std::string text = url;
  if (text.find("http") != std::string::npos) return IsAbsoluteURL(text) ? text : std::string();
  const std::string path = ModuleFolder::Absolute(text);
  return path.empty() ? path : FileURL(path);
}

bool IGraphicsMac::OpenURL(const char* url, const char*, const char*, const char*)
{
  const std::string argument = URLArgument(url);
  if (argument.empty() || argument[0] == '-') return false;
  return window::System().OpenURL(argument);
}

// ---- Paths and the cursor ----

void IGraphicsMac::HostPath(WDL_String* pPath)
{
  std::string dir;
  if (!pPath || !BundleRegistry::ResourcesDir(mBundleID.Get(), dir)) return;
  if (*ModuleFolder::ModuleFile()) pPath->Set(ModuleFolder::ModuleFile());
}

void IGraphicsMac::PluginPath(WDL_String* pPath)
{
  std::string dir;
  if (!pPath || !BundleRegistry::ResourcesDir(mBundleID.Get(), dir)) return;
  const std::string folder = ModuleFolder::Get();
  if (!folder.empty()) pPath->Set((folder == "/" ? folder : folder + "/").c_str());
}

void IGraphicsMac::HideMouseCursor()
{
  if (mCursorHidden) return;
  window::IWindowSystem& system = window::System();
  if (system.HideCursor(mView.get())) mCursorHidden = true;
  int x = 0, y = 0;
  if (system.CursorLocation(x, y)) mHiddenMousePoint = MousePoint(x, y);
}

void IGraphicsMac::ShowMouseCursor()
{
  if (!mCursorHidden) return;
  window::IWindowSystem& system = window::System();
  system.MoveCursor(mHiddenMousePoint.x, mHiddenMousePoint.y);
  if (system.ShowCursor(mView.get())) mCursorHidden = false;
}

// ---- Images ----

std::unique_ptr<raster::Bitmap> IGraphicsMac::OSLoadBitmap(int, const char* name)
{
  const std::string location = ResourcesLocation(mPlug);
  if (location.empty() || !name) return nullptr;
  return raster::LoadPng((location + "/" + name).c_str());
}

std::unique_ptr<raster::Bitmap> IGraphicsMac::OSLoadIcon(int, int, const char* path)
{
  if (!path) return nullptr;
  return raster::LoadPng(path);
}

std::unique_ptr<raster::Bitmap> IGraphicsMac::OSExtractIconFromApplication(int, int, const char*)
{
  // There are no application bundles to take an icon from here.
  return nullptr;
}
