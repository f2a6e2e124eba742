#pragma once

#include <memory>

#include "platform/display/AssetManager.h"
#include "workers/WorkerManager.h"

namespace ossel {

class BenchFolder;

// The shipped textures and layout files, loaded as the application loads them.
std::shared_ptr<AssetManager> loadShippedAssets();

// The real worker on a fresh database in the folder, started up as the application
// starts it (device account, schema, seeded slices); it runs until stopped.
std::shared_ptr<WorkerManager> startSeededWorker(const BenchFolder& folder);

}  // namespace ossel
