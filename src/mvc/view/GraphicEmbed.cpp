/*
 * Reads the preloader's SVG files into textures and places the atlas ones in an asset store. Each
 * atlas texture added is also recorded in _added. Removal works from that record, so it needs the
 * same GraphicEmbed object and the same store as the adding call.
 */
#include "mvc/view/GraphicEmbed.h"

#include <algorithm>
#include <system_error>

#include "platform/ApplicationDirectory.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Texture.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

std::filesystem::path preloaderFolder() { return ApplicationDirectory::assets() / "preloader"; }

std::shared_ptr<Texture> readSvg(const std::filesystem::path& path, double scale) {
  auto texture = Texture::fromSvg(path.string(), scale);
  if (!texture) DebugLog::log("GraphicEmbed: cannot read " + path.string());
  return texture;
}

}  // namespace

std::shared_ptr<Texture> GraphicEmbed::PreloaderBackground(double scale) {
  return readSvg(preloaderFolder() / "splash_background.svg", scale);
}

std::shared_ptr<Texture> GraphicEmbed::PreloaderBitmapContent(double scale) {
  return readSvg(preloaderFolder() / "splash_content.svg", scale);
}

// An unknown name gives an empty path, which atlasTextureNames() turns into an empty list.
std::filesystem::path GraphicEmbed::atlasFolder(const std::string& atlasName) {
  if (atlasName == PRELOADER_ATLAS_1) return preloaderFolder() / "atlas1";
  if (atlasName == PRELOADER_ATLAS_2) return preloaderFolder() / "atlas2";
  return {};
}

std::vector<std::string> GraphicEmbed::atlasTextureNames(const std::string& atlasName) {
  std::vector<std::string> names;
  const std::filesystem::path folder = atlasFolder(atlasName);
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // The file's stem becomes the texture name: "logo.svg" gives "logo".
    if (entry.is_regular_file(error) && entry.path().extension() == ".svg")
      names.push_back(entry.path().stem().string());
  }
  // Directory iteration has no set order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void GraphicEmbed::addPreloaderAtlases(AssetManager& store) {
  addAtlas(store, PRELOADER_ATLAS_1);
  addAtlas(store, PRELOADER_ATLAS_2);
}

void GraphicEmbed::addAtlas(AssetManager& store, const std::string& atlasName) {
  const std::filesystem::path folder = atlasFolder(atlasName);
  for (const std::string& name : atlasTextureNames(atlasName)) {
    auto texture = readSvg(folder / (name + ".svg"), store.scaleFactor());
    // An unreadable file costs only its own texture; readSvg() has already logged it.
    if (!texture) continue;
    store.addTexture(name, texture);
    _added.emplace_back(name, std::move(texture));
  }
}

void GraphicEmbed::removePreloaderAtlases(AssetManager& store) {
  for (auto& [name, texture] : _added) {
    // Comparing the pointer, not just the name, spares a texture that has since replaced this one
    // in the store. The recorded texture is disposed in either case, after the check.
    if (store.getTexture(name) == texture) store.removeTexture(name, false);
    texture->dispose();
  }
  _added.clear();
}

}  // namespace ossel
