/*
 * Describes a path as a media file: it makes the path absolute and derives the name, URL and
 * extension from that.
 */
#include "platform/MediaFile.h"

#include <system_error>

#include "platform/FileSystem.h"

namespace ossel {

MediaFile MediaFile::fromPath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // When no absolute form can be found, the path is used as given.
  if (error) absolute = path;
  std::string extension = absolute.extension().string();
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  return MediaFile{absolute.filename().string(), FileSystem::pathToUrl(absolute), extension,
                   absolute.string()};
}

}  // namespace ossel
