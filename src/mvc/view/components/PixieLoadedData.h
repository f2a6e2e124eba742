#pragma once

#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Value.h"

namespace ossel {

class Texture;

// The data of "pixieAsyncThumbLoaded" and "pixieLargePhotoLoaded": the decoded
// picture and the tag of the view that asked for it. A failed large load carries no
// bitmap, only the tag.
struct PixieLoadedData {
  std::shared_ptr<const BitmapData> bmd;
  std::string uniqueId;

  // The bitmap as a texture; null when there is none or its sizes do not match.
  [[nodiscard]] std::shared_ptr<Texture> texture() const;

  // The values of a loadPixies answer (pixels, width, height, tag). A failure
  // (no pixels, or pixels that do not match the sizes) gives no bitmap, only the tag.
  static PixieLoadedData fromReply(const Value& values);
};

}  // namespace ossel
