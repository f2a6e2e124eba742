// The photo viewer on a group of 30 twelve-megapixel JPEGs (4000 x 3000), with the
// real worker thread, the popup manager and the frame loop of the application on a
// 1080 x 1920 stage drawn in software:
// - the time from the viewer's request (a tap on a thumbnail) to the first frame
//   drawn with the first page's picture;
// - the process's resident memory once every page has been scrolled into view once
//   (pages far from the screen give their pictures back), and its peak meanwhile,
//   beside the resident memory before the viewer opened;
// - in a fresh process per picture, the peak memory of opening the viewer on one
//   picture until its page shows it (or has given up on it), beside the process's
//   own resident memory before: the photo, a 35-byte GIF with a 10000 x 10000 screen
//   and a 12 KB PNG of 10000 x 10000 pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchChild.h"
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
#include "platform/MessageCodec.h"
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
  explicit ViewerStage(PictureCase picture = PictureCase::Photo12Megapixels, int count = PICTURES)
      : _folder("viewer", {"ossel/ossel_data", "ossel/images", "Pictures"}), _worker(_folder.path()) {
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
    writePictures(picture, count);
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
  // The group's pictures, stored as the tray stores them: the viewer shows the
  // pictures of stored groups only.
  void writePictures(PictureCase picture, int count) {
    const auto pictures = _folder.path() / "Pictures";
    const auto first = pictures / ("0-" + std::string(caseFileName(picture)));
    writeCase(picture, first);
    vODataObject group;
    group.typeId = 3;
    group.domainId = 2;
    group.parentId = 7;
    group.region = 7;
    group.name = "Holiday";
    group.isEnabled = true;
    group.pixieObject = std::make_shared<PixieObject>();
    for (int i = 0; i < count; ++i) {
      const auto file = pictures / (std::to_string(i) + "-" + caseFileName(picture));
      if (i > 0) std::filesystem::copy_file(first, file);
      const std::string url = FileSystem::pathToUrl(file);
      group.pixieObject->smallThumbnailURL.push_back(url);
      group.pixieObject->largeThumbnailURL.push_back(url);
      group.pixieObject->maxPictureURL.push_back(url);
    }
    const auto [seconds, answer] = _worker.timed("dataQuery", ModelEvents::DATA_REQUEST_ADD_UNIT,
                                                 MessageCodec::toByteArray(group.toValue()));
    const auto stored = answer.is_array() && !answer.empty() ? MessageCodec::fromByteArray(answer[0]) : std::nullopt;
    if (stored) group = vODataObject::fromValue(*stored);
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

// A child process: the viewer opened on one picture of the case, until its page
// shows the picture or has given up on it.
int viewPeakMain(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  const auto picture = argc > 3 ? caseOfLabel(argv[3]) : std::nullopt;
  if (!picture) return 2;
  ViewerStage scene(*picture, 1);
  scene.framesUntil([] { return false; }, 30);
  PeakFigures figures;
  const double before = statusKilobytes("VmRSS");
  figures.ownMegabytes = before / 1024;
  resetPeak();
  scene.tap();
  const auto ended = [&] {
    return !scene.pages().empty() && (scene.pages()[0]->loaded() || scene.pages()[0]->hasFailed());
  };
  scene.framesUntil(ended);
  QImage image = scene.draw();
  benchmark::DoNotOptimize(image.constBits());
  figures.peakAboveMegabytes = (statusKilobytes("VmHWM") - before) / 1024;
  figures.refused = !scene.pages().empty() && scene.pages()[0]->hasFailed();
  reportPeak(figures);
  return 0;
}
const BenchChild viewPeak("viewer-view-peak", &viewPeakMain);

void BM_ViewPeakInAFreshProcess(benchmark::State& state) { measurePeakCase(state, "viewer-view-peak"); }
BENCHMARK(BM_ViewPeakInAFreshProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ossel
