#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/display/Texture.h"

class QObject;

namespace ossel {

// Loads and names the application's assets. enqueue() collects files of folders
// (recursively) or single files; loadQueue() loads them one per event-loop turn and
// reports progress, errors and completion asynchronously:
// - textures: .svg rasterised at the scale factor (the SVG's size is its size in
//   points), .png/.jpg at scale 1. A file directly in the enqueued folder (or in a
//   folder named "textures") is named by its base name; a file in a subfolder is an
//   atlas entry "Folder/name" (assets/textures/Help/quick_help.svg -> "Help/quick_help").
// - data: .json parsed into a Value by base name ("dbScript").
// - sounds: .mp3/.wav/.ogg recorded by base name with their path.
// A missing or empty folder adds nothing.
class AssetManager {
 public:
  // `scaleFactor` is the texture scale id (1..4).
  explicit AssetManager(double scaleFactor = 1);
  ~AssetManager();
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  [[nodiscard]] double scaleFactor() const { return _scaleFactor; }

  void enqueue(const std::string& folderOrFile);
  [[nodiscard]] int numQueuedAssets() const { return static_cast<int>(_queue.size()); }
  [[nodiscard]] bool isLoading() const { return _loading; }
  // Loads the queue. onProgress gets ratios from 0 to 1 (1 exactly once, last);
  // onError gets one message per file that failed (the load goes on); onComplete
  // runs after the final progress. Every callback arrives on a later event-loop turn.
  void loadQueue(std::function<void(double ratio)> onProgress,
                 std::function<void(const std::string& message)> onError = {},
                 std::function<void()> onComplete = {});

  // Null when unknown.
  [[nodiscard]] std::shared_ptr<Texture> getTexture(const std::string& name) const;
  // Names in order, optionally only those starting with `prefix`.
  [[nodiscard]] std::vector<std::string> getTextureNames(const std::string& prefix = {}) const;
  void addTexture(const std::string& name, std::shared_ptr<Texture> texture);
  // Disposes the texture unless `dispose` is false.
  void removeTexture(const std::string& name, bool dispose = true);

  // Null when unknown.
  [[nodiscard]] const Value* getObject(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> getObjectNames(const std::string& prefix = {}) const;
  void addObject(const std::string& name, Value value);
  void removeObject(const std::string& name);

  // The file path of a sound, empty when unknown.
  [[nodiscard]] std::string getSoundPath(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> getSoundNames(const std::string& prefix = {}) const;
  void addSound(const std::string& name, const std::string& path);

  // Forgets every asset and the queue (textures are disposed).
  void purge();

 private:
  struct QueuedFile {
    std::string path;
    std::string name;
  };

  void enqueueFolder(const std::string& root, const std::string& folder);
  void enqueueFile(const std::string& path, const std::string& name);
  void loadNext();
  // Empty on success, else the error message.
  std::string loadFile(const QueuedFile& file);

  double _scaleFactor;
  std::vector<QueuedFile> _queue;
  std::vector<QueuedFile> _loadingFiles;
  std::size_t _loadIndex = 0;
  bool _loading = false;
  std::function<void(double)> _onProgress;
  std::function<void(const std::string&)> _onError;
  std::function<void()> _onComplete;
  std::map<std::string, std::shared_ptr<Texture>> _textures;
  std::map<std::string, Value> _objects;
  std::map<std::string, std::string> _sounds;
  std::unique_ptr<QObject> _context;
};

}  // namespace ossel
