/*
 * Implements the shared store around one list of owned bitmaps, mRetained, in which each hold is
 * one entry; the caches mLoaded, mVariants and mDerived only point into it. Load, HueShift, Crop
 * and Scale search their cache first, otherwise make a bitmap, hand it to RetainLocked and then
 * record the cache entry. Release drops one hold and, once none is left, clears every cache entry
 * that points at the bitmap before deleting it. Public methods take the recursive mutex; the
 * helpers named Locked, and the private helpers they call, expect it to be held already.
 */
#include "ImageStore.h"

#include "RasterBitmap.h"
#include "RasterBlit.h"
#include "RasterHsv.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// Room for one more element, so the push that follows cannot throw; grows geometrically.
template <typename Vector>
void MakeRoomForOne(Vector& v)
{
  // Reserving before the push means a failed allocation throws here, before anything changes; from
  // size 0 it reserves 8, then 24, then 56.
  if (v.size() == v.capacity())
    v.reserve(v.size() * 2 + 8);
}

// The pixel size comes from the bitmap, the frame count and stacking from `geometry`, so one
// shared bitmap can carry each caller's own frame layout.
IBitmap WithGeometryOf(raster::Bitmap* bitmap, const IBitmap& geometry)
{
  return IBitmap(bitmap, bitmap->Width(), bitmap->Height(), geometry.N, geometry.mStackDirection);
}
} // namespace

ImageStore& ImageStore::Instance()
{
  // A function-local static is built once, even when several threads call at the same time, and is
  // destroyed at process exit.
  static ImageStore store;
  return store;
}

ImageStore::~ImageStore()
{
  // A bitmap held more than once goes with its first (earliest) occurrence, the last one reached.
  for (size_t i = mRetained.size(); i-- > 0;)
    if (std::find(mRetained.begin(), mRetained.begin() + (long)i, mRetained[i]) == mRetained.begin() + (long)i)
      delete mRetained[i];
}

IBitmap ImageStore::Load(int ID, const char* name, int nStates, IBitmap::EStackDirection stacking, bool useCache,
                         const Decoder& decode)
{
  // A null name becomes the empty string and is then an ordinary cache key.
  const std::string file = name ? name : "";
  // Carries only nStates and stacking; it has no pixels.
  const IBitmap geometry(nullptr, 0, 0, nStates, stacking);
  // The mutex is recursive, so a decoder that calls back into the store on this thread does not
  // deadlock.
  Lock lock(mMutex);
  if (useCache)
    if (raster::Bitmap* cached = GetBitmapFromCache(ID, file))
      return WithGeometryOf(cached, geometry);
  std::unique_ptr<raster::Bitmap> decoded = decode ? decode() : nullptr;
  if (!decoded)
    return IBitmap(); // nothing stored: the next load tries the file again
  // Without useCache this appends another entry even when (ID, name) already has one; later cached
  // loads still find the earlier entry first.
  return WithGeometryOf(MakeBitmapCacheEntry(ID, file, std::move(decoded)), geometry);
}

raster::Bitmap* ImageStore::GetBitmapFromCache(int ID, const std::string& name) const
{
  // Two names may share an ID (it is a hash of the name), so the name decides.
  for (const Loaded& e : mLoaded)
    if (e.ID == ID && e.name == name)
      return e.bitmap;
  return nullptr;
}

raster::Bitmap* ImageStore::MakeBitmapCacheEntry(int ID, const std::string& name,
                                                 std::unique_ptr<raster::Bitmap> decoded)
{
  // Reserving mLoaded before the bitmap enters mRetained means the push below does not have to
  // reallocate.
  MakeRoomForOne(mLoaded); // may throw; nothing is changed then
  raster::Bitmap* bitmap = RetainLocked(std::move(decoded));
  mLoaded.push_back({ID, name, bitmap});
  return bitmap;
}

bool ImageStore::HueShift(IBitmap* pImage, float h, float s, float v)
{
  Lock lock(mMutex);
  // A bitmap the store does not hold is rejected before any lookup, so the caller's own images are
  // never shifted.
  if (!pImage || !pImage->mData || !ExistsInStorageLocked(pImage->mData))
    return false;
  if (!std::isfinite(h) || !std::isfinite(s) || !std::isfinite(v))
    return true;

  // Default origin for a crop, a scale or a retained bitmap: the bitmap itself.
  Origin origin{0, std::string(), pImage->mData};
  raster::Bitmap* plain = pImage->mData;
  const auto variant = std::find_if(mVariants.begin(), mVariants.end(),
                                    [&](const Variant& x) { return x.bitmap == pImage->mData; });
  if (variant != mVariants.end())
  {
    origin = variant->origin;
    plain = variant->plain;
    // Shifts add up from the plain image: a variant made with hue +30 and shifted by +15 is looked
    // up as plain +45.
    h += variant->h;
    s += variant->s;
    v += variant->v;
  }
  else
  {
    const auto loaded = std::find_if(mLoaded.begin(), mLoaded.end(),
                                     [&](const Loaded& x) { return x.bitmap == pImage->mData; });
    if (loaded != mLoaded.end())
      origin = Origin{loaded->ID, loaded->name, nullptr};
  }

  raster::Bitmap* shifted = plain;
  // A total of zero answers the plain image, so +30 followed by -30 gives back the unshifted
  // pixels.
  if (h != 0.0f || s != 0.0f || v != 0.0f)
    shifted = FindOrMakeVariant(origin, plain, h, s, v);
  // When no variant could be made, *pImage stays as it was, yet the call still answers true.
  if (shifted)
    *pImage = WithGeometryOf(shifted, *pImage);
  return true;
}

