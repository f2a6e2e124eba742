#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace ossel {

class AssetManager;

// Loads the application's asset folders into the shared asset store and reports the
// outcome as display-list events. It is never shown: it only uses the display list's
// event system, so listeners attach with addEventListener(LoaderSystem::SUCCESS, ...).
//
// "progress" carries the loaded share (0 to 100), "success" the value 100 and "fail"
// no value. Every event bubbles and arrives on a later run-loop turn, never inside
// initialize(). Make it with std::make_shared.
class LoaderSystem : public DisplayObject {
 public:
  static constexpr const char* PROGRESS = "progress";
  static constexpr const char* SUCCESS = "success";
  static constexpr const char* FAIL = "fail";

  explicit LoaderSystem(std::shared_ptr<AssetManager> assetStore);

  [[nodiscard]] const std::shared_ptr<AssetManager>& assetStore() const { return _assetStore; }

  // Appends a folder, relative to the install directory (or absolute), to the queue.
  void addQue(const std::string& folder);
  [[nodiscard]] const std::vector<std::string>& queuedFolders() const { return _folders; }

  // Starts the load. A missing or empty folder adds nothing and is no error.
  void initialize();

 private:
  void reportProgress(double ratio);
  void reportError(const std::string& message);
  void reportCompletion();
  void postSuccess();

  std::shared_ptr<AssetManager> _assetStore;
  std::vector<std::string> _folders;
  // Set by the first error of a load: its completion is then not a success.
  bool _failed = false;
};

}  // namespace ossel
