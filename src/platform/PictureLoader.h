#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/BitmapData.h"

namespace ossel {

// Loads a picture file (PNG, JPEG...) named by a file URL or a path and decodes it
// into plain pixels, in the background (PictureJobs, PictureDecoder: regular files
// only, within the decoder's memory budget). Progress reports the share of the file
// read (0 to 1); the completion carries the pixels, or nothing when the file cannot
// be read or decoded, or has not been within TIME_LIMIT. Both are posted to the
// calling thread's loop, never called inside load(). A new load() or close() drops
// what a load still under way would report, and so does destroying the loader.
class PictureLoader {
 public:
  using Progress = std::function<void(double ratio)>;
  using Complete = std::function<void(std::optional<BitmapData> bitmap)>;
  static constexpr std::chrono::seconds TIME_LIMIT{15};

  PictureLoader();
  virtual ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  void load(const std::string& urlOrPath, Progress progress, Complete complete);
  void close();
  [[nodiscard]] bool isLoading() const;

 private:
  // The current load: set to false when it is dropped.
  std::shared_ptr<std::atomic<bool>> _current;
  std::shared_ptr<bool> _loading;
};

}  // namespace ossel
