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
//
// Files come from the application itself or from the user's storage folder. A file
// of the application that does not load is an error of the load; a stored file that
// does not load (one the user may have put there) is skipped and only reported.
//
// An SVG texture is loaded as its source and size, and drawn by the texture when a
// frame first shows it, at the density it is shown at. The store holds such textures
// weakly: getTexture() hands out the one in use, or a new undrawn one when nothing
// holds it any more, so pictures no view shows take no memory.
class AssetManager {
 public:
  enum class Origin { Application, Stored };

  // `scaleFactor` is the texture scale id (1..4).
  explicit AssetManager(double scaleFactor = 1);
  ~AssetManager();
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  [[nodiscard]] double scaleFactor() const { return _scaleFactor; }

  void enqueue(const std::string& folderOrFile, Origin origin = Origin::Application);
  [[nodiscard]] int numQueuedAssets() const { return static_cast<int>(_queue.size()); }
  [[nodiscard]] bool isLoading() const { return _loading; }
  // Loads the queue. onProgress gets ratios from 0 to 1 (1 exactly once, last);
  // onError gets one message per application file that failed and onSkipped one per
  // stored file that failed (the load goes on either way); onComplete runs after the
  // final progress. Every callback arrives on a later event-loop turn.
  void loadQueue(std::function<void(double ratio)> onProgress,
                 std::function<void(const std::string& message)> onError = {},
                 std::function<void()> onComplete = {},
                 std::function<void(const std::string& message)> onSkipped = {});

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
    Origin origin = Origin::Application;
  };

  void enqueueFolder(const std::string& root, const std::string& folder, Origin origin);
  void enqueueFile(const std::string& path, const std::string& name, Origin origin);
  void loadNext();
  // Drops the SVG texture of the name, and disposes the one in use when asked.
  void forget(const std::string& name, bool dispose);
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
  std::function<void(const std::string&)> _onSkipped;
  // Textures held for good (pictures, and those added by name). A name is in this map
  // or in the SVG maps, never in both: the latest load or addition has it.
  std::map<std::string, std::shared_ptr<Texture>> _textures;
  // SVG textures: an undrawn one per name, copied for use, and the copy in use.
  std::map<std::string, std::shared_ptr<Texture>> _undrawn;
  mutable std::map<std::string, std::weak_ptr<Texture>> _inUse;
  std::map<std::string, Value> _objects;
  std::map<std::string, std::string> _sounds;
  std::unique_ptr<QObject> _context;
};

}  // namespace ossel
