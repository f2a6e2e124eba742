#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// File operations. The synchronous ones return at once; the asynchronous ones post
// their completion to the calling thread's loop.
class FileSystem {
 public:
  using Path = std::filesystem::path;

  // One entry of a folder listing.
  struct FolderEntry {
    Path path;
    bool isDirectory = false;
  };
  using FolderListing = std::optional<std::vector<FolderEntry>>;

  static std::optional<Bytes> readFile(const Path& path);
  static std::optional<std::string> readText(const Path& path);
  // The mode of a new file unless its writer asks for another: 0666 less the umask.
  static constexpr unsigned DEFAULT_MODE = 0666;

  // Replaces the whole file atomically: temporary file, flush, rename. A file that
  // exists keeps its mode; a new one gets newFileMode (less the umask).
  static bool writeFileAtomically(const Path& path, const Bytes& data, unsigned newFileMode = DEFAULT_MODE);
  static bool writeTextAtomically(const Path& path, const std::string& text, unsigned newFileMode = DEFAULT_MODE);
  static std::vector<Path> listFolder(const Path& folder);
  // The folder's entries in the listing order of listFolder; none when the folder
  // does not exist, is no folder or may not be read.
  static FolderListing listEntries(const Path& folder);
  // The folder that holds the path; none at a root of the file system.
  static std::optional<Path> parentFolder(const Path& path);
  static bool remove(const Path& path);
  static bool exists(const Path& path);
  static std::optional<std::uintmax_t> size(const Path& path);
  static bool createFolders(const Path& folder);
  // The mode of the user's private files and folders.
  static constexpr unsigned PRIVATE_FILE_MODE = 0600;
  static constexpr unsigned PRIVATE_FOLDER_MODE = 0700;
  // Takes away from a file or folder of this user every permission beyond `mode`;
  // a link, or what another user owns, is left as it is. False when nothing could be
  // looked at or changed.
  static bool restrictMode(const Path& path, unsigned mode);
  // Whether the process of that id still runs (this process included).
  static bool isProcessRunning(long pid);
  // Removes what interrupted atomic writes left in the folder: temporary files
  // (".<name>.<pid>.<n>.tmp") of processes that no longer run. Files of this process
  // and of any other running one are left alone. Gives how many went.
  static std::size_t removeStaleTemporaries(const Path& folder);

  // The temporary file an atomic write of `target` goes to first: beside it, named so
  // that removeStaleTemporaries knows it.
  static Path temporaryPathFor(const Path& target);
  // Makes the renames in the folder survive a power cut.
  static void syncFolder(const Path& folder);

  // "file:///a/b" <-> "/a/b".
  static std::string pathToUrl(const Path& path);
  static std::optional<Path> urlToPath(const std::string& url);

  static void readFileAsync(const Path& path, std::function<void(std::optional<Bytes>)> done);
  static void writeFileAsync(const Path& path, Bytes data, std::function<void(bool)> done,
                             unsigned newFileMode = DEFAULT_MODE);
  static void removeAsync(const Path& path, std::function<void(bool)> done);
  static void listEntriesAsync(const Path& folder, std::function<void(FolderListing)> done);
};

}  // namespace ossel
