/*
 * Reads, writes, lists and removes files, telling of failure mostly through return values. A write
 * goes to a temporary file beside the target, which is then renamed over it, so a reader finds the
 * old content or the new but no mixture. Temporaries left behind by ended processes are recognised
 * by the pid in their names and cleared by removeStaleTemporaries(), so temporarySibling() and
 * temporaryWriter() must agree on the name format. The Async calls run the same functions on one
 * worker thread and post the result back to the caller's run loop.
 */
#include "platform/FileSystem.h"

#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/RunLoop.h"

namespace ossel {

namespace {

// Closes a POSIX file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : _fd(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  [[nodiscard]] int get() const { return _fd; }
  [[nodiscard]] bool isValid() const { return _fd >= 0; }
  // Can be called early to learn whether closing worked. The descriptor is then marked as gone,
  // because its number may soon belong to another file, which a second close in the destructor
  // would hit.
  bool close() {
    if (_fd < 0) return true;
    const bool closed = ::close(_fd) == 0;
    _fd = -1;
    return closed;
  }

 private:
  int _fd;
};

// write() may take less than it is offered: if 4096 of 10000 bytes go through, the next round
// offers the remaining 5904. An interrupted call is repeated; a step of zero counts as failure, so
// the loop cannot spin without progress.
bool writeAll(int fd, const Bytes& data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t step = ::write(fd, data.data() + written, data.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) return false;
    written += static_cast<std::size_t>(step);
  }
  return true;
}

// A name no other writer uses at the same moment, in the target's own folder so the
// rename stays on one file system.
FileSystem::Path temporarySibling(const FileSystem::Path& target) {
  // The pid keeps processes apart and the atomic counter the calls within one. For "list.json" in
  // process 4711 the third name is ".list.json.4711.3.tmp".
  static std::atomic<std::uint64_t> counter = 0;
  const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) +
                           "." + std::to_string(++counter) + ".tmp";
  return target.parent_path() / name;
}

// ".<name>.<pid>.<n>.tmp", as temporarySibling makes them; the pid when it is one.
std::optional<pid_t> temporaryWriter(const std::string& name) {
  static const std::string SUFFIX = ".tmp";
  if (name.size() < 8 || name.front() != '.' || !name.ends_with(SUFFIX)) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - SUFFIX.size());
  // Read from the end, since the file's own name may contain dots: ".list.json.4711.3" splits at
  // its last dot into counter 3, and at the one before into pid 4711.
  const auto counterDot = stem.rfind('.');
  if (counterDot == std::string::npos || counterDot == 0) return std::nullopt;
  const auto pidDot = stem.rfind('.', counterDot - 1);
  if (pidDot == std::string::npos || pidDot == 0) return std::nullopt;
  const auto digitsOnly = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view counter = std::string_view(stem).substr(counterDot + 1);
  const std::string_view pid = std::string_view(stem).substr(pidDot + 1, counterDot - pidDot - 1);
  // At most nine digits, so the number fits a 32-bit pid_t and std::stol cannot overflow.
  if (!digitsOnly(counter) || !digitsOnly(pid) || pid.size() > 9) return std::nullopt;
  const auto writer = static_cast<pid_t>(std::stol(std::string(pid)));
  if (writer <= 0) return std::nullopt;  // no process has that id
  return writer;
}


// Makes a rename in the folder survive a power cut.
void syncFolderNow(const FileSystem::Path& folder) {
  // A bare file name has an empty parent path, which means the current folder. A failure here is
  // not reported, as the rename has already taken place.
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.isValid()) ::fsync(fd.get());
}

// File work of the asynchronous calls runs on one background thread in the order it
// was asked for, so a read after a write sees the write and two writes to one file
// end with the later one.
QThreadPool& fileQueue() {
  static QThreadPool pool;
  // The static initialiser applies the settings exactly once, even if two threads arrive together.
  // A single thread is what keeps the order; the negative expiry keeps that thread from ending
  // when idle.
  static const bool configured = [] {
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    return true;
  }();
  static_cast<void>(configured);
  return pool;
}

