// An editor without a picture or a window, for tests: every drawing and window operation is a stub that
// answers success (or nothing), the frame blits and screen copies are recorded, and images are fakes of a
// chosen size. Header-only.
#pragma once

#include "editor/IGraphics.h"
#include "NoWindowLayer.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

// Window handling is left to NoWindowLayer; the overrides here cover drawing, images and the value
// prompt, and none of them touches pixels.
class HeadlessGraphics : public NoWindowLayer<IGraphics>
{
public:
  using IGraphics::DrawBitmap;

  // One DrawBitmap call, kept in mBlits in call order.
  struct Blit
  {
    IBitmap bitmap;
    IRECT dest;
    int srcX, srcY;
    // The caller's pointer as passed, not a copy of the blend.
    const IChannelBlend* blend;
  };

  HeadlessGraphics(IPlugBase* pPlug, int width, int height, int fps = 0) : NoWindowLayer<IGraphics>(pPlug, width, height, fps) {}

  std::vector<Blit> mBlits;
  std::vector<IRECT> mScreenCopies;
  int mPrompts = 0;
  // Loaded images are (fake handle, mImageW x mImageH); with mFailLoads every load throws as the store does.
  int mImageW = 40, mImageH = 30;
  bool mFailLoads = false;

  void PrepDraw() override {}
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend) override
  {
    // Copies the bitmap and rectangle, so later changes by the caller leave the record alone; both
    // pointers must be non-null.
    mBlits.push_back({*pBitmap, *pDest, srcX, srcY, pBlend});
    return true;
  }
  bool DrawRotatedBitmap(IBitmap*, int, int, double, int, const IChannelBlend*) override { return true; }
  bool DrawRotatedMask(IBitmap*, IBitmap*, IBitmap*, int, int, double, const IChannelBlend*) override { return true; }
  bool DrawPoint(const IColor*, float, float, const IChannelBlend*, bool) override { return true; }
  bool ForcePixel(const IColor*, int, int) override { return true; }
  bool DrawLine(const IColor*, float, float, float, float, const IChannelBlend*, bool) override { return true; }
  bool DrawBitmapLine(IBitmap*, const IColor*, float, float, float, float, const IChannelBlend*, bool) override
  {
    return true;
  }
  void HueRotateBitmap(IBitmap*, float, float, float) override {}
  bool DrawArc(const IColor*, float, float, float, float, float, const IChannelBlend*, bool) override { return true; }
  bool DrawCircle(const IColor*, float, float, float, const IChannelBlend*, bool) override { return true; }
  bool FillIRect(const IColor*, IRECT*, const IChannelBlend*) override { return true; }
  // Reads give a default colour whatever was drawn.
  IColor GetPoint(int, int) override { return IColor(); }
  void* GetData() override { return nullptr; }
  bool DrawVerticalLine(const IColor*, int, int, int) override { return true; }
  bool DrawHorizontalLine(const IColor*, int, int, int) override { return true; }
  bool DrawQuadraticBezier(const IColor*, float, float, float, float, float, float, const IChannelBlend*,
                           bool) override
  {
    return true;
  }
  bool DrawCubicBezier(const IColor*, float, float, float, float, float, float, float, float, const IChannelBlend*,
                       bool) override
  {
    return true;
  }

  bool DrawScreen(IRECT* pR) override
  {
    mScreenCopies.push_back(*pR);
    return true;
  }
  // The window is ignored: both forms record into mScreenCopies.
  bool DrawScreen(void*, IRECT* pR) override { return DrawScreen(pR); }
  IBitmap LoadIBitmap(int ID, const char*, int nStates, IBitmap::EStackDirection stacking, bool) override
  {
    // Throws before any fake image is made.
    if (mFailLoads) throw std::runtime_error("There was an error loading a resource, please re-install this software");
    // The handle is ID | 1, non-zero for every ID, and the size ignores the file: ID 4 and ID 5
    // both give handle 5, each mImageW x mImageH with nStates and stacking as asked.
    return IBitmap(reinterpret_cast<raster::Bitmap*>((intptr_t)(ID | 1)), mImageW, mImageH, nStates, stacking);
  }
  IBitmap LoadIcon(int, const char*, int) override { return IBitmap(); }
  IBitmap ExtractIconFromApplication(int, const char*, int) override { return IBitmap(); }
  // Scaling and cropping answer the input unchanged, and the size asked for is ignored.
  IBitmap ScaleBitmap(IBitmap* pBitmap, int, int) override { return *pBitmap; }
  IBitmap CropBitmap(IBitmap* pBitmap, IRECT*) override { return *pBitmap; }
  // No reference counting: the fake handles own nothing.
  void RetainBitmap(IBitmap*) override {}
  void ReleaseBitmap(IBitmap*) override {}

  // Only counts; no editor opens and the parameter keeps its value.
  void PromptUserInput(IControl*, IParam*) override { ++mPrompts; }
};
