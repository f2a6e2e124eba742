// The photo page and its touch sheet on a stage, with a worker that takes requests
// and never answers, so that the tests hand the page its answers themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/components/PixieLoadProgress.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "mvc/view/components/TouchSheetManager.h"
#include "pictures/PhotoGroupFixture.h"
#include "platform/RunLoop.h"
#include "platform/WorkerThread.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "support/ProjectAssets.h"
#include "support/StageHarness.h"
#include "utils/MyResource.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;

// Ignores its messages, so requests pile up as waiting results and can be counted.
class SilentRoot : public WorkerRoot {
 public:
  void onMessage(const Value& /*message*/) override {}
};

// The asset store, the worker's report delay and the page pool are shared by the whole process, so
// SetUp and TearDown have to work as a pair: the store and the delay are put back, and the pool is
// left empty and without a model.
class PhotoPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousStore = MyResource::assetStore();
    MyResource::setAssetStore(test::projectAssets());
    // A page without a picture takes its height from the screen, and the tests compare that height
    // with the stage's.
    Config::appBounds = {0, 0, harness.stageWidth(), harness.stageHeight()};
    Config::scaleWidth = 1;
    previousDelay = WorkerThread::stateReportDelay();
    // The worker's state changes are reported after this delay; a short one keeps each test's
    // start and stop quick.
    WorkerThread::setStateReportDelay(1ms);
    worker->start();
    // The worker's state arrives through this thread's run loop, so the loop has to turn until the
    // worker is seen running. Before that a page's request would count as failed.
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker->isRunning(); }));
    model->setWorkerManager(worker);
    // Pages left in the pool could carry state from another test; with an empty pool the next page
    // taken is a new one.
    drainPages();
    OsselPoolManager::getInstance().setModel(model);
  }
  void TearDown() override {
    // Each page is shut down and taken off the stage before it goes back to the pool, while the
    // pool still has its model.
    for (const auto& page : pages) {
      page->destroy();
      page->removeFromParent();
      OsselPoolManager::getInstance().returnImageLoaderPhoto(page);
    }
    // Dropped before the drain, so that the pool's references are the last ones held here.
    pages.clear();
    drainPages();
    OsselPoolManager::getInstance().setModel(nullptr);
    model->setWorkerManager(nullptr);
    worker->stop();
    // Waits at most two seconds, so a worker that does not stop cannot hang the test run.
    RunLoop::current().runUntil([&] { return !worker->isRunning(); }, 2s);
    WorkerThread::setStateReportDelay(previousDelay);
    MyResource::setAssetStore(previousStore);
  }
  // Each call takes one page out and drops it, until none is left.
  static void drainPages() {
    auto& pools = OsselPoolManager::getInstance();
    while (!pools.imageLoaderPoolPhoto().empty()) pools.getImageLoaderPhoto();
  }

  // A page on the stage with its own tag.
  std::shared_ptr<OsselILPhoto> makePage(const std::string& tag) {
    auto page = OsselPoolManager::getInstance().getImageLoaderPhoto();
    // The tag is the page's address: answers go out to all pages, and each acts on those with its
    // own tag.
    page->setUniqueId(tag);
    harness.stage().addChild(page);
    // Kept for TearDown, which returns the page to the pool.
    pages.push_back(page);
    return page;
  }
  // No request is ever answered, so the count only grows and equals the requests made so far in
  // the test.
  std::size_t requests() const { return worker->waitingResults(OsselWorker::LOAD_PIXIES); }

  // Plays the worker's answer: a bitmap of one colour, broadcast through the model with the page's
  // tag.
  void deliver(const OsselILPhoto& page, int width, int height, std::uint32_t colour = 0xFF3A7BD5) {
    auto bitmap = std::make_shared<BitmapData>();
    bitmap->width = width;
    bitmap->height = height;
    // The cast makes the product be computed in size_t rather than int.
    bitmap->pixels.assign(static_cast<std::size_t>(width) * height, colour);
    model->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", PixieLoadedData{bitmap, page.uniqueId()});
  }
  // A failed load uses the same event as a good one, with no bitmap in it.
  void fail(const OsselILPhoto& page) {
    model->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", PixieLoadedData{nullptr, page.uniqueId()});
  }
  void progress(const OsselILPhoto& page, double ratio) {
    model->broadcastAction(ModelEvents::PIXIE_LARGE_PROCESS_LOADING, "", PixieLoadProgress{ratio, page.uniqueId()});
  }
  static std::string shownText(const OsselILPhoto& page) { return page.progressField()->text(); }

  // Declared first and so destroyed last: the stage outlives the model, the worker and the pages.
  StageHarness harness;
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<WorkerManager> worker =
      std::make_shared<WorkerManager>([](WorkerChannel&) { return std::make_unique<SilentRoot>(); });
  std::vector<std::shared_ptr<OsselILPhoto>> pages;
  std::shared_ptr<AssetManager> previousStore;
  std::chrono::milliseconds previousDelay{};
};

