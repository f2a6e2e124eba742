#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Value.h"

namespace ossel {

// Reads pictures (PNG, JPEG, BMP, GIF, TIFF and whatever else the image readers know)
// into plain ARGB bitmaps, on the calling thread. Only regular files are opened (a
// pipe or a device is refused at once, never waited on). A decode has a fixed
// memory budget: the size in the file's header is checked before anything is
// decoded, and the readers may allocate no picture larger than the budget, so a
// small file that claims a huge picture costs no memory. Readers that can decode at
// a reduced size (JPEG, PNG) do so when a smaller result is asked for. The picture is
// turned upright when its file says it was taken rotated.
class PictureDecoder {
 public:
  static constexpr std::uint64_t DEFAULT_MAX_PIXELS = 100'000'000;
  // 16 megapixels of 32-bit pixels: any picture of a phone's camera decodes at the
  // sizes the thumbnails and the viewer ask for.
  static constexpr std::uint64_t DEFAULT_MAX_DECODE_BYTES = 64ULL * 1024 * 1024;

  enum class Failure { None, Unreadable, NotAPicture, TooLarge };

  // The share of the file read so far (0 to 1); called on the decoding thread.
  using Progress = std::function<void(double ratio)>;

  struct Options {
    // Pictures whose header claims more pixels are refused.
    std::uint64_t maxPixels = DEFAULT_MAX_PIXELS;
    // The most memory one picture of the decode may take.
    std::uint64_t maxDecodeBytes = DEFAULT_MAX_DECODE_BYTES;
    // When set, the picture is delivered scaled down (never up) so that its shorter
    // side is still at least this long.
    int minShortSide = 0;
    // When set, the picture is delivered scaled down (never up) to at most this width.
    int maxWidth = 0;
  };

  struct Result {
    BitmapData bitmap;        // valid on success
    int sourceWidth = 0;      // the upright size the file holds
    int sourceHeight = 0;
    Failure failure = Failure::None;
    [[nodiscard]] bool ok() const { return failure == Failure::None; }
  };

  static Result decodeFile(const std::filesystem::path& path, const Options& options, const Progress& progress = {});
  static Result decodeBytes(const Bytes& data, const Options& options);

  // The size of the delivered bitmap for a picture of w x h under the options.
  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };
  static Size targetSize(int width, int height, const Options& options);
};

}  // namespace ossel
