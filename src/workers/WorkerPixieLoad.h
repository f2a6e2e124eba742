#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Value.h"
#include "workers/PendingReply.h"
#include "workers/PixieCaches.h"

namespace ossel {

// loadPixies: hands a thumbnail or a large picture to the main thread as raw ARGB
// pixels with its width, height and the asker's tag; a failure answers null, 0, 0
// and the tag too, so the view that asked learns of it whichever answer it gets. Thumbnails come only from the images folder and are kept in
// the thumbnail cache; a large picture is scaled down to the target width on the
// way (never up). Only file URLs are read.
class WorkerPixieLoad {
 public:
  static constexpr double STAGE_REFERENCE_WIDTH = 1080;
  // The thumbnail cache is trimmed to this many entries before each insert.
  static constexpr std::size_t THUMBNAIL_CACHE_TRIM = 10;

  using ImagesFolder = std::function<std::filesystem::path()>;
  WorkerPixieLoad(PixieCaches& caches, ImagesFolder imagesFolder);
  ~WorkerPixieLoad();
  WorkerPixieLoad(const WorkerPixieLoad&) = delete;
  WorkerPixieLoad& operator=(const WorkerPixieLoad&) = delete;

  // Arguments: URL, is thumbnail, scale (unused), added width, added height (unused), tag.
  void loadPixies(const Value& arguments, const PendingReply& reply);

  // 4 bytes a pixel: alpha, red, green, blue.
  [[nodiscard]] static Bytes argbBytes(const BitmapData& bitmap);

 private:
  void deliver(const PendingReply& reply, const BitmapData& bitmap, const std::string& uniqueId) const;
  static void fail(const PendingReply& reply, const std::string& uniqueId);
  void remember(PixieCaches::Cache& cache, const std::string& key, BitmapData bitmap);

  PixieCaches& _caches;
  ImagesFolder _imagesFolder;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
