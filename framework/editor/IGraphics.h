// The plug-in's editor: its controls, their sync with the plug's parameters, mouse and key routing, dirty
// tracking and the drawing entry points. The raster back end and the window layer derive from it; the plug owns
// its editor once it is attached and deletes it with itself.
//
// The editor's threading rule, which every other header points to.
// - Which thread is the editor's: the last to claim it, be it a pump (OnHostIdle), an open, a tick's hand-over
//   (ApplyPendingParameters), or the RTAS adapter's open, idle and draw, which hand over pending changes; before
//   any claim, the thread that built it. The controls, the view and its events are touched there alone, but for a
//   close from another thread (and the close an attach begins with), which, under the editor's lock, stops and
//   destroys the view and its EditorView, and touches the controls only to end held gestures (EndGestures).
// - The locks: the editor's lock (WindowWork, recursive) is taken by every open, close, attach, remove, resize and
//   pump, and by a binding's editor idle and draw, so those take turns whatever thread calls them; the plug mutex
//   may be taken inside it, never the other way round (so no plug hook run under the plug mutex makes a window
//   call), and the audio thread never takes it. The view lock (IGraphicsMac) is a leaf that guards only the
//   view's replacement against a menu's dismissal, held across nothing else.
// - What any thread may call: SetParameterFromPlug and SetParameterFromGUI (off the editor's thread they only flag
//   the parameter, and take no lock of the editor's), DismissViewMenu (which waits at most for the view lock),
//   ShowMessageBox, and the host's window calls: open, close, attach, remove and idle. A close, open, attach or
//   remove (the RTAS adapter's open and close too) first ends, with no pick, the menu of the view open when it is
//   called and of any view opened while it waits for its turn (TakeTurnToReplaceView), so it waits for the pump
//   but not for the user's menu; a message box or panel the pump shows still holds it until answered, and an idle
//   from a second thread waits for the user as the pump does.
// - What the host hears, and under which lock: the editor's own calls (gestures, automation), on the editor's
//   thread or a closing one, under the editor's lock and never under the plug mutex. A host answering them may
//   wait for another thread's audio or parameter calls, but not for its editor calls, which wait for that lock.
//   A window call it makes on hearing the end of a gesture that a close, open, attach or remove ended (outside
//   the pump) is carried out at once and stands: the call whose close ended the gesture does nothing more,
//   except that a remove or an attach then destroys the old child window it took out before its close.
// - Window work asked for inside the pump: a close, open, attach or remove the host asks for from inside the pump,
//   on the pump's thread, waits until the outermost pump is left, however it is left; from then on the pump hands
//   nothing more to the controls.
#pragma once

#include "IBitmap.h"
#include "IChannelBlend.h"
#include "IColor.h"
#include "IMouseMod.h"
#include "IRECT.h"
#include "IText.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IControl;
class IParam;
class IPlugBase;
class PopupMenu;

// Threads: the rule at the top of this file.
class IGraphics
{
public:
  enum EFileAction
  {
    kFileOpen = 0,
    kFileSave = 1
  };

  // refreshFPS <= 0 means 24 redraw polls a second.
  IGraphics(IPlugBase* pPlug, int width, int height, int refreshFPS = 0);
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Destroys the controls from the last to the first. The thread that deletes the plug.
  virtual ~IGraphics();

