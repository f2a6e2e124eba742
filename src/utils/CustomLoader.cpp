/*
 * Adapts tagged handlers to the untagged ones load takes, wrapping each in a lambda that adds
 * uniqueId and does nothing when the handler is empty.
 */
#include "utils/CustomLoader.h"

#include <utility>

namespace ossel {

void CustomLoader::loadTagged(const std::string& urlOrPath, TaggedProgress progress, TaggedComplete complete) {
  load(
      urlOrPath,
      [this, progress = std::move(progress)](double ratio) {
        if (progress) progress(uniqueId, ratio);
      },
      [this, complete = std::move(complete)](std::optional<BitmapData> bitmap) {
        if (complete) complete(uniqueId, std::move(bitmap));
      });
}

}  // namespace ossel
