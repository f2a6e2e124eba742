// The photo viewer on a group of 30 twelve-megapixel JPEGs (4000 x 3000), with the
// real worker thread, the popup manager and the frame loop of the application on a
// 1080 x 1920 stage drawn in software:
// - the time from the viewer's request (a tap on a thumbnail) to the first frame
//   drawn with the first page's picture;
// - the process's resident memory once every page has been scrolled into view once
//   (pages far from the screen give their pictures back), and its peak meanwhile,
//   beside the resident memory before the viewer opened.
#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchFolder.h"
#include "BenchPictures.h"
#include "BenchScreen.h"
#include "BenchStats.h"
#include "BenchWorker.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/AnimationClock.h"
#include "manager/OsselPoolManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/PixieObject.h"
#include "mvc/model/voPhotoObject.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/popups/PhotoSlidePopup.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/display/Event.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/ui/ScrollContainer.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double FRAME = 1.0 / 60.0;
constexpr int PICTURES = 30;

// The stage, the project's textures, the animation clock and the popup manager on
// the stage's frames, a worker over a folder of 30 pictures, and the group's request.
class ViewerStage {
 public:
  ViewerStage() : _folder("viewer", {"ossel/ossel_data", "ossel/images", "Pictures"}), _worker(_folder.path()) {
    FrameClock::setCurrent(_clock);
    MyResource::setAssetStore(loadShippedAssets());
    MyResource::setAnimationClock(_animation);
    useReferenceScreen();
    OsselConfig::addPixelsWidth = 0;
    _model->setWorkerManager(_worker.shared());
    OsselPoolManager::getInstance().setModel(_model);
    _stage->addChild(_layer);
    _popups = std::make_unique<PopupManagerOsselPortrait>(_model, _layer);
    _popups->initialize();
    _stage->addEventListener(Event::ENTER_FRAME, [this](Event& event) {
      if (auto* frame = dynamic_cast<EnterFrameEvent*>(&event)) _animation->update(frame->passedTime());
      _popups->onUpdate();
    });
    writePictures();
  }
  ~ViewerStage() {
    _popups->forceCloseOnBackPress();
    _stage->removeChildren(0, -1, true);
    // Pooled pages keep the model they were built with: none outlives this stage.
    auto& pools = OsselPoolManager::getInstance();
    while (!pools.imageLoaderPoolPhoto().empty()) pools.getImageLoaderPhoto();
    pools.setModel(nullptr);
    MyResource::setAnimationClock(nullptr);
    FrameClock::setCurrent(nullptr);
  }
  ViewerStage(const ViewerStage&) = delete;
  ViewerStage& operator=(const ViewerStage&) = delete;

  PhotoSlidePopup& viewer() { return *_popups->slideShowPopup(); }
  const std::vector<std::shared_ptr<OsselILPhoto>>& pages() { return viewer().activeImageLoaders(); }

  // The request a tap on the group's first thumbnail sends.
  void tap() { _model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", _request); }
  void close() {
    _popups->forceCloseOnBackPress();
    frame();
    waitForTheWorker();
  }
  void frame() { _clock->advance(FRAME); }
  QImage draw() { return _stage->drawToImage(1); }
  // Frames, with the worker's answers taken between them, until the predicate holds.
  template <typename Predicate>
  bool framesUntil(Predicate predicate, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (predicate()) return true;
      frame();
      RunLoop::current().runUntil(predicate, std::chrono::milliseconds(1));
    }
    return predicate();
  }
  void waitForTheWorker() {
    RunLoop::current().runUntil([this] { return _worker.handle().waitingResults("loadPixies") == 0; },
                                std::chrono::seconds(30));
    RunLoop::current().runPending();
  }
  bool nearPagesShown() {
    const double height = 1920;
    for (const auto& page : pages()) {
      const double top = viewer().pageTop(*page);
      if (top <= std::floor(1.1 * height) && top + height > -0.1 * height && !page->loaded()) return false;
    }
    return true;
  }
  int pagesHoldingPictures() {
    int holding = 0;
    for (const auto& page : pages()) {
      holding += page->picture() && page->picture()->texture() && !page->picture()->texture()->isDisposed() ? 1 : 0;
    }
    return holding;
  }

