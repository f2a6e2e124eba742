#pragma once

#include <memory>

#include "lib/AnimationClock.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "workers/WorkerManager.h"

namespace ossel {

class BenchFolder;

// The start scene on an offscreen 1080 x 1920 stage with a manual clock and the
// shipped pictures, as the application builds it after start-up; `firstRun` brings
// the logo intro. Tutorials are off.
class BenchStartScene {
 public:
  static constexpr double FRAME = 1.0 / 60;

  BenchStartScene(const BenchFolder& folder, bool firstRun, std::shared_ptr<WorkerManager> worker = nullptr);
  ~BenchStartScene();
  BenchStartScene(const BenchStartScene&) = delete;
  BenchStartScene& operator=(const BenchStartScene&) = delete;

  // One frame: the frame clock, the animation clock and the scene's frame step.
  void frame();
  // One frame and the stage drawn in software; the seconds they took.
  double timedFrame();

  std::shared_ptr<ManualFrameClock> frames = std::make_shared<ManualFrameClock>();
  std::shared_ptr<AnimationClock> animation = std::make_shared<AnimationClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, frames);
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<StartScene> scene = std::make_shared<StartScene>();
};

}  // namespace ossel
