// The editor's raster back end: owns the off-screen picture, draws every IGraphics operation into it through
// the raster layer (translating colours and blends on the way), and loads images through the process-wide
// image store. The window layer derives from it and supplies the decoders, the text and the screen copy.
#pragma once

#include "IGraphics.h"
#include "RasterBitmap.h"

#include <memory>

class IGraphicsLice : public IGraphics
{
public:
  // A blend as the raster layer takes it.
  struct RasterBlend
  {
    float weight;
    int mode;
  };

  using IGraphics::DrawBitmap;

  IGraphicsLice(IPlugBase* pPlug, int width, int height, int refreshFPS = 0);
  // Destroys the picture, then the work bitmap; images stay in the store. The thread that deletes the plug.
  ~IGraphicsLice() override;

  // Pixel layout of the raster layer: alpha in the lowest byte, then red, green, blue; channels modulo 256.
  static raster::Pixel ToPixel(const IColor& color);
  static IColor ToColor(raster::Pixel pixel);
  // Null: alpha-weighted copy at full weight. Unknown methods draw as kBlendNone.
  static RasterBlend ToRasterBlend(const IChannelBlend* pBlend);

  // Makes the picture (editor-sized, all zero) and the work bitmap, replacing any earlier ones.
  void PrepDraw() override;

  // Every operation that draws into the picture is clipped to the drawing rectangle of the current pass
  // (GetDrawRECT()) and draws nothing before PrepDraw. Editor thread; none blocks, none allocates except
  // DrawRotatedMask growing its work bitmap.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend) override;
  // angle in radians, clockwise; the image is centred on (destCtrX, destCtrY) and turns about that centre
  // moved down by yOffsetZeroDeg.
  bool DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle, int yOffsetZeroDeg,
                         const IChannelBlend* pBlend) override;
  // angle in degrees, clockwise. The base shows where the turned mask or top layer put alpha.
  bool DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y, double angle,
                       const IChannelBlend* pBlend) override;
  bool DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend, bool antiAlias) override;
  // Stores the pixel as it is, without blending; points outside are ignored.
  bool ForcePixel(const IColor* pColor, int x, int y) override;
  // Always an alpha-weighted copy at full weight: the blend is not used.
  bool DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2, const IChannelBlend* pBlend,
                bool antiAlias) override;
  // Draws (antialiased) into the image, not the picture, clipped to the image.
  bool DrawBitmapLine(IBitmap* pBitmap, const IColor* pColor, float x1, float y1, float x2, float y2,
                      const IChannelBlend* pBlend, bool antiAlias) override;
  // The image handle becomes the store's variant shifted by hue (degrees), saturation and value (0..1); the
  // plain image, which other controls and editors share, never changes. An image the store does not hold
  // is shifted in place. Thread building the editor; blocks on the store.
  void HueRotateBitmap(IBitmap* pBitmap, float hue, float saturation, float value) override;
  bool DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle, float maxAngle,
               const IChannelBlend* pBlend, bool antiAlias) override;
  bool DrawCircle(const IColor* pColor, float cx, float cy, float r, const IChannelBlend* pBlend,
                  bool antiAlias) override;
  bool FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend) override;
  // Reads the picture (transparent black outside it or before PrepDraw).
  IColor GetPoint(int x, int y) override;
  void* GetData() override;
  // Direct stores from the low to the high end inclusive, without blending; nothing when low > high.
  bool DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi) override;
  bool DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi) override;
  bool DrawQuadraticBezier(const IColor* pColor, float x0, float y0, float xc, float yc, float x1, float y1,
                           const IChannelBlend* pBlend, bool antiAlias) override;
  bool DrawCubicBezier(const IColor* pColor, float x0, float y0, float xc1, float yc1, float xc2, float yc2,
                       float x1, float y1, const IChannelBlend* pBlend, bool antiAlias) override;

  // Through the image store. Thread building the editor, or the editor's; they allocate and block on the
  // store's lock. Loads throw std::runtime_error when the decoder fails (nothing is stored then).
  IBitmap LoadIBitmap(int ID, const char* name, int nStates = 1,
                      IBitmap::EStackDirection stacking = IBitmap::kStackVertical, bool useCache = true) override;
  IBitmap LoadIcon(int ID, const char* path, int size) override;
  IBitmap ExtractIconFromApplication(int ID, const char* path, int size) override;
  IBitmap ScaleBitmap(IBitmap* pBitmap, int width, int height) override;
  IBitmap CropBitmap(IBitmap* pBitmap, IRECT* pR) override;
  void RetainBitmap(IBitmap* pBitmap) override;
  void ReleaseBitmap(IBitmap* pBitmap) override;

  // Decoders of the window layer: a new bitmap, or null on failure. Called with the image store's lock held,
  // from any thread that builds an editor; they read files and may block.
  virtual std::unique_ptr<raster::Bitmap> OSLoadBitmap(int ID, const char* name) = 0;
  virtual std::unique_ptr<raster::Bitmap> OSLoadIcon(int ID, int size, const char* path) = 0;
  virtual std::unique_ptr<raster::Bitmap> OSExtractIconFromApplication(int ID, int size, const char* path) = 0;

  // The picture and its pixels (null before PrepDraw). The window layer copies and draws text into it.
  raster::SystemBitmap* GetDrawBitmap() { return mDrawBitmap.get(); }
  raster::Pixel* GetBits() { return mDrawBitmap ? mDrawBitmap->Bits() : nullptr; }

private:
  std::unique_ptr<raster::SystemBitmap> mDrawBitmap;
  std::unique_ptr<raster::MemoryBitmap> mWorkBitmap;
};
