// A level meter drawn from a film strip: a level the audio thread keeps up to date, shown in dB over a range,
// upright or inverted (gain reduction), and a second strip showing entry 0's value for meters bound twice.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IBitmapControl.h"

#include <atomic>

class VUMeter : public IBitmapControl
{
public:
  VUMeter(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pMeter, IBitmap* pSecond,
          bool invert, double rangeDb);

  // The linear level to show (1.0 is 0 dB), written by the audio thread and read here without a lock. The meter
  // draws nothing until one is attached. Thread building the editor.
  virtual void AttachInput(const std::atomic<float>* pInput) { mInput = pInput; }

  // Redrawn at every tick. Editor thread; never blocks.
  bool IsDirty() override { return true; }
  bool Draw(IGraphics* pGraphics) override;

  // The meter strip's frame for a level: full scale shows frame N - 1, silence frame 1 (inverted: N - 1), a
  // level that is not a number frame 1.
  int FrameForLevel(float level) const;
  // The second strip's frame for entry 0's value; 0 (nothing drawn) for a one-frame strip.
  int SecondFrame() const;

  double GetRangeDb() const { return mRangeDb; }
  bool IsInverted() const { return mInvert; }

private:
  const std::atomic<float>* mInput = nullptr;
  double mRangeDb;
  bool mInvert;
  IBitmap mSecondBitmap;
};
