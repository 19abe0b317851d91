/*
 * The raster back end of the editor: it draws bitmaps, points, lines, arcs, curves and fills into
 * one picture, mDrawBitmap, which PrepDraw creates, and loads, scales, crops and ref-counts images
 * through the process-wide ImageStore. Each drawing call keeps to the editor's drawing rectangle,
 * either by clipping a destination rectangle and offsetting the source to match, or through
 * DrawClipped, which hands the raster routines a sub-view and its origin. Each bool drawing call
 * answers true, even when a null argument, a NaN coordinate or a missing picture means nothing is
 * drawn. DrawRotatedMask builds its result in a second scratch picture, mWorkBitmap, before
 * blitting it.
 */
#include "IGraphicsLice.h"

#include "ImageStore.h"
#include "RasterBlit.h"
#include "RasterDraw.h"
#include "RasterHsv.h"

#include <cmath>
#include <stdexcept>

namespace {
// The message of the std::runtime_error that LoadOrThrow raises.
const char* const kLoadError = "There was an error loading a resource, please re-install this software";

// Far beyond any picture, yet safe to offset and hand to the raster layer as int.
constexpr float kCoordLimit = 1.0e8f;
constexpr double kPi = 3.14159265358979323846;

// The integer part of a coordinate; false for NaN, which draws nothing.
bool Truncate(float v, int& out)
{
  // NaN is rejected before clamping because std::fmin and std::fmax return the other argument for
  // NaN, which would turn it into kCoordLimit.
  if (std::isnan(v))
    return false;
  // The clamp keeps the cast to int defined; the cast truncates toward zero, so 3.7 gives 3, -3.7
  // gives -3 and 1e10 gives 100000000.
  out = (int)std::fmax(-kCoordLimit, std::fmin(kCoordLimit, v));
  return true;
}

// Runs draw(view, originX, originY) on the picture seen through the drawing rectangle: the view clips, and
// picture coordinates become view coordinates by subtracting the origin. Nothing without a picture or area.
template <typename Draw>
bool DrawClipped(raster::SystemBitmap* picture, const IRECT& r, Draw draw)
{
  // Before PrepDraw there is no picture, so the call draws nothing but still answers true.
  if (!picture)
    return true;
  raster::SubBitmap view(*picture, r.L, r.T, r.W(), r.H());
  if (view.Width() > 0 && view.Height() > 0)
    draw(view, view.OriginX(), view.OriginY());
  return true;
}

// A run of direct stores along one row or column of the view; the fixed coordinate outside draws nothing.
void StoreRun(raster::Bitmap& view, raster::Pixel px, long fixed, long lo, long hi, bool vertical)
{
  // For a vertical run, fixed is a column bounded by the view's width, and the run goes down rows
  // bounded by its height; for a horizontal run the roles swap.
  const long fixedLimit = vertical ? view.Width() : view.Height();
  const long runLimit = vertical ? view.Height() : view.Width();
  if (fixed < 0 || fixed >= fixedLimit)
    return;
  // The run is clamped to the view: lo -5 and hi 500 in a view 100 high store rows 0 to 99. If lo
  // ends above hi, the loop stores nothing.
  lo = lo < 0 ? 0 : lo;
  hi = hi >= runLimit ? runLimit - 1 : hi;
  for (long i = lo; i <= hi; ++i)
  {
    if (vertical)
      view.Row((int)i)[fixed] = px;
    else
      view.Row((int)fixed)[i] = px;
  }
}

IBitmap LoadOrThrow(int ID, const char* name, int nStates, IBitmap::EStackDirection stacking, bool useCache,
                    const ImageStore::Decoder& decode)
{
  IBitmap bitmap = ImageStore::Instance().Load(ID, name, nStates, stacking, useCache, decode);
  // An image without pixel data counts as a failed load, so callers never get back an empty bitmap
  // from these loaders.
  if (!bitmap.mData)
    throw std::runtime_error(kLoadError);
  return bitmap;
}
} // namespace

IGraphicsLice::IGraphicsLice(IPlugBase* pPlug, int width, int height, int refreshFPS)
  : IGraphics(pPlug, width, height, refreshFPS)
{
}

IGraphicsLice::~IGraphicsLice()
{
  mDrawBitmap.reset();
  mWorkBitmap.reset();
}

raster::Pixel IGraphicsLice::ToPixel(const IColor& color)
{
  return raster::MakePixel(color.A, color.R, color.G, color.B);
}

