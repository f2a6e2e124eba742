#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ossel {

class AnimationClock;
class AssetManager;
class Image;
class Texture;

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

  // A new image of the named texture ("background_app", "Help/quick_help"); the caller
  // owns it. A name that no loaded atlas holds gives an image of a plainly visible
  // placeholder and a debug-log line, so a missing picture shows up on screen.
  [[nodiscard]] std::shared_ptr<Image> getImage(const std::string& textureName);

  // The picture shown for texture names that are not loaded.
  [[nodiscard]] std::shared_ptr<Texture> placeholderTexture();
  static constexpr double PLACEHOLDER_SIZE = 64;
  static constexpr std::uint32_t PLACEHOLDER_COLOR = 0xFFFF00FF;  // opaque magenta

  MyResource(const MyResource&) = delete;
  MyResource& operator=(const MyResource&) = delete;

 private:
  MyResource() = default;

  std::shared_ptr<Texture> _placeholder;
};

}  // namespace ossel
