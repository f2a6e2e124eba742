#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/PictureLoader.h"

namespace ossel {

// The platform's picture loader with the tag of the view that asked for the picture:
// the worker's picture loading sets uniqueId, and every progress report and the
// result hand it back, so that each answer carries the tag of its own request.
class CustomLoader : public PictureLoader {
 public:
  using TaggedProgress = std::function<void(const std::string& uniqueId, double ratio)>;
  using TaggedComplete = std::function<void(const std::string& uniqueId, std::optional<BitmapData> bitmap)>;

  std::string uniqueId;

  // Loads as PictureLoader::load does; the handlers get uniqueId as it stands when
  // they run. They must not outlive the loader (destroying it drops them).
  void loadTagged(const std::string& urlOrPath, TaggedProgress progress, TaggedComplete complete);
};

}  // namespace ossel
