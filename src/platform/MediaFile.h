#pragma once

#include <filesystem>
#include <string>

namespace ossel {

// A picture file that the gallery or the camera delivered, as the picture modules pass
// it on: the file name with its extension, its file URL, the extension without the dot
// and the native path.
struct MediaFile {
  std::string filename;
  std::string url;
  std::string extension;
  std::string nativePath;

  // The four fields of a file on this machine.
  static MediaFile fromPath(const std::filesystem::path& path);

  bool operator==(const MediaFile&) const = default;
};

}  // namespace ossel