TEST_F(PhotoPageTest, TheProgressTextFollowsTheLoad) {
  const auto page = makePage("Kitchen-57-0-0-2");
  page->loadLargeImage("file:///pictures/a.jpg");
  ASSERT_EQ(requests(), 1u);
  struct Step {
    // No value means that no progress has been reported yet.
    std::optional<double> ratio;
    const char* text;
  };
  // The percentage is cut, not rounded: 0.456 gives 45 and 0.999 gives 99. At 1 the text goes back
  // to the waiting one, since the picture itself has not arrived.
  const std::vector<Step> steps = {{std::nullopt, "Processing.  Please wait."},
                                   {0.456, "45% in the bucket!"},
                                   {0.999, "99% in the bucket!"},
                                   {1.0, "Processing.  Please wait."}};
  for (const Step& step : steps) {
    if (step.ratio) progress(*page, *step.ratio);
    // A report only stores the ratio; the text changes at the next update.
    page->onUpdate();
    EXPECT_EQ(shownText(*page), step.text) << (step.ratio ? *step.ratio : -1);
  }
  EXPECT_TRUE(page->spinner()->visible());
  const double turned = page->spinner()->rotation();
  page->onUpdate();
  // The spinner turns by one fixed step for each update, whatever the time between them.
  EXPECT_NEAR(page->spinner()->rotation() - turned, OsselILPhoto::SPINNER_STEP, 1e-9);

  // Shown once, released, fetched again: the ratio is still 1 until a new report.
  deliver(*page, 1080, 810);
  // Hiding releases the picture, so showing the page again has to send a second request.
  page->forceHide();
  page->forceShow();
  EXPECT_EQ(requests(), 2u);
  page->onUpdate();
  EXPECT_EQ(shownText(*page), "Processing.  Please wait.");
  progress(*page, 0.2);
  page->onUpdate();
  EXPECT_EQ(shownText(*page), "20% in the bucket!");
}

TEST_F(PhotoPageTest, TheFirstPictureFixesThePagesSlotUntilThePageIsReused) {
  const auto page = makePage("Kitchen-57-0-0-2");
  EXPECT_DOUBLE_EQ(page->getPreloaderHeight(), harness.stageHeight());
  int firstPictures = 0;
  int heightChanges = 0;
  page->addEventListener(ComponentEvents::COMPONENT_IMAGE_LOADED, [&](Event&) { ++firstPictures; });
  page->addEventListener(OsselILPhoto::HEIGHT_CHANGE, [&](Event&) { ++heightChanges; });
  page->loadLargeImage("file:///pictures/a.jpg");
  EXPECT_DOUBLE_EQ(page->backdrop()->quadHeight(), harness.stageHeight());

  deliver(*page, 1080, 810);
  // The slot shrinks from the stage's height to that of the picture.
  EXPECT_DOUBLE_EQ(page->getPreloaderHeight(), 810);
  EXPECT_DOUBLE_EQ(page->getHeight(), 810);
  EXPECT_FALSE(page->backdropContainer()->visible());
  deliver(*page, 1080, 500);
  EXPECT_DOUBLE_EQ(page->getPreloaderHeight(), 810) << "later pictures do not change the slot";
  EXPECT_EQ(firstPictures, 1);
  // Both pictures announce a height change, but only the first counts as the page's first picture.
  EXPECT_EQ(heightChanges, 2);

  page->forceHide();
  EXPECT_EQ(page->picture(), nullptr) << "a page far from the screen holds no picture";
  page->setDefault();
  // The backdrop takes the fixed 810 and not the stage's height, so the page keeps its size while
  // it has no picture.
  EXPECT_DOUBLE_EQ(page->backdrop()->quadHeight(), 810);
  EXPECT_DOUBLE_EQ(page->getHeight(), 810);

  // A reset forgets the slot, so a reused page starts at full height for its next picture.
  page->reset();
  EXPECT_DOUBLE_EQ(page->getPreloaderHeight(), harness.stageHeight());
}