raster::Bitmap* ImageStore::FindOrMakeVariant(const Origin& origin, raster::Bitmap* plain, float h, float s, float v)
{
  // Keys are compared as exact floats, so the same sum reached by different paths only matches
  // when the floats are equal.
  for (const Variant& x : mVariants)
    if (x.origin == origin && x.h == h && x.s == s && x.v == v)
      return x.bitmap;
  auto shifted = std::make_unique<raster::MemoryBitmap>();
  raster::CopyBitmap(shifted.get(), plain);
  // The copy's success is judged only by its size matching the plain image.
  if (shifted->Width() != plain->Width() || shifted->Height() != plain->Height())
    return nullptr; // out of memory
  raster::AlterHsv(shifted.get(), h, s, v); // before anyone can see it
  raster::Bitmap* bitmap = RetainLocked(std::move(shifted));
  // Keeping `plain` lets a later shift of this variant start again from the unshifted pixels.
  mVariants.push_back({origin, h, s, v, plain, bitmap});
  return bitmap;
}

IBitmap ImageStore::Crop(const IBitmap& source, const IRECT& r)
{
  return Derive(source, false, r);
}

IBitmap ImageStore::Scale(const IBitmap& source, int width, int height)
{
  return Derive(source, true, IRECT(0, 0, width, height));
}

IBitmap ImageStore::Derive(const IBitmap& source, bool scaled, const IRECT& r)
{
  // These checks read only the arguments, so they come before the lock.
  if (!source.mData || r.W() < 1 || r.H() < 1)
    return IBitmap();
  Lock lock(mMutex);
  if (!ExistsInStorageLocked(source.mData))
    return IBitmap();
  // Scales are keyed by (0, 0, width, height), so a crop and a scale with equal rectangles stay
  // apart through `scaled`.
  for (const Derived& d : mDerived)
    if (d.scaled == scaled && d.source == source.mData && d.r == r)
      return WithGeometryOf(d.bitmap, source);

  auto made = std::make_unique<raster::MemoryBitmap>(r.W(), r.H());
  if (made->Width() != r.W() || made->Height() != r.H())
    return IBitmap(); // out of memory
  // A scale maps the whole source onto the new size; a crop copies r.W() x r.H() pixels starting
  // at (r.L, r.T).
  if (scaled)
    raster::ScaledBlit(made.get(), source.mData, 0, 0, r.W(), r.H(), 0.0f, 0.0f, (float)source.mData->Width(),
                       (float)source.mData->Height(), 1.0f, raster::kModeBilinear);
  else
    raster::Blit(made.get(), source.mData, 0, 0, r.L, r.T, r.W(), r.H(), 1.0f, raster::kModeCopy);
  raster::Bitmap* bitmap = RetainLocked(std::move(made));
  mDerived.push_back({scaled, source.mData, r, bitmap});
  return WithGeometryOf(bitmap, source);
}

void ImageStore::Retain(raster::Bitmap* bitmap)
{
  if (!bitmap)
    return;
  Lock lock(mMutex);
  // No duplicate check, so each Retain adds one more entry, which is one more hold.
  mRetained.push_back(bitmap);
}

bool ImageStore::ExistsInStorage(const raster::Bitmap* bitmap)
{
  Lock lock(mMutex);
  return ExistsInStorageLocked(bitmap);
}

void ImageStore::Release(const raster::Bitmap* bitmap)
{
  if (!bitmap)
    return;
  Lock lock(mMutex);
  // Only the first occurrence is removed; any further occurrence keeps the bitmap alive.
  const auto it = std::find(mRetained.begin(), mRetained.end(), bitmap);
  if (it == mRetained.end())
    return;
  // The store's own non-const pointer is kept for the delete, because the argument is const.
  raster::Bitmap* owned = *it;
  mRetained.erase(it);
  if (ExistsInStorageLocked(bitmap))
    return;
  // Forget every reference first, so a later bitmap at the same address never matches a stale key.
  ForgetLocked(bitmap);
  delete owned;
}

bool ImageStore::ExistsInStorageLocked(const raster::Bitmap* bitmap) const
{
  return std::find(mRetained.begin(), mRetained.end(), bitmap) != mRetained.end();
}

raster::Bitmap* ImageStore::RetainLocked(std::unique_ptr<raster::Bitmap> bitmap)
{
  MakeRoomForOne(mRetained); // may throw; the unique_ptr still owns the bitmap then
  // Ownership leaves the unique_ptr only after the reserve succeeded, so the push cannot throw and
  // the bitmap cannot leak.
  raster::Bitmap* raw = bitmap.release();
  mRetained.push_back(raw);
  return raw;
}

void ImageStore::ForgetLocked(const raster::Bitmap* bitmap)
{
  // Variants and crops or scales made from the bitmap lose their cache entries too, but they stay
  // in mRetained until their own last Release.
  mLoaded.erase(std::remove_if(mLoaded.begin(), mLoaded.end(), [&](const Loaded& e) { return e.bitmap == bitmap; }),
                mLoaded.end());
  mVariants.erase(std::remove_if(mVariants.begin(), mVariants.end(),
                                 [&](const Variant& e) {
                                   return e.bitmap == bitmap || e.plain == bitmap || e.origin.derived == bitmap;
                                 }),
                  mVariants.end());
  mDerived.erase(std::remove_if(mDerived.begin(), mDerived.end(),
                                [&](const Derived& e) { return e.bitmap == bitmap || e.source == bitmap; }),
                 mDerived.end());
}
