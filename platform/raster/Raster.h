// The raster layer in one include: bitmaps, blend modes, blits, drawing, colour shifts and PNG decoding.
#pragma once

#include "PngLoader.h"
#include "RasterBitmap.h"
#include "RasterBlit.h"
#include "RasterDraw.h"
#include "RasterHsv.h"
#include "RasterPixel.h"
