#include "lib/LoaderSystem.h"

#include <filesystem>
#include <utility>

#include "platform/ApplicationDirectory.h"
#include "platform/RunLoop.h"
#include "platform/display/AssetManager.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

std::string resolveAgainstInstallDirectory(const std::string& folder) {
  const std::filesystem::path path(folder);
  if (path.is_absolute()) return path.string();
  return (ApplicationDirectory::root() / path).string();
}

}  // namespace

LoaderSystem::LoaderSystem(std::shared_ptr<AssetManager> assetStore) : _assetStore(std::move(assetStore)) {}

void LoaderSystem::addQue(const std::string& folder) { _folders.push_back(folder); }

void LoaderSystem::initialize() {
  _failed = false;
  // The document class may have put files straight into the store's queue; they
  // load in this run even when no folder was queued here.
  if (!_assetStore || (_folders.empty() && _assetStore->numQueuedAssets() == 0)) {
    postSuccess();
    return;
  }
  for (const std::string& folder : _folders) _assetStore->enqueue(resolveAgainstInstallDirectory(folder));
  DebugLog::log("LoaderSystem: loading " + std::to_string(_assetStore->numQueuedAssets()) + " assets");

  // Each picture is rasterised while the queue loads, so nothing waits for a
  // background upload once the load reports completion.
  const std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
  auto alive = [weakSelf] { return std::static_pointer_cast<LoaderSystem>(weakSelf.lock()); };
  _assetStore->loadQueue(
      [alive](double ratio) {
        if (auto self = alive()) self->reportProgress(ratio);
      },
      [alive](const std::string& message) {
        if (auto self = alive()) self->reportError(message);
      },
      [alive] {
        if (auto self = alive()) self->reportCompletion();
      },
      [](const std::string& message) { DebugLog::log("LoaderSystem: skipped a stored file: " + message); });
}

void LoaderSystem::reportProgress(double ratio) { dispatchEventWith(PROGRESS, true, ratio * 100.0); }

void LoaderSystem::reportError(const std::string& message) {
  DebugLog::log("LoaderSystem: " + message);
  _failed = true;
  dispatchEventWith(FAIL, true);
}

void LoaderSystem::reportCompletion() {
  // A load with errors has already said so; calling it a success would start the
  // application without its assets.
  if (_failed) return;
  dispatchEventWith(SUCCESS, true, 100);
}

void LoaderSystem::postSuccess() {
  const std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
  RunLoop::current().post([weakSelf] {
    if (auto self = weakSelf.lock()) self->dispatchEventWith(SUCCESS, true, 100);
  });
}

}  // namespace ossel
