#include "utils/MyResource.h"

#include <utility>

#include "lib/AnimationClock.h"

namespace ossel {
namespace {

// Main thread only: the worker thread has no resource hub.
struct SharedResources {
  std::shared_ptr<AssetManager> assetStore;
  std::shared_ptr<AnimationClock> animationClock;
};

SharedResources& shared() {
  static SharedResources resources;
  return resources;
}

}  // namespace

MyResource& MyResource::getInstance() {
  static MyResource instance;
  return instance;
}

std::shared_ptr<AssetManager> MyResource::assetStore() { return shared().assetStore; }

void MyResource::setAssetStore(std::shared_ptr<AssetManager> store) {
  shared().assetStore = std::move(store);
}

std::shared_ptr<AnimationClock> MyResource::animationClock() { return shared().animationClock; }

void MyResource::setAnimationClock(std::shared_ptr<AnimationClock> clock) {
  shared().animationClock = std::move(clock);
}

}  // namespace ossel