 private:
  void writePictures() {
    const auto pictures = _folder.path() / "Pictures";
    writePhoto(pictures / "photo0.jpg");
    vODataObject group;
    group.id = 1;
    group.typeId = 3;
    group.domainId = 2;
    group.parentId = 7;
    group.name = "Holiday";
    group.pixieObject = std::make_shared<PixieObject>();
    for (int i = 0; i < PICTURES; ++i) {
      const auto file = pictures / ("photo" + std::to_string(i) + ".jpg");
      if (i > 0) std::filesystem::copy_file(pictures / "photo0.jpg", file);
      const std::string url = FileSystem::pathToUrl(file);
      group.pixieObject->smallThumbnailURL.push_back(url);
      group.pixieObject->largeThumbnailURL.push_back(url);
      group.pixieObject->maxPictureURL.push_back(url);
    }
    _request.vo = group;
    _request.name = voPhotoObject::POPUP_PHOTO_SLIDE;
    _request.page = 0;
    _request.trayId = 7;
  }

  BenchFolder _folder;
  BenchWorker _worker;
  std::shared_ptr<ManualFrameClock> _clock = std::make_shared<ManualFrameClock>();
  std::shared_ptr<Stage> _stage = std::make_shared<Stage>(1080, 1920, _clock);
  std::shared_ptr<AnimationClock> _animation = std::make_shared<AnimationClock>();
  std::shared_ptr<OsselModel> _model = std::make_shared<OsselModel>();
  std::shared_ptr<Sprite> _layer = std::make_shared<Sprite>();
  std::unique_ptr<PopupManagerOsselPortrait> _popups;
  voPhotoObject _request;
};

void BM_ViewerTapToFirstPageShown(benchmark::State& state) {
  ViewerStage scene;
  for (auto _ : state) {
    scene.close();
    const auto begin = Clock::now();
    scene.tap();
    const bool shown = scene.framesUntil([&] { return !scene.pages().empty() && scene.pages()[0]->loaded(); });
    QImage image = scene.draw();
    benchmark::DoNotOptimize(image.constBits());
    if (!shown) state.SkipWithError("the first page never showed its picture");
    state.SetIterationTime(BenchStats::millisecondsSince(begin) / 1000);
  }
  state.counters["pages"] = static_cast<double>(scene.pages().size());
}
BENCHMARK(BM_ViewerTapToFirstPageShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_ViewerEveryPageVisitedOnce(benchmark::State& state) {
  ViewerStage scene;
  double residentMegabytes = 0;
  double peakMegabytes = 0;
  double beforeMegabytes = 0;
  int holding = 0;
  for (auto _ : state) {
    scene.close();
    beforeMegabytes = statusKilobytes("VmRSS") / 1024;
    resetPeak();
    scene.tap();
    scene.framesUntil([&] { return scene.nearPagesShown(); });
    ScrollContainer& list = *scene.viewer().list();
    for (double position = 0;; position += 405) {
      list.setVerticalScrollPosition(position);
      if (!scene.framesUntil([&] { return scene.nearPagesShown(); })) state.SkipWithError("a page never loaded");
      if (position >= list.maxVerticalScrollPosition()) break;
    }
    scene.framesUntil([] { return false; }, 10);
    residentMegabytes = statusKilobytes("VmRSS") / 1024;
    peakMegabytes = statusKilobytes("VmHWM") / 1024;
    holding = scene.pagesHoldingPictures();
  }
  state.counters["before_MB"] = beforeMegabytes;
  state.counters["resident_MB"] = residentMegabytes;
  state.counters["peak_MB"] = peakMegabytes;
  state.counters["pages_holding_pictures"] = holding;
}
BENCHMARK(BM_ViewerEveryPageVisitedOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ossel
