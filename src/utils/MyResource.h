#pragma once

#include <memory>
#include <string>

namespace ossel {

class AnimationClock;
class AssetManager;

// The one place through which the views of the main thread reach the shared asset
// store and the shared animation clock.
class MyResource {
 public:
  static MyResource& getInstance();

  // Process-wide values, set once by the document class during start-up.
  [[nodiscard]] static std::shared_ptr<AssetManager> assetStore();
  static void setAssetStore(std::shared_ptr<AssetManager> store);
  [[nodiscard]] static std::shared_ptr<AnimationClock> animationClock();
  static void setAnimationClock(std::shared_ptr<AnimationClock> clock);

  MyResource(const MyResource&) = delete;
  MyResource& operator=(const MyResource&) = delete;

 private:
  MyResource() = default;
};

}  // namespace ossel
