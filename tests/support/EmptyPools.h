#pragma once

#include "manager/OsselPoolManager.h"

namespace ossel {

// Views left in the pools (by an earlier application, or by a fixture that built views
// without one) were built for another model and screen; each application makes its own.
inline void emptyThePools() {
  auto& pools = OsselPoolManager::getInstance();
  while (!pools.layerPool().empty()) pools.getLayer();
  while (!pools.trayPool().empty()) pools.getTray();
  while (!pools.snippetPool().empty()) pools.getSnippet();
  while (!pools.jotPool().empty()) pools.getJot();
  while (!pools.pixiePool().empty()) pools.getPixie();
  while (!pools.imageLoaderPool().empty()) pools.getImageLoader();
  while (!pools.imageLoaderPoolPhoto().empty()) pools.getImageLoaderPhoto();
}

}  // namespace ossel
