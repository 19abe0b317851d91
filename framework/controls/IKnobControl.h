// Knobs: the dragging they share, and the ways they draw: a line, a turned image, a film strip, a turned mask,
// a film strip over a chosen rectangle; and a film-strip meter that is redrawn at every tick.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/EDirection.h"
#include "editor/IColor.h"
#include "editor/IControl.h"

// Dragging moves entry 0 by 1 / gearing over the rectangle's height (or width), four times finer with the right
// button held. A discrete knob bound to a parameter moves in whole steps of the parameter. Everything runs on
// the editor's thread and never blocks, except pushes to the plug.
class IKnobControl : public IControl
{
public:
  IKnobControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding, EDirection direction = kVertical,
               double gearing = 4.0, bool discrete = false);

  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  // With alt held, entry 0 goes back to its parameter's default.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  bool IsDiscrete() const { return mDiscrete; }

protected:
  // The value a drag moves entry 0 to, unclamped; false while a stepped drag has not yet reached its threshold
  // (or nothing can move).
  bool DraggedValue(int dX, int dY, IMouseMod* pMod, double* pValue);
  // The angle (radians, 0 up, clockwise) between minAngle and maxAngle for entry 0's value.
  double AngleFor(double minAngle, double maxAngle) const;

  EDirection mDirection;
  double mGearing;
  int mAccumY = 0, mAccumX = 0;
  bool mDiscrete;
};

class IKnobLineControl : public IKnobControl
{
public:
  // Angles in radians; an outer radius of 0 reaches half the rectangle's width.
  IKnobLineControl(IPlugBase* pPlug, IRECT rect, int paramIdx, const IColor* pColor, double innerRadius,
                   double outerRadius, double minAngle, double maxAngle, EDirection direction = kVertical,
                   double gearing = 4.0, bool discrete = false);

  bool Draw(IGraphics* pGraphics) override;

  IColor mColor;
  float mMinAngle, mMaxAngle, mInnerRadius, mOuterRadius;
};

// The whole image turned about the rectangle's centre. Always drags continuously.
class IKnobRotaterControl : public IKnobControl
{
public:
  IKnobRotaterControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap, double minAngle,
                      double maxAngle, int yOffsetZeroDeg = 0, EDirection direction = kVertical,
                      double gearing = 4.0, bool discrete = false);

  bool Draw(IGraphics* pGraphics) override;

  IBitmap mBitmap;
  double mMinAngle, mMaxAngle;
  int mYOffset;
};

class IKnobMultiControl : public IKnobControl
{
public:
  IKnobMultiControl(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap,
                    EDirection direction = kVertical, double gearing = 4.0, bool discrete = false);

  bool Draw(IGraphics* pGraphics) override;

  IBitmap mBitmap;
};

// A base image showing through a mask and a top layer that turn with the value. Angles in radians.
class IKnobRotatingMaskControl : public IKnobControl
{
public:
  IKnobRotatingMaskControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBase, IBitmap* pMask,
                           IBitmap* pTop, double minAngle, double maxAngle, EDirection direction = kVertical,
                           double gearing = 4.0, bool discrete = false);

  bool Draw(IGraphics* pGraphics) override;

  IBitmap mBase, mMask, mTop;
  double mMinAngle, mMaxAngle;
};

class IKnobOverlayControl : public IKnobControl
{
public:
  IKnobOverlayControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding, IBitmap* pBitmap,
                      EDirection direction = kVertical, double gearing = 4.0, bool discrete = false);

  bool Draw(IGraphics* pGraphics) override;

  IBitmap mBitmap;
};

// Shows entry 0 as a film-strip frame at every tick; presses and drags do nothing. SetValue and SetPeak only
// store their values.
class IMeterControl : public IKnobControl
{
public:
  IMeterControl(IPlugBase* pPlug, int paramIdx, int x, int y, IBitmap* pBitmap);

  bool Draw(IGraphics* pGraphics) override;
  bool IsDirty() override { return true; }
  void OnMouseDown(int, int, IMouseMod*) override {}
  void OnMouseDrag(int, int, int, int, IMouseMod*) override {}

  // Editor thread; never block.
  virtual void SetValue(double level) { mLevel = level; }
  virtual void SetPeak(double peak) { mPeak = peak; }

  IBitmap mBitmap;
  double mLevel = 0.0, mPeak = 0.0;
};
