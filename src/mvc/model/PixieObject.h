#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// The picture lists of a photo group: position i of each list belongs to picture i
// (small thumbnail, large thumbnail, the picture itself), all file URLs. The entry
// "dummy" is a placeholder that the picture pipeline removes when it adds a picture.
struct PixieObject {
  std::vector<std::string> smallThumbnailURL;
  std::vector<std::string> largeThumbnailURL;
  std::vector<std::string> maxPictureURL;

  [[nodiscard]] Value toValue() const;
  // Null, or anything but an object, gives no picture lists; a missing or malformed
  // list reads as empty.
  static std::shared_ptr<PixieObject> fromValue(const Value& value);

  bool operator==(const PixieObject&) const = default;
};

}  // namespace ossel
