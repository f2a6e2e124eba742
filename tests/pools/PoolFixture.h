#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "manager/OsselPoolManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "mvc/view/components/TrayComponent.h"

namespace ossel {

inline OsselPoolManager& pools() { return OsselPoolManager::getInstance(); }

// The pool manager is one instance for the whole test program: every test starts
// with a fresh model and empty pools, and leaves the pools empty.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drainPools();
    pools().setModel(model);
  }
  void TearDown() override {
    drainPools();
    pools().setModel(nullptr);
  }

  static void drainPools() {
    while (!pools().layerPool().empty()) pools().getLayer();
    while (!pools().trayPool().empty()) pools().getTray();
    while (!pools().snippetPool().empty()) pools().getSnippet();
    while (!pools().jotPool().empty()) pools().getJot();
    while (!pools().pixiePool().empty()) pools().getPixie();
    while (!pools().imageLoaderPool().empty()) pools().getImageLoader();
    while (!pools().imageLoaderPoolPhoto().empty()) pools().getImageLoaderPhoto();
  }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
};

}  // namespace ossel
