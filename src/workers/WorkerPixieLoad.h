#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/PictureDecoder.h"
#include "platform/Value.h"
#include "workers/PendingReply.h"
#include "workers/PixieCaches.h"

namespace ossel {

class WorkerDataManager;

// loadPixies: hands a thumbnail or a large picture to the main thread as raw ARGB
// pixels with its width, height and the asker's tag; a failure answers null, 0, 0
// and the tag too, so the view that asked learns of it whichever answer it gets.
// Thumbnails come only from the images folder and are kept in the thumbnail cache;
// a large picture comes from the images folder or is one a stored photo group holds
// (a picture the user chose), is scaled down to the target width on the way (never
// up) and reports its progress while its file is read. Only regular files behind
// file URLs are read, and a load that has not ended within TIME_LIMIT is answered
// as failed, so the answers after it go on.
class WorkerPixieLoad {
 public:
  static constexpr double STAGE_REFERENCE_WIDTH = 1080;
  // The thumbnail cache is trimmed to this many entries before each insert.
  static constexpr std::size_t THUMBNAIL_CACHE_TRIM = 10;
  // A load that has not ended by then is answered as failed.
  static constexpr std::chrono::seconds TIME_LIMIT{15};

  using ImagesFolder = std::function<std::filesystem::path()>;
  using StoreLookup = std::function<WorkerDataManager*()>;
  WorkerPixieLoad(PixieCaches& caches, ImagesFolder imagesFolder, StoreLookup store);
  ~WorkerPixieLoad();
  WorkerPixieLoad(const WorkerPixieLoad&) = delete;
  WorkerPixieLoad& operator=(const WorkerPixieLoad&) = delete;

  // Arguments: URL, is thumbnail, scale (unused), added width, added height (unused), tag.
  void loadPixies(const Value& arguments, const PendingReply& reply);

  // 4 bytes a pixel: alpha, red, green, blue.
  [[nodiscard]] static Bytes argbBytes(const BitmapData& bitmap);

 private:
  struct Request;
  void decode(std::shared_ptr<const Request> request, const PendingReply& reply);
  void deliver(const PendingReply& reply, const BitmapData& bitmap, const std::string& uniqueId) const;
  static void fail(const PendingReply& reply, const std::string& uniqueId);
  void remember(PixieCaches::Cache& cache, const std::string& key, BitmapData bitmap);

  PixieCaches& _caches;
  ImagesFolder _imagesFolder;
  StoreLookup _store;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
