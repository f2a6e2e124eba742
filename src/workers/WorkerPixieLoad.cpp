#include "workers/WorkerPixieLoad.h"

#include <optional>
#include <system_error>
#include <utility>

#include "platform/BackgroundWork.h"
#include "platform/FileSystem.h"
#include "platform/PictureDecoder.h"
#include "utils/DebugLog.h"
#include "platform/IntegerFit.h"

namespace ossel {
namespace {

constexpr const char* FILE_SCHEME = "file:";

const Value& at(const Value& arguments, std::size_t index) {
  static const Value absent;
  return arguments.is_array() && index < arguments.size() ? arguments[index] : absent;
}

// Whether `file` lies directly inside `folder`, links and ".." resolved.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const auto canonicalFolder = std::filesystem::weakly_canonical(folder, error);
  if (error || folder.empty()) return false;
  const auto canonicalFile = std::filesystem::weakly_canonical(file, error);
  return !error && canonicalFile.parent_path() == canonicalFolder;
}

}  // namespace

WorkerPixieLoad::WorkerPixieLoad(PixieCaches& caches, ImagesFolder imagesFolder)
    : _caches(caches), _imagesFolder(std::move(imagesFolder)) {}

WorkerPixieLoad::~WorkerPixieLoad() = default;

Bytes WorkerPixieLoad::argbBytes(const BitmapData& bitmap) {
  Bytes bytes;
  bytes.reserve(bitmap.pixels.size() * 4);
  for (const std::uint32_t pixel : bitmap.pixels) {
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 24));
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 16));
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 8));
    bytes.push_back(static_cast<std::uint8_t>(pixel));
  }
  return bytes;
}

void WorkerPixieLoad::deliver(const PendingReply& reply, const BitmapData& bitmap, const std::string& uniqueId) const {
  reply.answerValues({Value::binary(argbBytes(bitmap)), bitmap.width, bitmap.height, uniqueId});
}

void WorkerPixieLoad::fail(const PendingReply& reply, const std::string& uniqueId) {
  reply.answerValues({nullptr, 0, 0, uniqueId});
}

void WorkerPixieLoad::remember(PixieCaches::Cache& cache, const std::string& key, BitmapData bitmap) {
  while (cache.size() > THUMBNAIL_CACHE_TRIM) cache.erase(cache.begin());
  cache[key] = std::move(bitmap);
}

void WorkerPixieLoad::loadPixies(const Value& arguments, const PendingReply& reply) {
  const std::string url = at(arguments, 0).is_string() ? at(arguments, 0).get<std::string>() : "";
  const bool isThumbnail = at(arguments, 1).is_boolean() && at(arguments, 1).get<bool>();
  // A width that does not fit an int adds nothing.
  const int addWidth = IntegerFit::of<int>(at(arguments, 3)).value_or(0);
  const std::string uniqueId = at(arguments, 5).is_string() ? at(arguments, 5).get<std::string>() : "";

  PixieCaches::Cache& cache = isThumbnail ? _caches.bmdObjectThumbnail() : _caches.bmdObjectLarge();
  const std::string key = url + uniqueId;
  if (const auto hit = cache.find(key); hit != cache.end()) return deliver(reply, hit->second, uniqueId);

  // Only files on this device are read, and thumbnails only from the images folder.
  const auto path = url.rfind(FILE_SCHEME, 0) == 0 ? FileSystem::urlToPath(url) : std::nullopt;
  if (!path || !FileSystem::exists(*path) || (isThumbnail && !isInside(*path, _imagesFolder()))) {
    if (!url.empty()) DebugLog::log("loadPixies: refused " + url);
    return fail(reply, uniqueId);
  }
  PictureDecoder::Options options;
  // The cut width arrives as a whole number; the large picture never exceeds it.
  const int targetWidth = IntegerFit::addClamped(static_cast<int>(STAGE_REFERENCE_WIDTH), addWidth);
  if (!isThumbnail) options.maxWidth = std::max(1, targetWidth);
  const std::filesystem::path file = *path;
  const std::weak_ptr<bool> flag = _alive;
  BackgroundWork::run<PictureDecoder::Result>(
      [file, options] { return PictureDecoder::decodeFile(file, options); },
      [this, flag, reply, url, key, uniqueId, isThumbnail](PictureDecoder::Result decoded) {
        if (flag.expired()) return;
        if (!decoded.ok()) {
          DebugLog::log("loadPixies: not a readable picture: " + url);
          return fail(reply, uniqueId);
        }
        reply.progressValues({1.0, uniqueId});
        deliver(reply, decoded.bitmap, uniqueId);
        if (isThumbnail) remember(_caches.bmdObjectThumbnail(), key, std::move(decoded.bitmap));
      });
}

}  // namespace ossel