template <typename Result>
void runInBackground(std::function<Result()> work, std::function<void(Result)> done) {
  // Taken on the calling thread, because on the worker current() would no longer mean the caller's
  // loop.
  const RunLoop::Handle caller = RunLoop::current().handle();
  fileQueue().start([caller, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<Result>(work());
    caller.post([done = std::move(done), result] {
      if (done) done(std::move(*result));
    });
  });
}

}  // namespace

FileSystem::Path FileSystem::temporaryPathFor(const Path& target) { return temporarySibling(target); }

void FileSystem::syncFolder(const Path& folder) { syncFolderNow(folder); }

// A missing file, a folder or a device gives nullopt, while an empty file gives empty Bytes, so
// callers can tell the two apart.
std::optional<Bytes> FileSystem::readFile(const Path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

std::optional<std::string> FileSystem::readText(const Path& path) {
  const auto data = readFile(path);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

bool FileSystem::writeFileAtomically(const Path& path, const Bytes& data, unsigned newFileMode) {
  // Refuses a path such as "a/b/", which names no file.
  if (path.empty() || !path.has_filename()) return false;
  const Path temporary = temporarySibling(path);
  struct stat existing {};
  const bool replacing = ::stat(path.c_str(), &existing) == 0;
  // A new file gets its mode less the umask; a replaced one keeps the mode it had,
  // set before anything is written.
  const mode_t createMode = replacing ? 0600 : static_cast<mode_t>(newFileMode & 07777);
  // O_EXCL makes the open fail if the name is already taken, instead of writing into someone
  // else's file.
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode));
  if (!fd.isValid()) return false;
  // fchmod() is not subject to the umask, so a file that had 0664 gets exactly that again, after
  // the temporary was created with 0600.
  const bool modeKept = !replacing || ::fchmod(fd.get(), existing.st_mode & 07777) == 0;
  // The data must be on disk before the rename; otherwise a crash could leave the new name
  // pointing at incomplete content.
  const bool written = modeKept && writeAll(fd.get(), data) && ::fsync(fd.get()) == 0;
  // Closed explicitly before the rename, since a write error may show up only at this point.
  const bool closed = fd.close();
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int failure = errno;  // the caller may tell a full storage from other failures
    ::unlink(temporary.c_str());
    errno = failure;
    return false;
  }
  syncFolderNow(path.parent_path());
  return true;
}

bool FileSystem::writeTextAtomically(const Path& path, const std::string& text, unsigned newFileMode) {
  return writeFileAtomically(path, Bytes(text.begin(), text.end()), newFileMode);
}

// Sorted, because the system lists a folder in no particular order. A folder that cannot be opened
// gives an empty list, and an error midway gives what was read so far; listEntries() tells such
// failures apart.
std::vector<FileSystem::Path> FileSystem::listFolder(const Path& folder) {
  std::vector<Path> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

FileSystem::FolderListing FileSystem::listEntries(const Path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<FolderEntry> entries;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) return std::nullopt;
    // Kept separate from `error`, so an entry whose kind cannot be determined is listed as not
    // being a folder and the listing goes on.
    std::error_code kindError;
    entries.push_back({it->path(), it->is_directory(kindError)});
  }
  // A failed increment turns the iterator into the end iterator and so ends the loop; without this
  // check a list cut short would pass as complete.
  if (error) return std::nullopt;
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
  return entries;
}

// Works on the text of the path alone and follows no links. "/a/b/" gives "/a"; "/", "b" and
// "a/../b" (which shortens to "b") give nullopt.
std::optional<FileSystem::Path> FileSystem::parentFolder(const Path& path) {
  const Path normal = path.lexically_normal();
  Path trimmed = normal;
  if (!trimmed.has_filename() && trimmed.has_parent_path() && trimmed != trimmed.root_path()) {
    trimmed = trimmed.parent_path();  // "a/b/" names the folder "a/b"
  }
  if (trimmed.empty() || trimmed == trimmed.root_path() || !trimmed.has_parent_path()) return std::nullopt;
  return trimmed.parent_path();
}

