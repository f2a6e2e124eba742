#include "workers/WorkerPixieLoad.h"

#include <optional>
#include <system_error>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/IntegerFit.h"
#include "platform/PictureJobs.h"
#include "utils/DebugLog.h"
#include "workers/WorkerDataManager.h"
#include "workers/WorkerPixieFiles.h"

namespace ossel {
namespace {

constexpr const char* FILE_SCHEME = "file:";

const Value& at(const Value& arguments, std::size_t index) {
  static const Value absent;
  return arguments.is_array() && index < arguments.size() ? arguments[index] : absent;
}

// Whether `file` lies directly inside `folder`, links and ".." resolved. A path that
// does not even name the folder is told apart without touching the file system, so a
// picture on a mount that does not answer holds nothing up here.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  const auto canonicalFolder = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  const auto lexical = std::filesystem::absolute(file, error).lexically_normal();
  if (error || (lexical.parent_path() != folder.lexically_normal() && lexical.parent_path() != canonicalFolder)) {
    return false;
  }
  const auto canonicalFile = std::filesystem::weakly_canonical(file, error);
  return !error && canonicalFile.parent_path() == canonicalFolder;
}

}  // namespace

struct WorkerPixieLoad::Request {
  std::string url;
  std::filesystem::path file;
  bool isThumbnail = false;
  std::string key;
  std::string uniqueId;
  PictureDecoder::Options options;
};

WorkerPixieLoad::WorkerPixieLoad(PixieCaches& caches, ImagesFolder imagesFolder, StoreLookup store)
    : _caches(caches), _imagesFolder(std::move(imagesFolder)), _store(std::move(store)) {}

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
  auto request = std::make_shared<Request>();
  request->url = at(arguments, 0).is_string() ? at(arguments, 0).get<std::string>() : "";
  request->isThumbnail = at(arguments, 1).is_boolean() && at(arguments, 1).get<bool>();
  // A width that does not fit an int adds nothing.
  const int addWidth = IntegerFit::of<int>(at(arguments, 3)).value_or(0);
  request->uniqueId = at(arguments, 5).is_string() ? at(arguments, 5).get<std::string>() : "";

  PixieCaches::Cache& cache = request->isThumbnail ? _caches.bmdObjectThumbnail() : _caches.bmdObjectLarge();
  request->key = request->url + request->uniqueId;
  if (const auto hit = cache.find(request->key); hit != cache.end()) {
    return deliver(reply, hit->second, request->uniqueId);
  }

  // Only files on this device are read, thumbnails only from the images folder.
  const auto path = request->url.rfind(FILE_SCHEME, 0) == 0 ? FileSystem::urlToPath(request->url) : std::nullopt;
  const bool inImagesFolder = path && isInside(*path, _imagesFolder());
  if (!path || (request->isThumbnail && !inImagesFolder)) {
    if (!request->url.empty()) DebugLog::log("loadPixies: refused " + request->url);
    return fail(reply, request->uniqueId);
  }
  request->file = *path;
  // The cut width arrives as a whole number; the large picture never exceeds it.
  const int targetWidth = IntegerFit::addClamped(static_cast<int>(STAGE_REFERENCE_WIDTH), addWidth);
  if (!request->isThumbnail) request->options.maxWidth = std::max(1, targetWidth);
  WorkerDataManager* store = _store();
  if (inImagesFolder || store == nullptr) {
    if (!inImagesFolder) return fail(reply, request->uniqueId);
    return decode(request, reply);
  }
  // A full picture outside the images folder is one the user chose: a stored photo
  // group holds it.
  const std::weak_ptr<bool> flag = _alive;
  WorkerPixieFiles::readPhotoGroups(
      *store, [this, flag, request, reply](std::optional<WorkerDataManager::UnitList> groups) {
        if (flag.expired()) return;
        if (!groups || !WorkerPixieFiles::namesPicture(*groups, request->url)) {
          DebugLog::log("loadPixies: no photo group holds " + request->url);
          return fail(reply, request->uniqueId);
        }
        decode(request, reply);
      });
}

void WorkerPixieLoad::decode(std::shared_ptr<const Request> request, const PendingReply& reply) {
  const std::weak_ptr<bool> flag = _alive;
  // A large picture tells how much of its file has been read; a thumbnail is small
  // and says so once, when it is read.
  PictureJobs::Progress progress;
  if (!request->isThumbnail) {
    progress = [reply, uniqueId = request->uniqueId](double ratio) { reply.progressValues({ratio, uniqueId}); };
  }
  const bool reportsProgress = static_cast<bool>(progress);
  PictureJobs::run<PictureDecoder::Result>(
      [request, reportsProgress](const PictureJobs::Progress& report) {
        return PictureDecoder::decodeFile(request->file, request->options,
                                          reportsProgress ? report : PictureJobs::Progress());
      },
      TIME_LIMIT, std::move(progress),
      [this, flag, request, reply](std::optional<PictureDecoder::Result> decoded) {
        if (flag.expired()) return;
        if (!decoded) {
          DebugLog::log("loadPixies: no answer in time from " + request->url);
          return fail(reply, request->uniqueId);
        }
        if (!decoded->ok()) {
          DebugLog::log("loadPixies: not a readable picture: " + request->url);
          return fail(reply, request->uniqueId);
        }
        if (request->isThumbnail) reply.progressValues({1.0, request->uniqueId});
        deliver(reply, decoded->bitmap, request->uniqueId);
        if (request->isThumbnail) remember(_caches.bmdObjectThumbnail(), request->key, std::move(decoded->bitmap));
      });
}

}  // namespace ossel