TEST_F(PhotoPageTest, APictureThePageHoldsIsShownAgainWithoutARequest) {
  const auto page = makePage("Kitchen-57-1-1-2");
  page->loadLargeImage("file:///pictures/b.jpg");
  deliver(*page, 1080, 720);
  ASSERT_EQ(requests(), 1u);
  page->loadLargeImage("file:///pictures/b.jpg");
  // Same path and the picture still held: it is simply shown again.
  EXPECT_EQ(requests(), 1u);
  EXPECT_TRUE(page->picture()->visible());
  EXPECT_TRUE(page->touchSheet()->visible());
  EXPECT_FALSE(page->backdropContainer()->visible());
  page->forceShow();
  EXPECT_EQ(requests(), 1u) << "a page whose picture is there asks for nothing";

  page->loadLargeImage("file:///pictures/c.jpg");
  // Another path always needs a request, even though a picture is held.
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(page->path(), "file:///pictures/c.jpg");
}

// A picture that cannot be read shows the error picture on its own page only, and
// the page asks no more.
TEST_F(PhotoPageTest, AFailedLoadShowsTheErrorPictureOnThatPageOnly) {
  // Three pages in three states, one showing, one waiting and one about to fail, so that a failure
  // reaching the wrong page would be seen.
  const auto shown = makePage("Kitchen-57-0-0-2");
  const auto waiting = makePage("Kitchen-57-1-1-2");
  const auto broken = makePage("Kitchen-57-2-2-2");
  shown->loadLargeImage("file:///pictures/a.jpg");
  deliver(*shown, 1080, 810);
  waiting->loadLargeImage("file:///pictures/b.jpg");
  broken->loadLargeImage("file:///pictures/broken.jpg");
  const std::size_t before = requests();

  fail(*broken);
  // Every page is updated, so an error state on the other two would show as well.
  for (const auto& page : pages) page->onUpdate();
  EXPECT_TRUE(broken->hasFailed());
  EXPECT_TRUE(broken->errorPicture()->visible());
  EXPECT_EQ(broken->errorPicture()->texture(),
            MyResource::assetStore()->getTexture(OsselConfig::IMAGE_DEFAULT_MEDIUM_ERROR));
  EXPECT_FALSE(broken->spinner()->visible());
  EXPECT_TRUE(broken->backdropContainer()->visible());

  EXPECT_TRUE(shown->picture() && shown->picture()->visible());
  EXPECT_FALSE(shown->backdropContainer()->visible());
  EXPECT_FALSE(waiting->hasFailed());
  EXPECT_TRUE(waiting->spinner()->visible());
  EXPECT_FALSE(waiting->errorPicture()->visible());

  broken->forceHide();
  // For a page that had merely released its picture this would send a new request; the failure is
  // what holds it back.
  broken->forceShow();
  broken->onUpdate();
  EXPECT_EQ(requests(), before) << "the failed page asks no more";
  EXPECT_TRUE(broken->errorPicture()->visible());

  // A failure for a page that shows its picture changes nothing.
  fail(*shown);
  // The picture is already there, so a late failure for the same tag is ignored.
  EXPECT_TRUE(shown->picture() && shown->picture()->visible());
  EXPECT_FALSE(shown->hasFailed());
}

TEST_F(PhotoPageTest, AFailedRequestEndsTheWaitWhenTheWorkerDoesNotRun) {
  model->setWorkerManager(nullptr);
  const auto page = makePage("Kitchen-57-0-0-2");
  page->loadLargeImage("file:///pictures/a.jpg");
  // With no worker to ask, the load fails inside the call itself; neither an answer nor an update
  // is needed.
  EXPECT_FALSE(page->isStillLoading());
  EXPECT_TRUE(page->hasFailed());
  EXPECT_TRUE(page->errorPicture()->visible());
}

TEST_F(PhotoPageTest, APageWithoutAPictureToShowWaitsWithoutAsking) {
  const auto page = makePage("Kitchen-57-3-4-2");
  page->setDefault();
  page->forceShow();
  page->onUpdate();
  // No path was ever given, so there is nothing to ask for. That is waiting, not failure, and the
  // spinner stays.
  EXPECT_EQ(requests(), 0u);
  EXPECT_FALSE(page->hasFailed());
  EXPECT_TRUE(page->spinner()->visible());
}

// ---- the touch sheet ----

class TouchSheetTest : public PhotoPageTest {
 protected:
  void SetUp() override {
    PhotoPageTest::SetUp();
    page = makePage("Kitchen-57-0-0-2");
    page->setCanPinchCallback([this](OsselILPhoto&) { ++pinchStarts; });
    page->setAfterPinchCallback([this](OsselILPhoto&) { ++restores; });
    page->loadLargeImage("file:///pictures/a.jpg");
    // The sheet needs a picture to carry, so every touch test starts with one delivered.
    deliver(*page, 1080, 810);
    harness.advanceFrames(1);
  }
  TouchSheetManager& sheet() const { return *page->touchSheet(); }

