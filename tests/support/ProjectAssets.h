#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "BuildPaths.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/Value.h"
#include "platform/display/AssetManager.h"

namespace ossel::test {

// A file or folder of the project's assets in the source tree ("data/dbScript.json").
inline std::filesystem::path projectAsset(const std::string& relative) {
  return std::filesystem::path(OSSEL_SOURCE_DIR) / "assets" / relative;
}

// The project's own textures and layout files, loaded once per test program.
inline std::shared_ptr<AssetManager> projectAssets() {
  static std::shared_ptr<AssetManager> assets = [] {
    auto store = std::make_shared<AssetManager>(1);
    store->enqueue(projectAsset("textures").string());
    store->enqueue(projectAsset("data").string());
    bool done = false;
    store->loadQueue([](double) {}, {}, [&done] { done = true; });
    RunLoop::current().runUntil([&done] { return done; });
    return store;
  }();
  return assets;
}

// The schema statements of the shipped database script (an empty list when it cannot
// be read).
inline Value schemaStatements() {
  const auto text = FileSystem::readText(projectAsset("data/dbScript.json"));
  return text ? Value::parse(*text) : Value::array();
}

}  // namespace ossel::test
