#include "FullStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace ossel::test {

namespace {

// Atomic, so that one thread can switch it while a connection on another is writing.
std::atomic<bool> storageFull{false};
// Found by the first FullStorageLayer and kept until the process ends. The functions below use it
// without a check, so none may run before that.
sqlite3_vfs* realLayer = nullptr;

// Our file: the real layer's file lies right behind it.
struct LayerFile {
  // Must stay the first member: the engine hands back a sqlite3_file pointer, which innerOf()
  // casts to LayerFile.
  sqlite3_file base;
  // Points into the block the engine allocated for this record, so it is never freed on its own.
  sqlite3_file* inner;
};

sqlite3_file* innerOf(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file)->inner; }
// Needs a file that was opened: the real layer's pMethods is null otherwise.
const sqlite3_io_methods& real(sqlite3_file* file) { return *innerOf(file)->pMethods; }

int refuseWrite() {
  errno = ENOSPC;
  return SQLITE_FULL;
}

int layerClose(sqlite3_file* file) { return real(file).xClose(innerOf(file)); }
int layerRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  return real(file).xRead(innerOf(file), data, amount, offset);
}
// A full disk still takes writes over bytes a file already has.
int layerWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (storageFull) {
    // In a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192 and pass; at offset 8192 they
    // would end at 12288 and are refused. When the size cannot be read, the real layer decides.
    sqlite3_int64 size = 0;
    if (real(file).xFileSize(innerOf(file), &size) == SQLITE_OK && offset + amount > size) return refuseWrite();
  }
  return real(file).xWrite(innerOf(file), data, amount, offset);
}
int layerTruncate(sqlite3_file* file, sqlite3_int64 size) { return real(file).xTruncate(innerOf(file), size); }
int layerSync(sqlite3_file* file, int flags) { return real(file).xSync(innerOf(file), flags); }
int layerFileSize(sqlite3_file* file, sqlite3_int64* size) { return real(file).xFileSize(innerOf(file), size); }
int layerLock(sqlite3_file* file, int level) { return real(file).xLock(innerOf(file), level); }
int layerUnlock(sqlite3_file* file, int level) { return real(file).xUnlock(innerOf(file), level); }
int layerCheckReservedLock(sqlite3_file* file, int* out) { return real(file).xCheckReservedLock(innerOf(file), out); }
int layerFileControl(sqlite3_file* file, int operation, void* argument) {
  return real(file).xFileControl(innerOf(file), operation, argument);
}
int layerSectorSize(sqlite3_file* file) { return real(file).xSectorSize(innerOf(file)); }
int layerDeviceCharacteristics(sqlite3_file* file) { return real(file).xDeviceCharacteristics(innerOf(file)); }
// Growing the index file needs new room; mapping what it has already does not.
int layerShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
  if (storageFull && extend != 0) {
    // Asked with extend 0, the real layer answers SQLITE_OK and a null pointer for a region that
    // does not exist yet. Just that answer becomes an error; a region already there, or a failure
    // of another kind, goes back unchanged.
    const int status = real(file).xShmMap(innerOf(file), page, pageSize, 0, out);
    if (status != SQLITE_OK || *out != nullptr) return status;
    // The engine asks for the system error through xGetLastError, which SQLite's Unix layer
    // answers from errno.
    errno = ENOSPC;
    return SQLITE_IOERR_SHMSIZE;
  }
  return real(file).xShmMap(innerOf(file), page, pageSize, extend, out);
}
int layerShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return real(file).xShmLock(innerOf(file), offset, count, flags);
}
void layerShmBarrier(sqlite3_file* file) { real(file).xShmBarrier(innerOf(file)); }
int layerShmUnmap(sqlite3_file* file, int deleteFlag) { return real(file).xShmUnmap(innerOf(file), deleteFlag); }

// Version 2 is the one that brings the shared-memory calls, which write-ahead mode needs to share
// a database between connections. The entries are matched by position, so their order must follow
// sqlite3_io_methods.
const sqlite3_io_methods layerMethods = {
    2,  // no memory-mapped reads: the engine reads through xRead
    layerClose, layerRead, layerWrite, layerTruncate, layerSync, layerFileSize, layerLock, layerUnlock,
    layerCheckReservedLock, layerFileControl, layerSectorSize, layerDeviceCharacteristics, layerShmMap,
    layerShmLock, layerShmBarrier, layerShmUnmap, nullptr, nullptr};

int layerOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<LayerFile*>(file);
  // The engine allocates szOsFile bytes for each file, and the constructor makes that enough for
  // both records.
  ours->inner = reinterpret_cast<sqlite3_file*>(ours + 1);
  const int status = realLayer->xOpen(realLayer, name, ours->inner, flags, outFlags);
  // The engine calls xClose on any file whose pMethods is set, even after a failed open. Copying
  // the null keeps it from closing a real file that was never opened.
  ours->base.pMethods = ours->inner->pMethods != nullptr ? &layerMethods : nullptr;
  return status;
}
// Here and below the real layer gets its own record, not the one the engine passes: it may look
// there for private data (pAppData), which is null in ours.
int layerDelete(sqlite3_vfs*, const char* name, int syncDir) { return realLayer->xDelete(realLayer, name, syncDir); }
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realLayer->xAccess(realLayer, name, flags, out);
}
int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realLayer->xFullPathname(realLayer, name, size, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) { return realLayer->xDlOpen(realLayer, name); }
void layerDlError(sqlite3_vfs*, int size, char* out) { realLayer->xDlError(realLayer, size, out); }
void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return realLayer->xDlSym(realLayer, handle, symbol);
}
void layerDlClose(sqlite3_vfs*, void* handle) { realLayer->xDlClose(realLayer, handle); }
int layerRandomness(sqlite3_vfs*, int size, char* out) { return realLayer->xRandomness(realLayer, size, out); }
int layerSleep(sqlite3_vfs*, int microseconds) { return realLayer->xSleep(realLayer, microseconds); }
int layerCurrentTime(sqlite3_vfs*, double* now) { return realLayer->xCurrentTime(realLayer, now); }
int layerGetLastError(sqlite3_vfs*, int size, char* out) { return realLayer->xGetLastError(realLayer, size, out); }
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return realLayer->xCurrentTimeInt64(realLayer, now);
}

// Static, so that a connection opened through it may outlive the stand-in.
sqlite3_vfs layer;

}  // namespace

FullStorageLayer::FullStorageLayer() {
  // Done once per process. Looking up the default again while our layer holds that place would
  // find our own, and each forwarded call would then call itself without end.
  if (realLayer == nullptr) {
    realLayer = sqlite3_vfs_find(nullptr);
    // The file size covers both records: with 8-byte pointers LayerFile takes 16 bytes, so a real
    // file of 120 bytes makes 136.
    layer = sqlite3_vfs{2,
                        static_cast<int>(sizeof(LayerFile)) + realLayer->szOsFile,
                        realLayer->mxPathname,
                        nullptr,
                        "ossel-full-storage",
                        nullptr,
                        layerOpen,
                        layerDelete,
                        layerAccess,
                        layerFullPathname,
                        layerDlOpen,
                        layerDlError,
                        layerDlSym,
                        layerDlClose,
                        layerRandomness,
                        layerSleep,
                        layerCurrentTime,
                        layerGetLastError,
                        layerCurrentTimeInt64,
                        nullptr,
                        nullptr,
                        nullptr};
  }
  storageFull = false;
  // The 1 makes this the default for connections opened from now on without naming a layer; those
  // already open stay with theirs.
  sqlite3_vfs_register(&layer, 1);
}

FullStorageLayer::~FullStorageLayer() {
  // Connections opened through the layer can still be in use, and would go on being refused if the
  // flag stayed set.
  storageFull = false;
  sqlite3_vfs_unregister(&layer);
  // Once the default is unregistered, SQLite picks some other layer for it; registering the real
  // one again with 1 settles which.
  sqlite3_vfs_register(realLayer, 1);
}

void FullStorageLayer::setFull(bool full) { storageFull = full; }

SmallDisk::SmallDisk(std::size_t megabytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ossel-small-disk-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in place, so afterwards the pattern is the
  // folder's path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    _reason = std::string("no folder to mount on: ") + std::strerror(errno);
    return;
  }
  // Set before mounting, so that the destructor removes the folder even when the mount is refused.
  _path = pattern;
  const std::string size = "size=" + std::to_string(megabytes) + "m";
  if (::mount("tmpfs", _path.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    _reason = std::string("a small tmpfs cannot be mounted here (") + std::strerror(errno) +
              "); the full storage is only simulated";
    return;
  }
  _mounted = true;
}

SmallDisk::~SmallDisk() {
  // Detaching takes the disk out of the folder tree at once, even while a file on it is open,
  // which a plain unmount would refuse. The removal below then meets only the folder itself.
  if (_mounted) ::umount2(_path.c_str(), MNT_DETACH);
  std::error_code ignored;
  if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
}

void SmallDisk::fill() {
  const std::string filler = (_path / "filler").string();
  // Appending lets a second fill() carry on behind an existing filler instead of writing over its
  // bytes.
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(64 * 1024, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Whole blocks can stop short of the end, so single bytes take up what is left.
  while (::write(fd, block.data(), 1) == 1) {
  }
  ::close(fd);
}

void SmallDisk::free() {
  std::error_code ignored;
  std::filesystem::remove(_path / "filler", ignored);
}

}  // namespace ossel::test
