#pragma once

#include "mvc/view/BaseScene.h"

namespace ossel {

// The scene kind of the root application.
class ApplicationView : public BaseScene {
 public:
  ApplicationView() = default;

  void initialize() override;
  void initManagers() override {}
  virtual void start() {}
};

}  // namespace ossel
