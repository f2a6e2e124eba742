#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ossel {

class AssetManager;
class Texture;

// The pictures the two preloaders show. They ship with the program (assets/preloader)
// and are read synchronously, so nothing the preloaders show waits for the asset load.
//
// The preloader atlases are the folders assets/preloader/atlas1 and atlas2, one SVG
// per texture named after the texture. add() puts every texture of both atlases into
// the asset store under its own name; remove() takes out and disposes exactly the
// textures it put in (a later asset with the same name, loaded by the application,
// stays).
class GraphicEmbed {
 public:
  static constexpr const char* PRELOADER_ATLAS_1 = "preloaderTextureAtlas1";
  static constexpr const char* PRELOADER_ATLAS_2 = "preloaderTextureAtlas2";

  // The static splash's pictures, rasterised at `scale` pixels per point; null when
  // the file is missing.
  [[nodiscard]] static std::shared_ptr<Texture> PreloaderBackground(double scale = 1);
  [[nodiscard]] static std::shared_ptr<Texture> PreloaderBitmapContent(double scale = 1);

  // The folder of one preloader atlas by its name.
  [[nodiscard]] static std::filesystem::path atlasFolder(const std::string& atlasName);
  // The texture names of an atlas, from its folder, in name order.
  [[nodiscard]] static std::vector<std::string> atlasTextureNames(const std::string& atlasName);

  // Rasterises both preloader atlases at the store's scale and adds their textures.
  void addPreloaderAtlases(AssetManager& store);
  // Removes and disposes what addPreloaderAtlases added.
  void removePreloaderAtlases(AssetManager& store);
  [[nodiscard]] bool hasPreloaderAtlases() const { return !_added.empty(); }

 private:
  void addAtlas(AssetManager& store, const std::string& atlasName);

  std::vector<std::pair<std::string, std::shared_ptr<Texture>>> _added;
};

}  // namespace ossel
