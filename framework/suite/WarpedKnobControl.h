// A film-strip knob that moves along a law of its own: its position is normalised in the warp law while the
// bound parameter keeps its own law (a linear frequency turned logarithmically, say).
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "controls/IKnobControl.h"
#include "plug/IParam.h"

class WarpedKnobControl : public IKnobMultiControl
{
public:
  // The warp has the bound parameter's range and the given law; laws 2 to 4 fall back to linear over a range
  // that reaches 0 or below. Without a bound parameter the knob moves its own copy as IKnobMultiControl does.
  WarpedKnobControl(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap, EParamLaw law,
                    EDirection direction = kVertical, double gearing = 4.0, bool discrete = false);

  // Editor thread; none blocks except the pushes to the plug.
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  // One step of 0.01 (0.001 with control or shift) in the warp law.
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) override;
  bool Draw(IGraphics* pGraphics) override;
  // Entry 0 keeps the warp position of the parameter's value; other entries take the value as given.
  void SetValueFromPlug(double value, int entry) override;

  // Moves the knob to warp position w: entry 0 takes the parameter's normalised value for it (not pushed). A
  // value that is not finite is ignored.
  void SetValue(double w);
  // The warp position of the parameter's current value.
  double WarpPosition() const;

private:
  const IParam* BoundParam() const;

  IParam mWarpParam;
  bool mWarped = false;
};
