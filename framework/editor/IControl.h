// The base of every editor control: where it draws and takes the mouse, the parameters it is bound to, how it
// exchanges values with the plug, and the gestures it reports to the host.
#pragma once

#include "IChannelBlend.h"
#include "IMouseMod.h"
#include "IRECT.h"
#include "ParamBinding.h"
#include "WDL_String.h"

class IGraphics;
class IPlugBase;

// Every operation runs on the editor's thread (the rule at the top of IGraphics.h), but EndHeldGesture, which a
// close on another thread may call: changes from host threads reach controls only after the editor has handed
// them over (IGraphics::SetParameterFromPlug). Nothing here blocks except a push to the plug, which takes the
// plug mutex.
class IControl
{
public:
  IControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding, IChannelBlend blend = IChannelBlend());
  // Bound to one parameter; -1 binds none.
  IControl(IPlugBase* pPlug, IRECT rect, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;
  virtual ~IControl();

  // The host hears of a gesture on entry 0's parameter before the control's own handler can push a value, and
  // of its end only when it heard of its start.
  virtual void HandleMouseDown(int x, int y, IMouseMod* pMod);
  virtual void HandleMouseUp(int x, int y);
  virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod);
  // Every entry with a parameter goes back to its default, inside one gesture on entry 0's parameter.
  virtual void OnMouseDblClick(int x, int y, IMouseMod* pMod);
  // Entry 0 steps by d * 0.01 (0.001 with control or shift), unclamped; the push clamps.
  virtual void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  virtual void OnKeyDown(int x, int y, int key);
  virtual void OnMouseOver(int x, int y, IMouseMod* pMod);
  virtual void OnMouseOut();
  virtual bool Draw(IGraphics* pGraphics) = 0;
  // The plug's value for an entry: stored and drawn, never pushed back.
  virtual void SetValueFromPlug(double value, int entry);
  virtual void SetValueFromPlug(const WDL_String& text, int entry);
  virtual void SetTooltipFromPlug(WDL_String& text, int entry);
  // A value the user typed or chose; pushed unless within 1e-13 of the current one.
  virtual void SetValueFromUserInput(double value, int entry);
  virtual void SetValueFromUserInput(const WDL_String& text, int entry);
  virtual void Hide(bool hide);
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y);
  // Marks the control for drawing; with pushToPlug every entry also goes to the plug.
  virtual void SetDirty(bool pushToPlug);
  // After the editor drew the control: clean, unless one more pass was asked for.
  virtual void SetClean();
  virtual bool IsDirty();
  virtual void OnGUIIdle();
  virtual void OnMouseDown(int x, int y, IMouseMod* pMod);
  virtual void OnMouseUp(int x, int y);

  // Sends the entry's value, clamped, to the plug: not for a read-only entry or one that names no parameter.
  void PushParameterToPlugin(int entry);
  // Asks the editor for a menu or text field for entry 0's parameter, unless prompting is disabled.
  void PromptUserInput();

  const IRECT& GetRECT() const { return mRect; }
  const IRECT& GetTargetRECT() const { return mTargetArea; }
  bool IsHidden() const { return mHidden; }
  bool IsGrayed() const { return mGrayedOut; }
  bool IsGestureOpen() const { return mGestureOpen; }
  // Ends an open gesture with no release: the editor lost its view under the held control. The value stays.
  void EndHeldGesture() { EndGesture(); }

  IPlugBase* mPlug;
  IRECT mRect;
  IRECT mTargetArea; // all zero takes no mouse
  ParamBinding mBinding;
  WDL_String mTooltip;
  bool mDirty = true;
  bool mHidden = false;
  bool mGrayedOut = false;
  bool mRedrawRequested = false;
  bool mPromptDisabled = false;
  bool mDoubleClickAsPress = false;
  IChannelBlend mBlend;

private:
  // Begins a host gesture on entry 0's parameter unless one is open or there is no parameter; answers whether
  // this call began one.
  bool BeginGesture();
  void EndGesture();
  // After a new value or text: drawn in two successive passes; with pushToPlug every entry goes to the plug.
  void ValueChanged(bool pushToPlug);

  bool mGestureOpen = false;
  int mGestureParamIdx = -1; // the parameter the open gesture began on, so that its end names the same one
};