IColor IGraphicsLice::ToColor(raster::Pixel pixel)
{
  return IColor(raster::PixelA(pixel), raster::PixelR(pixel), raster::PixelG(pixel), raster::PixelB(pixel));
}

IGraphicsLice::RasterBlend IGraphicsLice::ToRasterBlend(const IChannelBlend* pBlend)
{
  // With no blend, the weight is full and the source alpha is used.
  if (!pBlend)
    return {1.0f, raster::kModeUseSourceAlpha};
  switch (pBlend->mMethod)
  {
  // Clobber maps to copy mode without the source-alpha flag; the other methods keep source alpha
  // and add their mode flag.
  case IChannelBlend::kBlendClobber:
    return {pBlend->mWeight, raster::kModeCopy};
  case IChannelBlend::kBlendAdd:
    return {pBlend->mWeight, raster::kModeUseSourceAlpha | raster::kModeAdd};
  case IChannelBlend::kBlendColorDodge:
    return {pBlend->mWeight, raster::kModeUseSourceAlpha | raster::kModeColorDodge};
  default: // kBlendNone and anything unknown
    return {pBlend->mWeight, raster::kModeUseSourceAlpha};
  }
}

void IGraphicsLice::PrepDraw()
{
  // Calling this again replaces both pictures with fresh ones at the current Width() and Height().
  mDrawBitmap = std::make_unique<raster::SystemBitmap>(Width(), Height());
  mWorkBitmap = std::make_unique<raster::MemoryBitmap>();
}

bool IGraphicsLice::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend)
{
  if (!mDrawBitmap || !pBitmap || !pBitmap->mData || !pDest)
    return true;
  // The source offset follows the clipping: the part of the frame inside the drawing rectangle is copied.
  const IRECT v = pDest->Clip(GetDrawRECT());
  if (v.W() <= 0 || v.H() <= 0)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  raster::Blit(mDrawBitmap.get(), pBitmap->mData, v.L, v.T, srcX + v.L - pDest->L, srcY + v.T - pDest->T, v.W(),
               v.H(), b.weight, b.mode);
  return true;
}

bool IGraphicsLice::DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle,
                                      int yOffsetZeroDeg, const IChannelBlend* pBlend)
{
  if (!pBitmap || !pBitmap->mData)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  const int w = pBitmap->W, h = pBitmap->H;
  // The picture is not checked here; DrawClipped draws nothing when it is missing.
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    // The bitmap's top-left is placed so that its centre falls on the given centre, in view
    // coordinates: w 40, destCtrX 100 and origin 0 give x 80.
    raster::RotatedBlit(&view, pBitmap->mData, destCtrX - w / 2 - ox, destCtrY - h / 2 - oy, w, h, 0.0f, 0.0f,
                        (float)w, (float)h, (float)angle, false, b.weight, b.mode | raster::kModeBilinear, 0.0f,
                        (float)yOffsetZeroDeg);
  });
}

bool IGraphicsLice::DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y, double angle,
                                    const IChannelBlend* pBlend)
{
  if (!mDrawBitmap || !pBase || !pBase->mData)
    return true;
  const int w = pBase->W, h = pBase->H;
  // Pixel centres lie on integers, so an odd width turns about the middle pixel's centre.
  const float centreX = (w % 2) ? -0.5f : 0.0f;
  // Example: 90 degrees gives about 1.5708 radians.
  const float radians = (float)(angle * kPi / 180.0);
  if (!mWorkBitmap)
    mWorkBitmap = std::make_unique<raster::MemoryBitmap>();

  raster::MemoryBitmap* work = mWorkBitmap.get();
  // The base is copied into the shared scratch picture on each call, so nothing from an earlier
  // call carries over into this one.
  raster::CopyBitmap(work, pBase->mData);
  raster::ClearRect(work, 0, 0, w, h, 0xFFFFFF00u, 0u); // colours stay, alpha comes from mask and top
  // The mask is added onto the alpha that was just cleared to zero, and the top is then copied
  // over it. Both turn by the same angle about the same centre.
  if (pMask && pMask->mData)
    raster::RotatedBlit(work, pMask->mData, 0, 0, w, h, 0.0f, 0.0f, (float)w, (float)h, radians, true, 1.0f,
                        raster::kModeUseSourceAlpha | raster::kModeBilinear | raster::kModeAdd, centreX, 0.0f);
  if (pTop && pTop->mData)
    raster::RotatedBlit(work, pTop->mData, 0, 0, w, h, 0.0f, 0.0f, (float)w, (float)h, radians, true, 1.0f,
                        raster::kModeUseSourceAlpha | raster::kModeBilinear | raster::kModeCopy, centreX, 0.0f);

  // The result is clipped and offset the same way as in DrawBitmap, with the source starting at
  // v.L - x and v.T - y.
  const IRECT v = IRECT(x, y, x + w, y + h).Clip(GetDrawRECT());
  if (v.W() <= 0 || v.H() <= 0)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  raster::Blit(mDrawBitmap.get(), work, v.L, v.T, v.L - x, v.T - y, v.W(), v.H(), b.weight, b.mode);
  return true;
}

