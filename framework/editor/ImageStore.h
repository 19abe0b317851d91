// The process-wide image store that every editor of every plug instance shares: decoded images by ID and
// file name, their hue-shifted variants, and the cropped and scaled copies made from them. Each image is
// decoded once per process and lives until the store ends (at unload) or is released.
#pragma once

#include "IBitmap.h"
#include "IRECT.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace raster {
class Bitmap;
}

// Every operation may be called from any thread (hosts build instances on several threads at once) and
// blocks on the store's one mutex, which is held for the whole look-up, decode and insertion, so no entry is
// ever published half made. Loading is rare, so the contention does not matter.
class ImageStore
{
public:
  // Decodes one image: a new bitmap, or null on failure.
  using Decoder = std::function<std::unique_ptr<raster::Bitmap>()>;

  // The one store of the process.
  static ImageStore& Instance();

  ImageStore() = default;
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;
  // Destroys every bitmap it holds, from the last stored to the first.
  ~ImageStore();

  // The image for (ID, name). With useCache, the first image stored under both is shared; otherwise (or when
  // there is none) `decode` makes a new one, which is stored only when it succeeds. The answer carries the
  // caller's frame count and stacking, whichever caller stored the pixels. Failure: an IBitmap with no handle.
  IBitmap Load(int ID, const char* name, int nStates, IBitmap::EStackDirection stacking, bool useCache,
               const Decoder& decode);

  // Turns *pImage into the store's variant of it shifted in hue (degrees), saturation and value (0..1). The
  // variant is kept under the plain image's (ID, name) and the shift, so the plain image never changes and
  // the same shift is made once; shifting a variant again shifts its plain image once by the sum. The
  // geometry stays. False, changing nothing, for an image the store does not hold (it is the caller's own).
  bool HueShift(IBitmap* pImage, float h, float s, float v);

  // The rectangle of the source (a bit-exact copy), and the whole source scaled (bilinear) to width x height;
  // each made once per (source, rectangle or size). Keep the source's frame count and stacking. An empty
  // rectangle, a size below 1 or a source without handle answer with no handle.
  IBitmap Crop(const IBitmap& source, const IRECT& r);
  IBitmap Scale(const IBitmap& source, int width, int height);

  // Takes ownership of a bitmap made with new; retaining one already held adds a hold. Null: nothing.
  void Retain(raster::Bitmap* bitmap);
  // Whether the store holds this bitmap; only such handles are valid.
  bool ExistsInStorage(const raster::Bitmap* bitmap);
  // Drops one hold on the bitmap; with the last one the bitmap is destroyed and every cached reference to
  // it forgotten. A bitmap the store does not hold: nothing.
  void Release(const raster::Bitmap* bitmap);

private:
  struct Loaded
  {
    int ID;
    std::string name;
    raster::Bitmap* bitmap;
  };
  // A variant's plain image: a loaded (ID, name) when `derived` is null, else the crop or scale it came from.
  struct Origin
  {
    int ID;
    std::string name;
    const raster::Bitmap* derived;
    bool operator==(const Origin& o) const { return ID == o.ID && name == o.name && derived == o.derived; }
  };
  struct Variant
  {
    Origin origin;
    float h, s, v;
    raster::Bitmap* plain;
    raster::Bitmap* bitmap;
  };
  // Crops and scales: the source and the rectangle (scales use 0, 0, width, height).
  struct Derived
  {
    bool scaled;
    const raster::Bitmap* source;
    IRECT r;
    raster::Bitmap* bitmap;
  };

  // The first image stored under (ID, name), or null. Lock held.
  raster::Bitmap* GetBitmapFromCache(int ID, const std::string& name) const;
  // Stores a decoded image under (ID, name); only successful decodes get here. Lock held.
  raster::Bitmap* MakeBitmapCacheEntry(int ID, const std::string& name, std::unique_ptr<raster::Bitmap> decoded);
  IBitmap Derive(const IBitmap& source, bool scaled, const IRECT& r);
  raster::Bitmap* FindOrMakeVariant(const Origin& origin, raster::Bitmap* plain, float h, float s, float v);
  bool ExistsInStorageLocked(const raster::Bitmap* bitmap) const;
  raster::Bitmap* RetainLocked(std::unique_ptr<raster::Bitmap> bitmap);
  void ForgetLocked(const raster::Bitmap* bitmap);

  std::recursive_mutex mMutex;
  std::vector<raster::Bitmap*> mRetained; // owned, in the order retained; a bitmap held twice appears twice
  std::vector<Loaded> mLoaded;                            // first match wins
  std::vector<Variant> mVariants;
  std::vector<Derived> mDerived;
};