  // Puts both fingers into one injection, so the sheet sees them move together and not one after
  // the other. The ids 0 and 1 stay the same from Began to Ended.
  void fingers(TouchPhase phase, Point a, Point b) {
    harness.stage().injectTouches({{0, phase, a.x, a.y}, {1, phase, b.x, b.y}});
    harness.advanceFrames(1);
  }

  std::shared_ptr<OsselILPhoto> page;
  // Counts how often the pinch mode started; restores counts finished returns to the normal view.
  int pinchStarts = 0;
  int restores = 0;
};

TEST_F(TouchSheetTest, TwoFingersTurnZoomAndMoveTheSheetAboutTheirMiddle) {
  const Point a0{400, 300};
  const Point b0{600, 300};
  // The fingers are 200 apart with their middle at (500, 300).
  fingers(TouchPhase::Began, a0, b0);
  EXPECT_EQ(pinchStarts, 1);
  EXPECT_TRUE(sheet().isPinching());

  // The fingers spread to twice their distance and turn by a quarter turn.
  const Point a1{500, 200};
  const Point b1{500, 600};
  // Now they are 400 apart, so the scale is 400 / 200 = 2, and their middle is (500, 400).
  fingers(TouchPhase::Moved, a1, b1);
  const double turn = std::atan2(a1.y - b1.y, a1.x - b1.x) - std::atan2(a0.y - b0.y, a0.x - b0.x);
  // The direction from b to a goes from pi to -pi/2, a raw turn of -3 pi/2. The remainder brings
  // that into the range from -pi to pi, where it is the same quarter turn, pi/2.
  EXPECT_NEAR(sheet().rotation(), std::remainder(turn, 2 * std::numbers::pi), 1e-9);
  EXPECT_NEAR(sheet().scaleX(), 2, 1e-9);
  EXPECT_NEAR(sheet().scaleY(), 2, 1e-9);
  // The sheet had not moved yet, so its own coordinates and those of the stage are still the same
  // here.
  EXPECT_NEAR(sheet().pivotX(), 500, 1e-9) << "the pivot is the fingers' old middle on the sheet";
  EXPECT_NEAR(sheet().pivotY(), 300, 1e-9);
  EXPECT_NEAR(sheet().x(), 500, 1e-9) << "the position is their new middle";
  EXPECT_NEAR(sheet().y(), 400, 1e-9);
  // The sheet's point under the old middle now lies under the new middle.
  const Point under = sheet().localToGlobal({500, 300});
  EXPECT_NEAR(under.x, 500, 1e-6);
  EXPECT_NEAR(under.y, 400, 1e-6);
  // The moves belong to the running pinch and do not start the mode again.
  EXPECT_EQ(pinchStarts, 1);

  // One finger lifts; the other moves the sheet on its own while the mode is on.
  harness.stage().injectTouches({{1, TouchPhase::Ended, b1.x, b1.y}});
  harness.stage().injectTouches({{0, TouchPhase::Moved, a1.x + 30, a1.y - 20}});
  // One finger only shifts: 500 + 30 and 400 - 20. Scale and turn would need a second one.
  EXPECT_NEAR(sheet().x(), 530, 1e-9);
  EXPECT_NEAR(sheet().y(), 380, 1e-9);
  harness.stage().injectTouches({{0, TouchPhase::Ended, a1.x + 30, a1.y - 20}});
}

TEST_F(TouchSheetTest, TheZoomStaysBetweenAQuarterAndEightTimes) {
  fingers(TouchPhase::Began, {500, 400}, {580, 400});
  // From 80 apart the distance doubles six times, up to 5120. That asks for 64 times the size, so
  // the limit is what stops it.
  for (int step = 0; step < 6; ++step) {
    const double half = 40.0 * std::pow(2, step + 1);
    fingers(TouchPhase::Moved, {540 - half, 400}, {540 + half, 400});
  }
  EXPECT_DOUBLE_EQ(sheet().scaleX(), TouchSheetManager::MAX_SCALE);
  EXPECT_DOUBLE_EQ(sheet().scaleY(), TouchSheetManager::MAX_SCALE);
  // Lifting both fingers ends this gesture, so the next one starts from the scale reached here.
  fingers(TouchPhase::Ended, {540 - 2560, 400}, {540 + 2560, 400});

  fingers(TouchPhase::Began, {140, 400}, {940, 400});
  // From 800 apart the distance halves twelve times, which asks for 1/4096 of the current scale,
  // far below the lower limit.
  for (int step = 0; step < 12; ++step) {
    const double half = 400.0 / std::pow(2, step + 1);
    fingers(TouchPhase::Moved, {540 - half, 400}, {540 + half, 400});
  }
  EXPECT_DOUBLE_EQ(sheet().scaleX(), TouchSheetManager::MIN_SCALE);
  fingers(TouchPhase::Ended, {540, 400}, {541, 400});
}

