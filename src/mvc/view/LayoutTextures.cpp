/*
 * Resolves a layout element to a texture name, falling back to the element's own name whenever a
 * step fails.
 */
#include "mvc/view/LayoutTextures.h"

#include "configurations/LayoutEntry.h"
#include "platform/display/AssetManager.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {

std::string layoutTextureName(const std::string& layoutName, const std::string& entryName) {
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(layoutName) : nullptr;
  // The order matters: the pointer is tested before use, and contains() runs only on an object. A
  // missing store arrives here as null.
  if (layout == nullptr || !layout->is_object() || !layout->contains(entryName)) {
    DebugLog::log("no \"" + entryName + "\" in \"" + layoutName + "\"; using the texture of that name");
    return entryName;
  }
  const LayoutEntry entry = LayoutEntry::fromValue(layout->at(entryName));
  return entry.texturename.empty() ? entryName : entry.texturename;
}

}  // namespace ossel
