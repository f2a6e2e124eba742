#pragma once

#include <string>
#include <unordered_map>

#include "platform/BitmapData.h"

namespace ossel {

// The worker's two bitmap caches, keyed by a picture's URL followed by the asking
// view's uniqueId: decoded thumbnails and decoded large pictures. A bitmap's memory
// goes with its entry.
class PixieCaches {
 public:
  using Cache = std::unordered_map<std::string, BitmapData>;

  [[nodiscard]] Cache& bmdObjectThumbnail() { return _thumbnails; }
  [[nodiscard]] Cache& bmdObjectLarge() { return _large; }

  // Empties the thumbnail cache (true) or the large-picture cache (false).
  void clear(bool isThumbnail) {
    Cache& cache = isThumbnail ? _thumbnails : _large;
    Cache().swap(cache);
  }

 private:
  Cache _thumbnails;
  Cache _large;
};

}  // namespace ossel