TEST_F(TouchSheetTest, OneFingerMovesThePictureOnlyOnceTwoHaveBegun) {
  harness.drag({300, 300}, {420, 360}, 6);
  // Before the mode is on, a single finger leaves the sheet alone.
  EXPECT_DOUBLE_EQ(sheet().x(), 0);
  EXPECT_DOUBLE_EQ(sheet().y(), 0);
  EXPECT_EQ(pinchStarts, 0);

  // Three fingers start the mode but move nothing.
  harness.stage().injectTouches(
      {{0, TouchPhase::Began, 300, 300}, {1, TouchPhase::Began, 500, 300}, {2, TouchPhase::Began, 700, 300}});
  harness.stage().injectTouches(
      {{0, TouchPhase::Moved, 250, 280}, {1, TouchPhase::Moved, 520, 350}, {2, TouchPhase::Moved, 760, 330}});
  EXPECT_EQ(pinchStarts, 1);
  // Moves are used for one or two fingers only; with three the sheet keeps its scale, turn and
  // place.
  EXPECT_DOUBLE_EQ(sheet().scaleX(), 1);
  EXPECT_DOUBLE_EQ(sheet().rotation(), 0);
  EXPECT_DOUBLE_EQ(sheet().x(), 0);
  harness.stage().injectTouches(
      {{0, TouchPhase::Ended, 250, 280}, {1, TouchPhase::Ended, 520, 350}, {2, TouchPhase::Ended, 760, 330}});

  // A second's pause keeps the next touch from counting as a double tap, which would bring the
  // picture back.
  harness.advanceSeconds(1);
  harness.drag({300, 300}, {420, 360}, 6);
  // The mode outlasts the three fingers. One finger now moves the sheet by its whole way, 420 -
  // 300 and 360 - 300, with no first stretch lost.
  EXPECT_NEAR(sheet().x(), 120, 1e-9);
  EXPECT_NEAR(sheet().y(), 60, 1e-9);
}

TEST_F(TouchSheetTest, ADoubleTapBringsThePictureBackInAQuarterSecond) {
  fingers(TouchPhase::Began, {400, 300}, {600, 300});
  // The distance goes from 200 to about 361, so the sheet is about 1.8 times its size, turned and
  // moved.
  fingers(TouchPhase::Moved, {350, 250}, {650, 450});
  fingers(TouchPhase::Ended, {350, 250}, {650, 450});
  // On an unchanged sheet the checks after the restore would prove nothing.
  ASSERT_NE(sheet().scaleX(), 1);
  harness.advanceSeconds(1);

  harness.doubleTap(540, 400);
  // The mode ends with the tap itself, not with the end of the way back.
  EXPECT_FALSE(sheet().isPinching());
  harness.advanceSeconds(0.1);
  EXPECT_EQ(restores, 0) << "still on its way back";
  EXPECT_NE(sheet().scaleX(), 1);
  // 0.3 seconds in all, past the quarter second. The callback comes once, after the sheet has
  // arrived.
  harness.advanceSeconds(0.2);
  EXPECT_EQ(restores, 1);
  EXPECT_DOUBLE_EQ(sheet().scaleX(), 1);
  EXPECT_DOUBLE_EQ(sheet().scaleY(), 1);
  EXPECT_DOUBLE_EQ(sheet().rotation(), 0);
  EXPECT_DOUBLE_EQ(sheet().x(), 0);
  EXPECT_DOUBLE_EQ(sheet().y(), 0);
  // The pivot goes back as well; left at the fingers' middle it would shift the next scale or
  // turn.
  EXPECT_DOUBLE_EQ(sheet().pivotX(), 0);
  EXPECT_DOUBLE_EQ(sheet().alpha(), 1);

  // On a picture that is not pinched the same restore runs and hands it back.
  harness.advanceSeconds(1);
  harness.doubleTap(540, 400);
  harness.advanceSeconds(0.3);
  // The callback does not depend on a change of the sheet, so whoever waits for the picture gets
  // it back here too.
  EXPECT_EQ(restores, 2);
  EXPECT_DOUBLE_EQ(sheet().scaleX(), 1);
}

}  // namespace
}  // namespace ossel
