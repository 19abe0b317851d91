// Moving pixels between bitmaps: plain, scaled and rotated blits, and whole-bitmap copies.
// Every blit clips to both bitmaps and never reads outside the source; the mode word is RasterPixel.h's.
// All of these run on whichever thread owns the destination (normally the editor's); none blocks.
#pragma once

#include "RasterBitmap.h"

namespace raster {

// The w x h block at (sx, sy) of src blended onto dst at (dx, dy); only pixels inside both bitmaps.
void Blit(Bitmap* dst, const Bitmap* src, int dx, int dy, int sx, int sy, int w, int h, float weight, int mode);

// The source rectangle (floats, pixel units) mapped onto the destination rectangle. Destination pixel i
// samples at sx + (i + 0.5) * sw / dw - 0.5 (pixel centres on integers), bilinear under kModeBilinear with
// samples clamped to the source rectangle's edge pixels, nearest otherwise. Non-positive sizes draw nothing.
void ScaledBlit(Bitmap* dst, const Bitmap* src, int dx, int dy, int dw, int dh, float sx, float sy, float sw,
                float sh, float weight, int mode);

// The source rectangle turned by angle radians (positive: clockwise on screen) about the destination
// rectangle's centre (dx + dw/2 + centreOffsetX, dy + dh/2 + centreOffsetY), scaled to the destination
// size, drawn inside the destination rectangle. Destination pixels whose sample falls outside the source
// rectangle (clipToSourceRect) or outside the source bitmap are left alone. At angle 0 with equal sizes the
// result is the plain blit.
void RotatedBlit(Bitmap* dst, const Bitmap* src, int dx, int dy, int dw, int dh, float sx, float sy, float sw,
                 float sh, float angle, bool clipToSourceRect, float weight, int mode, float centreOffsetX,
                 float centreOffsetY);

// dst becomes src's size and an exact copy of its pixels.
void CopyBitmap(Bitmap* dst, const Bitmap* src);

} // namespace raster