bool IGraphicsLice::DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend, bool)
{
  int px, py;
  // Adding 0.5 before truncating rounds non-negative coordinates to the nearest pixel, for example
  // 2.6 gives 3. Negative ones still truncate toward zero: -0.7 gives 0.
  if (!pColor || !Truncate(x + 0.5f, px) || !Truncate(y + 0.5f, py))
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    raster::PutPixel(&view, px - ox, py - oy, ToPixel(*pColor), b.weight, b.mode);
  });
}

bool IGraphicsLice::ForcePixel(const IColor* pColor, int x, int y)
{
  if (!pColor)
    return true;
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    // The offsets are taken in long so that extreme int coordinates cannot overflow. The store is
    // direct, with no blend or alpha.
    const long vx = (long)x - ox, vy = (long)y - oy;
    if (view.Contains(vx, vy))
      view.Row((int)vy)[vx] = ToPixel(*pColor);
  });
}

bool IGraphicsLice::DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2, const IChannelBlend*,
                             bool antiAlias)
{
  int ix1, iy1, ix2, iy2;
  // A NaN at either end draws nothing. The line is drawn at full weight with source alpha,
  // whatever blend is passed.
  if (!pColor || !Truncate(x1, ix1) || !Truncate(y1, iy1) || !Truncate(x2, ix2) || !Truncate(y2, iy2))
    return true;
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    raster::DrawLine(&view, ix1 - ox, iy1 - oy, ix2 - ox, iy2 - oy, ToPixel(*pColor), 1.0f,
                     raster::kModeUseSourceAlpha, antiAlias);
  });
}

bool IGraphicsLice::DrawBitmapLine(IBitmap* pBitmap, const IColor* pColor, float x1, float y1, float x2, float y2,
                                   const IChannelBlend* pBlend, bool)
{
  int ix1, iy1, ix2, iy2;
  if (!pBitmap || !pBitmap->mData || !pColor || !Truncate(x1, ix1) || !Truncate(y1, iy1) || !Truncate(x2, ix2) ||
      !Truncate(y2, iy2))
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  // The line goes into the bitmap's own pixels, not into the picture, so the coordinates are the
  // bitmap's and the drawing rectangle does not clip it. It is always antialiased.
  raster::DrawLine(pBitmap->mData, ix1, iy1, ix2, iy2, ToPixel(*pColor), b.weight, b.mode, true);
  return true;
}

void IGraphicsLice::HueRotateBitmap(IBitmap* pBitmap, float hue, float saturation, float value)
{
  if (!pBitmap || !pBitmap->mData)
    return;
  // The image store is tried first; only when it answers false are the bitmap's pixels altered in
  // place.
  if (!ImageStore::Instance().HueShift(pBitmap, hue, saturation, value))
    raster::AlterHsv(pBitmap->mData, hue, saturation, value);
}

bool IGraphicsLice::DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle, float maxAngle,
                            const IChannelBlend* pBlend, bool antiAlias)
{
  if (!pColor)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    // The centre and radius stay float, with no truncation or NaN check, and only the origin is
    // subtracted.
    raster::DrawArc(&view, cx - ox, cy - oy, r, minAngle, maxAngle, ToPixel(*pColor), b.weight, b.mode, antiAlias);
  });
}

bool IGraphicsLice::DrawCircle(const IColor* pColor, float cx, float cy, float r, const IChannelBlend* pBlend,
                               bool antiAlias)
{
  if (!pColor)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    raster::DrawCircle(&view, cx - ox, cy - oy, r, ToPixel(*pColor), b.weight, b.mode, antiAlias);
  });
}

