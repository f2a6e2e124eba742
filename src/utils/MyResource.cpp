/*
 * Keeps the asset store and the animation clock in one function-local static and builds images
 * from the store's textures. A lookup asks the store first and falls back to a single placeholder
 * texture, made on first need and then shared by later images. Until a store has been set, each
 * lookup ends in the placeholder.
 */
#include "utils/MyResource.h"

#include <utility>

#include "lib/AnimationClock.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "utils/DebugLog.h"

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

std::shared_ptr<Image> MyResource::getImage(const std::string& textureName) {
  const auto& store = shared().assetStore;
  // A store that is not set counts as a missing texture, so an early call still gets an image
  // instead of dereferencing null.
  std::shared_ptr<Texture> texture = store ? store->getTexture(textureName) : nullptr;
  if (!texture || texture->isDisposed()) {
    DebugLog::log("MyResource: no texture named \"" + textureName + "\"; showing the placeholder");
    texture = placeholderTexture();
  }
  auto image = std::make_shared<Image>(std::move(texture));
  image->setSmoothing(true);
  return image;
}

std::shared_ptr<Texture> MyResource::placeholderTexture() {
  // A cached placeholder that has been disposed in the meantime is made anew, because getImage()
  // does not check the fallback again.
  if (!_placeholder || _placeholder->isDisposed()) {
    _placeholder = Texture::fromColor(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, PLACEHOLDER_COLOR);
  }
  return _placeholder;
}

}  // namespace ossel
