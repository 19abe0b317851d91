// The editor every effect makes: the editor core on the raster back end, completed by everything that needs
// the window system. It opens its view in a host's window (or in a child window it hangs on a host's window),
// presents the picture, draws text, prompts for values, makes menus, shows the message box and file panels,
// opens URLs and loads images from the resource folder. The window system is reached only through
// platform/window's seams, so every rule here holds on every back end.
#pragma once

#include "IGraphicsLice.h"
#include "WDL_String.h"

#include <memory>
#include <mutex>
#include <string>

class EditorView;
namespace window {
class IChildWindow;
class IPlatformView;
class TextRenderer;
} // namespace window

class IGraphicsMac : public IGraphicsLice
{
public:
  using IGraphics::OpenWindow;

  // Touches no window system: an editor can be made (and a message box shown) on any thread, with no display.
  IGraphicsMac(IPlugBase* pPlug, int width, int height, int refreshFPS = 0);
  // Closes the view and removes a child window still attached. The thread that deletes the plug.
  ~IGraphicsMac() override;

  // The identifier of the plug-in's own bundle, for HostPath and PluginPath. Thread building the editor.
  void SetBundleID(const char* id) { mBundleID.Set(id ? id : ""); }
  const char* GetBundleID() const { return mBundleID.Get(); }
  // The deliverable's suffix of the view's and child window's class names ("_vst" unless set).
  void SetClassNameSuffix(const char* suffix) { mClassSuffix = suffix ? suffix : ""; }
  std::string ViewClassName() const;
  std::string WindowClassName() const;

  // Views. Any thread (the host's calls), never under the plug mutex: they make and destroy windows and
  // connections, which may take milliseconds. They do no paint. How they take turns with the pump, and wait for
  // one running on their own thread, is the rule at the top of IGraphics.h. Closing the view ends any gesture a
  // held control began; its window going or being hidden, or the button that began the gesture found up, ends
  // it at the pump's next look, so only while the host goes on idling.
  // A non-null parent must be a window the window system knows, else null and nothing changes. Inside the pump
  // an accepted open answers the view still open; the new one follows when the pump returns.
  void* OpenWindow(void* pParentWnd) override;
  // Closes any open view, then opens one in the parent (null: a view with no parent). The view's first pump
  // paints it whole. Answers the view, or null when the window system could not make one, or when the host
  // answered the end of a gesture the close ended with a window call of its own, which then stands.
  void* OpenCocoaWindow(void* pParentWnd);
  void CloseWindow() override;
  bool WindowIsOpen() override;
  void* GetWindow() override;
  // Hangs a borderless child window on the host's window (an X window id as a pointer), bottom-aligned and
  // centred when the host is wider, and opens the view in it. A null or unknown window does nothing; otherwise
  // the open view and child window go first, even if the new ones then cannot be made.
  void AttachSubWindow(void* pParentWnd) override;
  // Closes the view and the child window. Harmless when nothing is attached.
  void RemoveSubWindow() override;
  // One pump of the view: claims the editor thread, then events, the tick when due, the paint; while a control
  // is held, whether the view is still shown and the button that began the capture still held. Plug mutex not
  // held; blocks while a prompt the pump opened waits for the user.
  void OnHostIdle() override;
  // The plug's own call, on the editor's thread; it takes the editor's lock but does not wait for a pump on its
  // own thread, so a control held then gets its release at once.
  void Resize(int width, int height) override;
  void DismissViewMenu() override;

  // The picture to the view. DrawScreen(IRECT*) presents to the open view; false with none, or a gone one.
  bool DrawScreen(IRECT* pR) override;
  bool DrawScreen(void* context, IRECT* pR) override;

  // Text into the picture, clipped to the text's rectangle and the drawing rectangle; nothing before PrepDraw.
  // The font size in pixels is mSize * 0.75, truncated; style and orientation are not used.
  bool DrawIText(IText* pTxt, const char* str, IRECT* pR) override;
  int GetITextStringWidth(IText* pTxt, const char* str) override;

