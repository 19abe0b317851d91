// Drawing into a bitmap: pixels, rectangles, lines, arcs, circles and Bezier curves, all clipped to the
// bitmap and blended with a (weight, mode) pair as in RasterPixel.h; "antialias" scales the weight by each
// pixel's coverage. Editor thread (or whichever thread owns the bitmap); none blocks or allocates.
#pragma once

#include "RasterBitmap.h"

namespace raster {

void PutPixel(Bitmap* bm, int x, int y, Pixel color, float weight, int mode);
Pixel GetPixel(const Bitmap* bm, int x, int y); // 0 outside the bitmap

// Every pixel of the rectangle becomes (pixel & mask) | orBits; bit-exact.
void ClearRect(Bitmap* bm, int x, int y, int w, int h, Pixel mask, Pixel orBits);
void FillRect(Bitmap* bm, int x, int y, int w, int h, Pixel color, float weight, int mode);

// Both end points are drawn.
void DrawLine(Bitmap* bm, int x1, int y1, int x2, int y2, Pixel color, float weight, int mode, bool antialias);

// Angles in radians, 0 pointing up, growing clockwise on screen (the rotated blit's sense); the arc runs from
// the smaller angle to the larger, a span of 2 pi or more is the whole circle.
void DrawArc(Bitmap* bm, float cx, float cy, float r, float a1, float a2, Pixel color, float weight, int mode,
             bool antialias);
void DrawCircle(Bitmap* bm, float cx, float cy, float r, Pixel color, float weight, int mode, bool antialias);

// tolerance: the largest distance in pixels between the curve and the segments drawn for it; <= 0 means the
// default (a quarter pixel).
void DrawQuadBezier(Bitmap* bm, float x0, float y0, float xc, float yc, float x1, float y1, Pixel color,
                    float weight, int mode, bool antialias, float tolerance);
void DrawCubicBezier(Bitmap* bm, float x0, float y0, float xc1, float yc1, float xc2, float yc2, float x1,
                     float y1, Pixel color, float weight, int mode, bool antialias, float tolerance);

} // namespace raster
