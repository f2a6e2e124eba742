#pragma once

#include <memory>

#include "platform/display/AssetManager.h"

namespace ossel {

// The shipped textures and layout files, loaded as the application loads them.
std::shared_ptr<AssetManager> loadShippedAssets();

// The application's settings for the reference screen of 1080 x 1920: the stage's
// bounds, the UI scale 1, the standard font size and the wheel's centre.
void useReferenceScreen();

}  // namespace ossel