  // Prompts. Editor thread; they block until the user answers.
  void PromptUserInput(IControl* pControl, IParam* pParam) override;
  void ShowMultiChoicePopup(IControl* pControl, IParam* pParam);
  void ShowTextEntryPopup(IControl* pControl);
  // A new menu owned by the caller, or null while no view is open.
  PopupMenu* CreatePopupMenu() override;
  void SetTooltip(IControl* pControl, WDL_String& text) override;
  // Any thread, before AttachGraphics too; never touches the picture or the view. Answers 1 for the default
  // button ("Yes" included), 7 for the alternate, 2 for the other, 0 otherwise; 0 at once, with one line on
  // standard error, when nobody can be asked.
  int ShowMessageBox(const WDL_String& header, const WDL_String& message, const WDL_String& iconFile,
                     unsigned type) override;
  bool PromptForFile(WDL_String* pFilename, const WDL_String& title, EFileAction action, const char* dir,
                     const char* extensions) override;
  void SaveFileAs(WDL_String* pFilename, const WDL_String& title, EFileAction action, const char* dir,
                  const char* extensions) override;
  bool PromptForColor(IColor* pColor, const char* prompt) override;
  // Text holding "http" is a URL, anything else a file path. False when nothing opened, so a caller can try
  // another address.
  bool OpenURL(const char* url, const char* errMsgOnFailure, const char* errMsgOnFailureTitle,
               const char* msgWindowTitle) override;
  void HostPath(WDL_String* pPath) override;
  void PluginPath(WDL_String* pPath) override;
  void HideMouseCursor() override;
  void ShowMouseCursor() override;

  std::unique_ptr<raster::Bitmap> OSLoadBitmap(int ID, const char* name) override;
  std::unique_ptr<raster::Bitmap> OSLoadIcon(int ID, int size, const char* path) override;
  std::unique_ptr<raster::Bitmap> OSExtractIconFromApplication(int ID, int size, const char* path) override;

  // The view's core (null while closed), for tests and the text field.
  EditorView* GetEditorView() { return mEditorView.get(); }

  // The argument the desktop's opener gets for `url` ("" when it must not be opened), by the rule above.
  static std::string URLArgument(const char* url);

private:
  using WindowWorkLock = std::lock_guard<std::recursive_mutex>;
  // Window work asked for from inside the pump, on the pump's thread: the last close, open or attach asked for,
  // and whether the child window goes first. Carried out when the outermost pump is left.
  struct PendingWork
  {
    enum Kind { kNone, kClose, kOpen, kAttach } kind = kNone;
    void* parent = nullptr;       // of an open or attach
    bool removeChild = false;     // RemoveSubWindow was asked for
    unsigned long generation = 0; // of the view open when it was asked for: a second line of defence
  };
  struct PumpScope;
  window::TextRenderer& Text();
  // Counts the host's window call; whether it must wait for the pump running on this thread; if so, records it,
  // and the pump hands nothing more on to the controls. The caller has taken its turn (TakeTurnToReplaceView),
  // which ended the view's menu.
  bool DeferInsidePump(PendingWork::Kind kind, void* pParentWnd, bool removeChild);
  // Carries out the work recorded (the scope guard drains it on every way out of the pump, so the view it was
  // asked against is still the open one). Never throws.
  void RunPendingWindowWork();
  // The work of an open, an attach and a removal. The close each begins with may end a held gesture, and the
  // host may answer that with a window call of its own: then the host's last call stands, and the rest of this
  // work is not done.
  void* OpenView(void* pParentWnd);
  void AttachView(void* pParentWnd);
  void RemoveChild();
  // Closes the view; with endGestures the host hears the end of a gesture still open.
  void CloseView(bool endGestures);
  // Puts a new view in place of the old, which it answers (to be destroyed after mViewLock is left).
  std::unique_ptr<window::IPlatformView> ReplaceView(std::unique_ptr<window::IPlatformView> view);

  int mPumping = 0;     // pumps running on the stack of the thread holding the lock
  PendingWork mPending;
  unsigned long mViewGeneration = 0; // counts the view's replacements
  unsigned long mWindowRequests = 0; // counts the host's opens, closes, attaches and removals
  double mNextShownLook = 0; // when a held control's view may next be asked if it is shown and its button held
  std::unique_ptr<EditorView> mEditorView;
  std::unique_ptr<window::IPlatformView> mView;
  // The view lock: guards mView's changes against a dismissal of its menu from another thread; a leaf, held
  // across nothing else.
  std::mutex mViewLock;
  std::unique_ptr<window::IChildWindow> mHostWindow;
  std::unique_ptr<window::TextRenderer> mText;
  WDL_String mBundleID;
  std::string mClassSuffix = "_vst";
  double mRaiseAt = -1; // when the child window is raised once more
};
