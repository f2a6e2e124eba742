#pragma once

#include <functional>
#include <optional>

#include "platform/BitmapData.h"
#include "platform/Value.h"

namespace ossel {

// PNG encoding without compression: the image data is written as stored (not
// deflated) blocks, which is quick to write and quick to read back.
class PngEncoder {
 public:
  using Callback = std::function<void(std::optional<Bytes>)>;

  // Encodes at once; empty when the bitmap is not valid.
  static std::optional<Bytes> encodeUncompressed(const BitmapData& bitmap);
  // Encodes on a background thread and posts the bytes (or nothing) to the calling
  // thread's loop.
  static void encodeAsync(BitmapData bitmap, Callback done);
};

}  // namespace ossel
