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
#include "support/EmptyPools.h"

namespace ossel {

inline OsselPoolManager& pools() { return OsselPoolManager::getInstance(); }

// The pool manager is one instance for the whole test program: every test starts
// with a fresh model and empty pools, and leaves the pools empty.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emptyThePools();
    pools().setModel(model);
  }
  void TearDown() override {
    emptyThePools();
    pools().setModel(nullptr);
  }


  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
};

}  // namespace ossel