  // Drawing, raster back end. Editor thread; they do not block. The picture exists only after PrepDraw, which
  // the plug calls once when it takes the editor (host thread, may allocate).
  virtual void PrepDraw() = 0;
  virtual bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend) = 0;
  virtual bool DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle, int yOffsetZeroDeg,
                                 const IChannelBlend* pBlend) = 0;
  // angle in degrees.
  virtual bool DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y, double angle,
                               const IChannelBlend* pBlend) = 0;
  virtual bool DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend, bool antiAlias) = 0;
  virtual bool ForcePixel(const IColor* pColor, int x, int y) = 0;
  virtual bool DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2, const IChannelBlend* pBlend,
                        bool antiAlias) = 0;
  virtual bool DrawBitmapLine(IBitmap* pBitmap, const IColor* pColor, float x1, float y1, float x2, float y2,
                              const IChannelBlend* pBlend, bool antiAlias) = 0;
  virtual void HueRotateBitmap(IBitmap* pBitmap, float hue, float saturation, float value) = 0;
  // Angles in radians.
  virtual bool DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle, float maxAngle,
                       const IChannelBlend* pBlend, bool antiAlias) = 0;
  virtual bool DrawCircle(const IColor* pColor, float cx, float cy, float r, const IChannelBlend* pBlend,
                          bool antiAlias) = 0;
  virtual bool FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend) = 0;
  virtual IColor GetPoint(int x, int y) = 0;
  virtual void* GetData() = 0;
  virtual bool DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi) = 0;
  virtual bool DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi) = 0;
  virtual bool DrawQuadraticBezier(const IColor* pColor, float x0, float y0, float xc, float yc, float x1, float y1,
                                   const IChannelBlend* pBlend, bool antiAlias) = 0;
  virtual bool DrawCubicBezier(const IColor* pColor, float x0, float y0, float xc1, float yc1, float xc2, float yc2,
                               float x1, float y1, const IChannelBlend* pBlend, bool antiAlias) = 0;

  // Text and the screen copy, window layer. Editor thread; they do not block.
  virtual bool DrawScreen(IRECT* pR) = 0;
  virtual bool DrawScreen(void* context, IRECT* pR) = 0;
  virtual bool DrawIText(IText* pTxt, const char* str, IRECT* pR) = 0;
  virtual int GetITextStringWidth(IText* pTxt, const char* str) = 0;

  // Images, raster back end. Editor thread or the thread building the editor; they may allocate and block on
  // the process-wide image stores. LoadIBitmap throws std::runtime_error when the image cannot be loaded.
  virtual IBitmap LoadIBitmap(int ID, const char* name, int nStates = 1,
                              IBitmap::EStackDirection stacking = IBitmap::kStackVertical, bool useCache = true) = 0;
  virtual IBitmap LoadIcon(int ID, const char* path, int size) = 0;
  virtual IBitmap ExtractIconFromApplication(int ID, const char* path, int size) = 0;
  virtual IBitmap ScaleBitmap(IBitmap* pBitmap, int width, int height) = 0;
  virtual IBitmap CropBitmap(IBitmap* pBitmap, IRECT* pR) = 0;
  virtual void RetainBitmap(IBitmap* pBitmap) = 0;
  virtual void ReleaseBitmap(IBitmap* pBitmap) = 0;

  // Window layer. Editor thread; prompts and dialogs block until the user answers.
  virtual void PromptUserInput(IControl* pControl, IParam* pParam) = 0;
  virtual void SetTooltip(IControl* pControl, WDL_String& text) = 0;
  virtual void HostPath(WDL_String* pPath) = 0;
  virtual void PluginPath(WDL_String* pPath) = 0;
  virtual bool PromptForFile(WDL_String* pFilename, const WDL_String& title, EFileAction action,
                             const char* dir, const char* extensions) = 0;
  virtual void SaveFileAs(WDL_String* pFilename, const WDL_String& title, EFileAction action, const char* dir,
                          const char* extensions) = 0;
  virtual bool PromptForColor(IColor* pColor, const char* prompt) = 0;
  virtual bool OpenURL(const char* url, const char* errMsgOnFailure, const char* errMsgOnFailureTitle,
                       const char* msgWindowTitle) = 0;
  virtual void* OpenWindow(void* pParentWnd) = 0;
  virtual void CloseWindow() = 0;
  virtual void* GetWindow() = 0;
  virtual void HideMouseCursor() = 0;
  virtual void ShowMouseCursor() = 0;
  virtual PopupMenu* CreatePopupMenu() = 0;
  virtual int ShowMessageBox(const WDL_String& header, const WDL_String& message, const WDL_String& iconFile,
                             unsigned type) = 0;

  // Window stubs the window layer replaces. Editor thread.
  virtual void Resize(int width, int height);
  virtual bool WindowIsOpen();
  virtual void* OpenWindow(void* pWindow, void* pControl);
  virtual void AttachSubWindow(void* pParentWnd);
  virtual void RemoveSubWindow();
  // One pump of the open view: its queued events, its tick when due, then its paint. The host's idle calls it
  // after releasing the plug mutex, so a prompt left open here never stalls the audio. Editor thread; blocks
  // while a prompt the pump opened waits for the user.
  virtual void OnHostIdle() {}
  // Ends, with no pick, a menu the pump holds open, so that a close on another thread waits for the pump but
  // not for the user. Any thread; waits at most for the view lock.
  virtual void DismissViewMenu() {}

  // The external-parameter queue. Editor thread.
  virtual void CreateExternalParameterEventHandler();
  virtual void RemoveExternalParameterEventHandler();
  virtual void UpdateParameterFromExternal(int paramIdx, double normalizedValue);
  virtual void UpdateExternalParameterEvents();

  // Loads the image and puts a bitmap control showing its first frame at index 0, below every control. With
  // overrideWheel every wheel event goes to it. Throws (changing nothing) when the image cannot be loaded.
  // Thread building the editor.
  virtual void AttachBackground(int ID, const char* name, int paramIdx = -1, int nStates = 1,
                                bool overrideWheel = false);

  // Takes ownership; answers the control's index (it is drawn above, and hit before, every earlier one).
  int AttachControl(IControl* pControl);
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  int NControls() const { return mControls.GetSize(); }

  // Draws frame `state` (1-based; 0 draws nothing) of a film strip into the destination. A subclass that
  // overrides the blit above brings this overload back into view with `using IGraphics::DrawBitmap;`.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int state = 1, const IChannelBlend* pBlend = nullptr);

  // Mouse and keys from the view. A press captures the control under the point; the release, and only it,
  // goes to that control, wherever the pointer is then.
  int GetMouseControlIdx(int x, int y);
  void OnMouseDown(int x, int y, IMouseMod* pMod);
  void OnMouseUp(int x, int y);
  void OnMouseDrag(int x, int y, IMouseMod* pMod);
  // True when the double click was taken as a press.
  bool OnMouseDblClick(int x, int y, IMouseMod* pMod);
  bool OnMouseOver(int x, int y, IMouseMod* pMod);
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  bool OnKeyDown(char key, IMouseMod* pMod);
  // Forgets the capture without telling the control.
  void ReleaseMouseCapture();
  // The view went (closed, its window destroyed or hidden) under a control still held, or the held button's
  // release went elsewhere: the capture goes without a release, and every open gesture ends, so the host hears
  // one end for each start; no value changes. The editor's thread or a closing one, under the editor's lock and
  // never under the plug mutex.
  void EndGestures();

  // One timer tick: hands over pending parameter changes, then grows *pR by every dirty control's rectangle.
  // After 21 consecutive clean ticks the controls get OnGUIIdle.
  bool IsDirty(IRECT* pR);
  // Draws the controls that touch *pR, then copies the picture to the screen (context null: the current one).
  // A control drawn only in part stays dirty, so the next tick draws it whole. A call made while a pass is
  // running (from a modal loop inside a control's Draw) draws nothing, cleans nothing and answers false.
  bool Draw(IRECT* pR, void* context = nullptr);
  void SetAllControlsDirty();
  void OnGUIIdle();

  // Every control entry bound to the parameter takes the value, without pushing it back. With normalized
  // clear the value is real. Any thread, plug mutex held or not; never blocks. Off the editor's thread the
  // value is not used: the editor's thread reads the parameter's value when it hands the change over.
  void SetParameterFromPlug(int paramIdx, double value, bool normalized);
  // Every control bound to the parameter takes the normalised value a control pushed. Any thread, as above.
  void SetParameterFromGUI(int paramIdx, double normalizedValue);
  // Makes the calling thread the editor's; from then on other threads only flag their changes. Takes the plug
  // mutex for a moment when the thread changes, never blocks otherwise.
  void ClaimEditorThread();
  // Claims the calling thread as the editor's and brings every control bound to a flagged parameter up to the
  // parameter's current value, read under the plug mutex. Run at each tick and when a view opens.
  void ApplyPendingParameters();

  // The editor's lock (the rule at the top of this file). Recursive, for what the pump's own thread asks from
  // inside it.
  std::recursive_mutex& WindowWork() { return mWindowWork; }
  // The editor's lock for a call that closes or replaces the view: the menu of the view open now, and of any
  // view born while the call waits (ReplacementWaiting), ends with no pick first. Any thread; waits for the pump.
  std::unique_lock<std::recursive_mutex> TakeTurnToReplaceView();
  // Whether such a call is waiting for the editor's lock. Any thread; never blocks.
  bool ReplacementWaiting() const { return mReplacementsWaiting.load() > 0; }

  IPlugBase* GetPlug() const { return mPlug; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  const IRECT& GetDrawRECT() const { return mDrawRECT; }
  void HandleMouseOver(bool canHandle) { mHandleMouseOver = canHandle; }

protected:
  bool OnEditorThread() const { return std::this_thread::get_id() == mEditorThread.load(); }

  WDL_PtrList<IControl> mControls;
  IPlugBase* mPlug;
  IRECT mDrawRECT;
  bool mCursorHidden = false;
  bool mEnableMouseWheelOverride = false;
  int mMouseWheelControlIdx = 0;
  MousePoint mHiddenMousePoint{-1, -1};
  int mWidth, mHeight;
  int mFPS;
  int mIdleTicks = 0;
  int mMouseCapture = -1;
  int mMouseOver = -1;
  int mMouseX = 0, mMouseY = 0;
  bool mHandleMouseOver = false;
  std::vector<int> mExternalParamQueue;

private:
  // Calls every matching control entry's SetValueFromPlug. Editor thread.
  void NotifyControls(int paramIdx, double normalizedValue);
  // Off the editor's thread: flags the parameter for the next hand-over.
  void FlagParameter(int paramIdx);
  // A press still captured gets its release before the capture goes, so every press ends in one release.
  void EndMouseCapture();
  // Whether any pixel of the rectangle lies inside the editor.
  bool HasVisibleArea(const IRECT& control) const;
  // Whether r holds every pixel of the control's rectangle that lies inside the editor.
  bool CoversVisiblePart(const IRECT& r, const IRECT& control) const;

  bool mCapturePressed = false; // the captured control received HandleMouseDown
  std::atomic<std::thread::id> mEditorThread;
  const int mNPendingParams;
  std::unique_ptr<std::atomic<bool>[]> mPendingParams;
  std::atomic<bool> mAnyPending{false};
  std::vector<int> mHandOverIdx;      // scratch for the hand-over, sized once
  std::vector<double> mHandOverValue; // as above
  std::vector<int> mDrawList;         // scratch for Draw, grown only when controls are attached
  bool mInDraw = false;               // a Draw pass is running
  std::recursive_mutex mWindowWork;
  std::atomic<int> mReplacementsWaiting{0};
};