// True means something was actually removed: a missing path gives false, and so does a folder that
// is not empty.
bool FileSystem::remove(const Path& path) {
  std::error_code error;
  return std::filesystem::remove(path, error) && !error;
}

bool FileSystem::exists(const Path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::optional<std::uintmax_t> FileSystem::size(const Path& path) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return bytes;
}

bool FileSystem::createFolders(const Path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories() returns false for a folder that already exists, so its result is ignored
  // and the folder itself is checked.
  return !error && std::filesystem::is_directory(folder, error);
}

bool FileSystem::restrictMode(const Path& path, unsigned mode) {
  // Through a descriptor that did not follow a link, so a link swapped in meanwhile
  // changes nothing.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!fd.isValid() || ::fstat(fd.get(), &status) != 0) return false;
  if (status.st_uid != ::geteuid() || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) return false;
  // Bits are only taken away: 0755 restricted to 0700 becomes 0700, but 0600 restricted to 0755
  // stays 0600.
  const mode_t wanted = status.st_mode & static_cast<mode_t>(mode) & 07777;
  if ((status.st_mode & 07777) == wanted) return true;
  return ::fchmod(fd.get(), wanted) == 0;
}

bool FileSystem::isProcessRunning(long pid) {
  if (pid <= 0) return false;
  const auto id = static_cast<pid_t>(pid);
  // Signal 0 delivers nothing and only checks that the process exists. EPERM means it does exist
  // but may not be signalled by this user.
  return id == ::getpid() || ::kill(id, 0) == 0 || errno == EPERM;
}

std::size_t FileSystem::removeStaleTemporaries(const Path& folder) {
  std::size_t removed = 0;
  for (const Path& entry : listFolder(folder)) {
    const auto writer = temporaryWriter(entry.filename().string());
    std::error_code error;
    // A running writer, this process included, may still be about to rename its file, so that file
    // stays. If a pid has been reused, the leftover waits until a later call finds the pid free.
    if (!writer || isProcessRunning(*writer) || !std::filesystem::is_regular_file(entry, error)) continue;
    if (std::filesystem::remove(entry, error)) ++removed;
  }
  return removed;
}

// Made absolute first, because a file URL cannot express a path relative to the current folder. A
// space in the path comes out as %20.
std::string FileSystem::pathToUrl(const Path& path) {
  std::error_code error;
  Path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  return QUrl::fromLocalFile(QString::fromStdString(absolute.string()))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

std::optional<FileSystem::Path> FileSystem::urlToPath(const std::string& url) {
  if (url.empty()) return std::nullopt;
  // Returned as it stands, so a "%20" in it is not decoded, unlike in a file URL. Other schemes
  // give nullopt below.
  if (url.front() == '/') return Path(url);  // already a native path
  const QUrl parsed(QString::fromStdString(url));
  if (!parsed.isValid() || !parsed.isLocalFile()) return std::nullopt;
  const QString local = parsed.toLocalFile();
  if (local.isEmpty()) return std::nullopt;
  return Path(local.toStdString());
}

void FileSystem::readFileAsync(const Path& path, std::function<void(std::optional<Bytes>)> done) {
  runInBackground<std::optional<Bytes>>([path] { return readFile(path); }, std::move(done));
}

// Path and data are held by the queued work itself, since it runs after this call has returned.
void FileSystem::writeFileAsync(const Path& path, Bytes data, std::function<void(bool)> done, unsigned newFileMode) {
  runInBackground<bool>(
      [path, data = std::move(data), newFileMode] { return writeFileAtomically(path, data, newFileMode); },
      std::move(done));
}

void FileSystem::removeAsync(const Path& path, std::function<void(bool)> done) {
  runInBackground<bool>([path] { return remove(path); }, std::move(done));
}

void FileSystem::listEntriesAsync(const Path& folder, std::function<void(FolderListing)> done) {
  runInBackground<FolderListing>([folder] { return listEntries(folder); }, std::move(done));
}

}  // namespace ossel