bool IGraphicsLice::FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend)
{
  if (!pColor || !pR)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  // Clipping first keeps the offsets below from overflowing for any rectangle.
  const IRECT r = pR->Clip(GetDrawRECT());
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    raster::FillRect(&view, r.L - ox, r.T - oy, r.W(), r.H(), ToPixel(*pColor), b.weight, b.mode);
  });
}

IColor IGraphicsLice::GetPoint(int x, int y)
{
  return ToColor(raster::GetPixel(mDrawBitmap.get(), x, y));
}

void* IGraphicsLice::GetData()
{
  return GetBits();
}

bool IGraphicsLice::DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi)
{
  if (!pColor)
    return true;
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    // Both ends of the run are offset in long and stored directly, ignoring alpha; StoreRun does
    // the clipping.
    StoreRun(view, ToPixel(*pColor), (long)xi - ox, (long)yLo - oy, (long)yHi - oy, true);
  });
}

bool IGraphicsLice::DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi)
{
  if (!pColor)
    return true;
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    StoreRun(view, ToPixel(*pColor), (long)yi - oy, (long)xLo - ox, (long)xHi - ox, false);
  });
}

bool IGraphicsLice::DrawQuadraticBezier(const IColor* pColor, float x0, float y0, float xc, float yc, float x1,
                                        float y1, const IChannelBlend* pBlend, bool antiAlias)
{
  if (!pColor)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    raster::DrawQuadBezier(&view, x0 - ox, y0 - oy, xc - ox, yc - oy, x1 - ox, y1 - oy, ToPixel(*pColor), b.weight,
                           b.mode, antiAlias, 0.0f);
  });
}

bool IGraphicsLice::DrawCubicBezier(const IColor* pColor, float x0, float y0, float xc1, float yc1, float xc2,
                                    float yc2, float x1, float y1, const IChannelBlend* pBlend, bool antiAlias)
{
  if (!pColor)
    return true;
  const RasterBlend b = ToRasterBlend(pBlend);
  return DrawClipped(mDrawBitmap.get(), GetDrawRECT(), [&](raster::Bitmap& view, int ox, int oy) {
    raster::DrawCubicBezier(&view, x0 - ox, y0 - oy, xc1 - ox, yc1 - oy, xc2 - ox, yc2 - oy, x1 - ox, y1 - oy,
                            ToPixel(*pColor), b.weight, b.mode, antiAlias, 0.0f);
  });
}

IBitmap IGraphicsLice::LoadIBitmap(int ID, const char* name, int nStates, IBitmap::EStackDirection stacking,
                                   bool useCache)
{
  // The platform loader is handed to the store as the decoder, and LoadOrThrow turns an empty
  // result into the exception.
  return LoadOrThrow(ID, name, nStates, stacking, useCache, [&] { return OSLoadBitmap(ID, name); });
}

IBitmap IGraphicsLice::LoadIcon(int ID, const char* path, int size)
{
  // Icons load as a single horizontal frame, with caching on.
  return LoadOrThrow(ID, path, 1, IBitmap::kStackHorizontal, true, [&] { return OSLoadIcon(ID, size, path); });
}

IBitmap IGraphicsLice::ExtractIconFromApplication(int ID, const char* path, int size)
{
  return LoadOrThrow(ID, path, 1, IBitmap::kStackHorizontal, true,
                     [&] { return OSExtractIconFromApplication(ID, size, path); });
}

IBitmap IGraphicsLice::ScaleBitmap(IBitmap* pBitmap, int width, int height)
{
  // A null source answers an empty bitmap instead of throwing.
  return pBitmap ? ImageStore::Instance().Scale(*pBitmap, width, height) : IBitmap();
}

IBitmap IGraphicsLice::CropBitmap(IBitmap* pBitmap, IRECT* pR)
{
  return pBitmap && pR ? ImageStore::Instance().Crop(*pBitmap, *pR) : IBitmap();
}

void IGraphicsLice::RetainBitmap(IBitmap* pBitmap)
{
  // Retain and Release act on the pixel data through the store, and a null bitmap is ignored.
  if (pBitmap)
    ImageStore::Instance().Retain(pBitmap->mData);
}

void IGraphicsLice::ReleaseBitmap(IBitmap* pBitmap)
{
  if (pBitmap)
    ImageStore::Instance().Release(pBitmap->mData);
}
