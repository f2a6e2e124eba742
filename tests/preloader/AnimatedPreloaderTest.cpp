/*
 * Runs the preloader on an offscreen stage and checks its pictures, its animation, its news box
 * and the way it hands over to the application. Adding it to the stage is what builds its contents
 * and starts both the load and the news fetch, so anything these should find, such as queued
 * files, a cache or a news host, must be in place before show(). Animation advances on the harness
 * clock, while loading and news need the run loop to turn, and a test may have to drive both.
 * Storage and settings are process-wide, so each screen brings a fresh folder of its own.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "news/LocalHttpServer.h"
#include "preloader/PreloaderTestSupport.h"
#include "support/PictureChecks.h"
#include "support/StageHarness.h"
#include "configurations/Config.h"
#include "lib/LoaderSystem.h"
#include "manager/SettingsManager.h"
#include "mvc/view/AnimatedPreloader.h"
#include "mvc/view/GraphicEmbed.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "utils/NewsFlashFetcher.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

Value newsItem(const std::string& title, const std::string& content) {
  return Value{{"title", title}, {"content", content}};
}

// Points the storage folder (settings, news cache) at a fresh folder while it lives.
class FreshStorage {
 public:
  FreshStorage() {
    // The root moves first and the settings object is dropped second, so the object created next
    // belongs to the fresh folder.
    StorageDirectory::setRoot(folder.path());
    SettingsManager::resetInstance();
  }
  // Drops the settings again, so that values a test saved, such as a news host, do not reach the
  // next test.
  ~FreshStorage() { SettingsManager::resetInstance(); }
  test::PreloaderTempFolder folder;
};

// A preloader on an offscreen stage over a fresh asset store, on the manual clock.
// No news host is set, so the news comes from the (fresh) cache.
class PreloaderScreen {
 public:
  explicit PreloaderScreen(double screenWidth = 1080, double screenHeight = 1920)
      : harness(screenWidth, screenHeight),
        store(std::make_shared<AssetManager>(1)),
        loader(std::make_shared<LoaderSystem>(store)),
        preloader(std::make_shared<AnimatedPreloader>(loader)) {}

  void show() {
    // Both callbacks are set before the preloader joins the stage, because joining starts it.
    preloader->setStartCallback([this] { ++starts; });
    preloader->setFailCallback([this] { ++fails; });
    harness.stage().addChild(preloader);
  }
  void settleLoad() {
    // Returns at the first start or failure, or after ten seconds. A timeout is not reported here,
    // but shows in the tests as counts that are still 0.
    RunLoop::current().runUntil([this] { return starts + fails > 0; }, std::chrono::seconds(10));
    // Works off what is already queued, so a second callback right behind the first is counted as
    // well.
    RunLoop::current().runPending();
  }
  // Names the one slice at full alpha and checks that the others are at one half. The result is
  // empty when none is lit.
  [[nodiscard]] std::string litSlice() const {
    std::string lit;
    for (const auto& slice : preloader->slices()) {
      if (slice->alpha() == 1.0) {
        EXPECT_TRUE(lit.empty()) << "two slices lit";
        lit = slice->name();
      } else {
        EXPECT_DOUBLE_EQ(slice->alpha(), 0.5);
      }
    }
    return lit;
  }
  [[nodiscard]] std::string shownTitle() const {
    // A hidden box gives an empty string even if its label still holds text, so tests compare what
    // a viewer would see.
    return preloader->newsGroup()->visible() ? preloader->newsTitleLabel()->text() : std::string();
  }

  // Declared first, so the fresh folder is in place before the loader and the preloader are built,
  // and is given up after they are gone.
  FreshStorage storage;
  StageHarness harness;
  std::shared_ptr<AssetManager> store;
  std::shared_ptr<LoaderSystem> loader;
  std::shared_ptr<AnimatedPreloader> preloader;
  int starts = 0;
  int fails = 0;
};

TEST(AnimatedPreloader, BuildsItsPicturesFromThePreloaderAtlasesWhenAddedToTheStage) {
  PreloaderScreen screen;
  EXPECT_FALSE(screen.preloader->isStarted());
  screen.show();
  ASSERT_TRUE(screen.preloader->isStarted());

  for (const char* atlas : {GraphicEmbed::PRELOADER_ATLAS_1, GraphicEmbed::PRELOADER_ATLAS_2}) {
    const auto names = GraphicEmbed::atlasTextureNames(atlas);
    EXPECT_FALSE(names.empty()) << atlas;
    // Each picture name of both atlases must be found in the shared store, which is also where
    // destroy() has to clear them out later.
    for (const auto& name : names) EXPECT_NE(screen.store->getTexture(name), nullptr) << name;
  }
  EXPECT_EQ(screen.preloader->slices().size(), 10u);
  EXPECT_EQ(screen.preloader->eyes().size(), 2u);
  EXPECT_TRUE(screen.preloader->eyes()[0]->visible());
  EXPECT_FALSE(screen.preloader->eyes()[1]->visible());
  EXPECT_FALSE(screen.preloader->newsGroup()->visible());
  EXPECT_EQ(screen.preloader->versionLabel()->text(), "Ossel \u2022 " + Utils::getBuildVersionLabel());
}

struct LayoutCase {
  double screenWidth;
  double screenHeight;
};

class AnimatedPreloaderLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnimatedPreloaderLayout, PlacesEachGroupAsTheLayoutRulesSay) {
  PreloaderScreen screen(GetParam().screenWidth, GetParam().screenHeight);
  screen.show();
  const double sw = screen.harness.stageWidth();
  const double sh = screen.harness.stageHeight();
  const auto& p = *screen.preloader;
  // The smaller ratio wins, so the design fits both ways. On a 1536 x 2048 stage the ratios are
  // 1.422 and 1.067, and the scale is 1.067; on 1080 x 2340 the width decides and the scale stays
  // 1.
  const double scale = std::min(sw / 1080, sh / 1920);
  EXPECT_NEAR(Config::scaleWidth, scale, 1e-9);

  const Rectangle title = p.title()->getBounds(nullptr);
  EXPECT_NEAR(title.x + title.width / 2, sw / 2, 1e-6);
  // Vertical places follow the stage height, not the scale: on a stage 2340 high the title starts
  // at 12.19 although the scale is 1.
  EXPECT_NEAR(title.y, sh * 10 / 1920, 1e-6);

  const Rectangle eye = p.eyeAssembly()->getBounds(nullptr);
  EXPECT_NEAR(eye.x + eye.width / 2, sw / 2, 1e-6);
  EXPECT_NEAR(eye.y, 0.34 * sh, 1e-6);
  // One design unit is slice 0's scaled width over 415; slice 1 sits at (550, 552) units.
  const double unit = p.slices()[2]->width() / 415;
  EXPECT_EQ(p.slices()[2]->name(), "slice_0");
  // The list is in table order, so index 2 is slice_0 and index 0 is slice_1. If slice_0 were
  // drawn 332 wide, a unit would be 0.8 and slice_1 would sit at (440, 441.6).
  EXPECT_NEAR(p.slices()[0]->x(), 550 * unit, 1e-9);
  EXPECT_NEAR(p.slices()[0]->y(), 552 * unit, 1e-9);
  // The half-closed eye shares the open eye's centre.
  const Rectangle open = p.eyes()[0]->bounds();
  const Rectangle shut = p.eyes()[1]->bounds();
  EXPECT_NEAR(open.x, 209 * unit, 1e-6);
  EXPECT_NEAR(open.y, 247 * unit, 1e-6);
  EXPECT_NEAR(open.x + open.width / 2, shut.x + shut.width / 2, 1e-6);
  EXPECT_NEAR(open.y + open.height / 2, shut.y + shut.height / 2, 1e-6);

  const Rectangle news = p.newsGroup()->getBounds(nullptr);
  EXPECT_NEAR(news.x + news.width / 2, sw / 2, 1e-6);
  EXPECT_NEAR(news.y, sh * 394 / 1920, 1e-6);

  const Rectangle version = p.versionGroup()->getBounds(nullptr);
  EXPECT_NEAR(version.x + version.width / 2, sw / 2, 1e-6);
  const double plateHeight = screen.store->getTexture("tray_4")->height() * scale;
  // The group starts two scaled plate heights above the bottom edge: a plate 100 high at scale 1
  // on a stage 1920 high puts it at 1720.
  EXPECT_NEAR(p.versionGroup()->y(), sh - 2 * plateHeight, 1e-6);
  // The eye must end above the version plate on each of the screens, which is tightest where the
  // stage is short for its width.
  EXPECT_LE(eye.y + eye.height, version.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, AnimatedPreloaderLayout,
                         ::testing::Values(LayoutCase{1080, 1920}, LayoutCase{1080, 2340}, LayoutCase{1536, 2048}),
                         [](const auto& info) {
                           // The sizes are cut to whole numbers because a test name may not
                           // contain a dot. The first case becomes "1080x1920".
                           return std::to_string(static_cast<int>(info.param.screenWidth)) + "x" +
                                  std::to_string(static_cast<int>(info.param.screenHeight));
                         });

// The light moves every 2 frames through the slices in the table's order (not by
// number); the eye swaps between open and half-closed every 8 frames.
TEST(AnimatedPreloader, ChasesTheLightInTableOrderAndBlinksOnFrames) {
  PreloaderScreen screen;
  screen.show();
  const std::vector<std::string> order{"slice_1", "slice_4", "slice_0", "slice_2", "slice_5",
                                       "slice_6", "slice_7", "slice_8", "slice_9", "slice_3"};
  const auto& eyes = screen.preloader->eyes();

  std::vector<std::string> lit;
  // 44 frames give 22 steps of the light, two full rounds of ten and two more, so the return from
  // the last slice to the first is covered.
  for (int frame = 1; frame <= 44; ++frame) {
    screen.harness.advanceFrames(1);
    ASSERT_EQ(screen.preloader->frameCounter(), frame);
    if (frame % 2 == 0) lit.push_back(screen.litSlice());
    // Integer division groups the frames by eight: 1 to 7 give 0 and the eye is open, 8 to 15 give
    // 1 and it is half closed, and at 16 it opens again.
    const bool open = (frame / 8) % 2 == 0;
    ASSERT_EQ(eyes[0]->visible(), open) << "frame " << frame;
    ASSERT_EQ(eyes[1]->visible(), !open) << "frame " << frame;
  }
  ASSERT_EQ(lit.size(), 22u);
  // Step 0 is read at frame 2 and must be slice_1. Step 10, at frame 22, must be slice_1 again.
  for (std::size_t i = 0; i < lit.size(); ++i) EXPECT_EQ(lit[i], order[i % 10]) << "step " << i;
}

TEST(AnimatedPreloader, StartsTheApplicationOnceTheLoadSucceeds) {
  PreloaderScreen screen;
  screen.show();
  screen.settleLoad();
  EXPECT_EQ(screen.starts, 1);
  EXPECT_EQ(screen.fails, 0);
  // The preloader no longer listens: a second load does not start the application again.
  screen.loader->initialize();
  // The condition is never true, so the loop runs for the full 50 ms and gives an unwanted second
  // start time to arrive.
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(screen.starts, 1);
}

TEST(AnimatedPreloader, AFailedLoadNeverStartsTheApplicationAndKeepsAnimating) {
  test::PreloaderTempFolder folder;
  folder.write("data/a.json", "{ broken");
  folder.write("data/b.json", "{ broken too");
  PreloaderScreen screen;
  // Queued before show(), since joining the stage begins the load. Two broken files make two
  // errors possible, which is what lets the test see that one is passed on.
  screen.loader->addQue((folder.path() / "data").string());
  screen.show();
  screen.settleLoad();
  // Waits until the store has finished with the other file too. Otherwise a second failure could
  // still come after the count was checked.
  RunLoop::current().runUntil([&] { return !screen.store->isLoading(); }, std::chrono::seconds(5));
  EXPECT_EQ(screen.starts, 0);
  EXPECT_EQ(screen.fails, 1) << "only the first error is heard";
  const int before = screen.preloader->frameCounter();
  // The frame counter keeps step with the frames, so a failed load has not stopped the animation.
  screen.harness.advanceFrames(3);
  EXPECT_EQ(screen.preloader->frameCounter(), before + 3);
}

// Without an answer from a news host the cached list is shown; no cache shows no news box.
TEST(AnimatedPreloader, ShowsTheNewsTheFetcherReports) {
  {
    PreloaderScreen screen;
    // The cache is written after the screen has moved the storage root and before show() starts
    // the fetch. In any other order the fetcher would not find it.
    ASSERT_TRUE(FileSystem::createFolders(NewsFlashFetcher::cacheFolder()));
    ASSERT_TRUE(FileSystem::writeTextAtomically(NewsFlashFetcher::cacheFile(),
                                                R"([{"title":"Cached","content":"from the last start"}])"));
    screen.show();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return screen.preloader->hasNews(); }, std::chrono::seconds(5)));
    EXPECT_EQ(screen.shownTitle(), "Cached");
    EXPECT_EQ(screen.preloader->newsContentLabel()->text(), "from the last start");
  }
  {
    // A second screen has a folder of its own, so the cache written above is not seen here.
    PreloaderScreen screen;
    screen.show();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return screen.preloader->hasNews(); }, std::chrono::seconds(5)));
    // hasNews() turns true once an answer has come, even an empty one. It does not promise that
    // there is an item to show.
    EXPECT_TRUE(screen.preloader->newsList().empty());
    EXPECT_FALSE(screen.preloader->newsGroup()->visible());
  }
}

// The root removes the preloader once the start scene shows; a slow news reply that
// comes after that still rewrites the cache for the next start, and shows nothing.
TEST(AnimatedPreloader, NewsThatArrivesAfterTheRemovalStillRewritesTheCache) {
  test::LocalHttpServer server;
  // Keeps the reply back, so the preloader can be taken away while its request is still open.
  server.hold();
  PreloaderScreen screen;
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_NEWS_HOST, server.origin());
  screen.show();
  // The request must have reached the server before the preloader goes, or the test would not
  // cover a reply that is under way.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !server.requests().empty(); }, std::chrono::seconds(5)));
  screen.preloader->destroy();
  screen.preloader->removeFromParent(true);
  // Gives up the screen's own reference as well, so the late reply cannot count on the screen
  // keeping the preloader alive.
  screen.preloader.reset();

  // The text after "newslist=" is split at the colon into title and content, and the cache holds
  // it as a list with one object.
  server.release("newslist=Fresh:from the endpoint");
  ASSERT_TRUE(RunLoop::current().runUntil([] { return FileSystem::exists(NewsFlashFetcher::cacheFile()); },
                                          std::chrono::seconds(5)));
  // A file that cannot be read is compared as null, which differs from the expected list and fails
  // the check.
  EXPECT_EQ(Value::parse(FileSystem::readText(NewsFlashFetcher::cacheFile()).value_or("null"), nullptr, false),
            Value::parse(R"([{"title":"Fresh","content":"from the endpoint"}])"));
}

TEST(AnimatedPreloader, OneNewsItemStaysOnShow) {
  PreloaderScreen screen;
  screen.show();
  screen.preloader->onNewsSuccess(Value::array({newsItem("Welcome", "Ossel keeps it all")}));
  ASSERT_TRUE(screen.preloader->hasNews());
  EXPECT_EQ(screen.shownTitle(), "Welcome");
  EXPECT_EQ(screen.preloader->newsContentLabel()->text(), "Ossel keeps it all");
  // Ten seconds are five times the shortest interval between draws, so a rotation that blanked or
  // changed a single item would show.
  for (int second = 0; second < 10; ++second) {
    screen.harness.advanceSeconds(1);
    ASSERT_EQ(screen.shownTitle(), "Welcome");
  }
}

// Several items: a new draw at most every 2 seconds, and the same item may come twice.
TEST(AnimatedPreloader, SeveralNewsItemsRotateNoFasterThanEveryTwoSeconds) {
  PreloaderScreen screen;
  screen.show();
  screen.preloader->updateMessage(Value::array({newsItem("A", "a"), newsItem("B", "b"), newsItem("C", "c")}));
  // An item is shown as soon as the list is set. Its title and the time are noted before the clock
  // moves, so the first interval is measured from the right moment.
  std::set<std::string> seen{screen.shownTitle()};
  std::int64_t lastChange = screen.harness.clock().milliseconds();
  std::string shown = screen.shownTitle();
  // The items are drawn by chance, so the run is long enough for each of the three titles to turn
  // up.
  for (int frame = 0; frame < 60 * 60; ++frame) {
    screen.harness.advanceFrames(1);
    const std::string now = screen.shownTitle();
    seen.insert(now);
    // Drawing the same item again cannot be seen from outside. The time between two visible
    // changes may therefore span several draws, which is why it is checked against a lower limit
    // alone.
    if (now == shown) continue;
    const std::int64_t at = screen.harness.clock().milliseconds();
    EXPECT_GE(at - lastChange, 2000) << "changed after " << at - lastChange << " ms";
    lastChange = at;
    shown = now;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
}

TEST(AnimatedPreloader, EmptyOrUnusableNewsHidesTheNewsBox) {
  PreloaderScreen screen;
  screen.show();
  screen.preloader->updateMessage(Value::array({newsItem("A", "a")}));
  ASSERT_TRUE(screen.preloader->newsGroup()->visible());

  for (const Value& list : {Value::array(), Value::array({nullptr}), Value::array({"undefined"}),
                            Value::array({""}), Value::array({Value::object()}), Value("not a list")}) {
    // A usable list goes first each time, so the box is showing and its labels are filled when the
    // unusable one arrives. Without this the later rows would pass on what the first one left
    // behind.
    screen.preloader->updateMessage(Value::array({newsItem("A", "a")}));
    screen.preloader->updateMessage(list);
    EXPECT_FALSE(screen.preloader->newsGroup()->visible()) << list.dump();
    EXPECT_EQ(screen.preloader->newsTitleLabel()->text(), "") << list.dump();
    EXPECT_EQ(screen.preloader->newsContentLabel()->text(), "") << list.dump();
  }

  screen.preloader->updateMessage(Value::array({newsItem("A", "a")}));
  // A failed fetch hides a box that is already showing, just like an empty list.
  screen.preloader->onNewsFail();
  EXPECT_FALSE(screen.preloader->newsGroup()->visible());
}

// News comes from the network or a file: it is shown as the plain characters it
// holds, on one line each, cut to a bounded length, and only so many items are kept.
TEST(AnimatedPreloader, NewsIsShownAsBoundedPlainText) {
  PreloaderScreen screen;
  screen.show();
  const std::string markup = "<b>Big</b> <a href=\"x\">news</a> &amp;";
  screen.preloader->updateMessage(Value::array({newsItem(markup, "line one\nline two\r\n\tend\u202E")}));
  // Tags and the "&amp;" entity stay as the characters they are; none of them is interpreted or
  // removed.
  EXPECT_EQ(screen.preloader->newsTitleLabel()->text(), markup);
  // Each run of line breaks and tabs becomes one space, so "\r\n\t" gives one and not three. The
  // direction override character U+202E is dropped.
  EXPECT_EQ(screen.preloader->newsContentLabel()->text(), "line one line two end");

  const std::string longTitle(500, 'T');
  std::string longContent;
  for (int i = 0; i < 400; ++i) longContent += "\u00e9";  // two bytes each: cut on a character boundary
  screen.preloader->updateMessage(Value::array({newsItem(longTitle, longContent)}));
  const std::string title = screen.preloader->newsTitleLabel()->text();
  const std::string content = screen.preloader->newsContentLabel()->text();
  // The ellipsis counts towards the limit: if the limit were 5, the result would be four letters
  // and the ellipsis.
  EXPECT_EQ(title, std::string(AnimatedPreloader::MAX_TITLE_CHARACTERS - 1, 'T') + "\u2026");
  std::string expectedContent;
  // Runs one time fewer than the limit, leaving room for the ellipsis. The limit counts characters
  // and not bytes, so a two-byte letter uses up one place.
  for (std::size_t i = 0; i + 1 < AnimatedPreloader::MAX_CONTENT_CHARACTERS; ++i) expectedContent += "\u00e9";
  EXPECT_EQ(content, expectedContent + "\u2026");

  Value many = Value::array();
  for (int i = 0; i < 1000; ++i) many.push_back(newsItem("t" + std::to_string(i), "c"));
  many.push_back(Value{{"title", 42}, {"content", Value::array({1})}});
  screen.preloader->updateMessage(many);
  // The list is cut to the limit without complaint, and the last entry, whose fields are not
  // strings, does no harm.
  EXPECT_EQ(screen.preloader->newsList().size(), AnimatedPreloader::MAX_NEWS_ITEMS);

  screen.preloader->updateMessage(Value::array({Value{{"title", "\xff\xfe bad"}, {"content", 7}}}));
  // Each of the two bytes that are not valid UTF-8 becomes one replacement character. The number
  // given as content is shown as empty text, and the item is still kept for its title.
  EXPECT_EQ(screen.preloader->newsTitleLabel()->text(), "\uFFFD\uFFFD bad");
  EXPECT_EQ(screen.preloader->newsContentLabel()->text(), "");
}

TEST(AnimatedPreloader, NewsBeforeTheContentsExistOrAfterDestroyChangesNothing) {
  PreloaderScreen screen;
  // News that comes before the contents are built is dropped, not stored: the box is still hidden
  // once the screen is shown.
  screen.preloader->onNewsSuccess(Value::array({newsItem("Early", "x")}));
  EXPECT_FALSE(screen.preloader->hasNews());
  screen.show();
  EXPECT_FALSE(screen.preloader->newsGroup()->visible());

  screen.preloader->destroy();
  // After destroy() the labels and the group are gone, so both news callbacks must return without
  // touching them.
  screen.preloader->onNewsSuccess(Value::array({newsItem("Late", "x")}));
  screen.preloader->onNewsFail();
  EXPECT_FALSE(screen.preloader->hasNews());
  EXPECT_EQ(screen.preloader->newsGroup(), nullptr);
}

TEST(AnimatedPreloader, DestroyLeavesNothingBehind) {
  PreloaderScreen screen;
  screen.show();
  screen.preloader->updateMessage(Value::array({newsItem("A", "a")}));
  screen.settleLoad();
  // The application's own textures may share a name with a preloader texture.
  auto appTray = Texture::fromColor(10, 10, 0xff00ff00);
  // Replaces the preloader's own picture under that name in the store. destroy() must therefore
  // tell its own textures by the object, since clearing by name would take the application's
  // picture with it.
  screen.store->addTexture("tray_4", appTray);
  // Collected before destroy() removes the names. "tray_4" is left out because the name now leads
  // to the application's texture, which must not be disposed.
  std::vector<std::shared_ptr<Texture>> preloaderTextures;
  for (const char* atlas : {GraphicEmbed::PRELOADER_ATLAS_1, GraphicEmbed::PRELOADER_ATLAS_2})
    for (const auto& name : GraphicEmbed::atlasTextureNames(atlas))
      if (name != "tray_4") preloaderTextures.push_back(screen.store->getTexture(name));
  // Held here because the preloader lets go of its groups when destroyed, and the test still has
  // to see that they were emptied.
  const auto eye = screen.preloader->eyeAssembly();
  const auto news = screen.preloader->newsGroup();

  screen.preloader->destroy();

  EXPECT_EQ(screen.preloader->numChildren(), 0);
  EXPECT_EQ(eye->numChildren(), 0);
  EXPECT_EQ(news->numChildren(), 0);
  EXPECT_TRUE(screen.preloader->slices().empty());
  EXPECT_TRUE(screen.preloader->eyes().empty());
  EXPECT_TRUE(screen.preloader->newsList().empty());
  for (const auto& texture : preloaderTextures) {
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isDisposed());
  }
  std::vector<std::string> left = screen.store->getTextureNames();
  // The application's picture is the one name left in the store, and it must be the same object
  // and still usable.
  EXPECT_EQ(left, std::vector<std::string>{"tray_4"});
  EXPECT_EQ(screen.store->getTexture("tray_4"), appTray);
  EXPECT_FALSE(appTray->isDisposed());

  const int frames = screen.preloader->frameCounter();
  // The preloader is still on the stage at this point, so the counter stands still because it
  // stopped listening for frames and not because it was removed.
  screen.harness.advanceFrames(5);
  EXPECT_EQ(screen.preloader->frameCounter(), frames);
  EXPECT_FALSE(screen.preloader->hasEventListener(Event::ENTER_FRAME));
  EXPECT_FALSE(screen.loader->hasEventListener(LoaderSystem::SUCCESS));
  screen.preloader->removeFromParent(true);
  EXPECT_EQ(screen.harness.stage().numChildren(), 0);
}

struct ShotCase {
  double screenWidth;
  double screenHeight;
  const char* name;
};

class AnimatedPreloaderShots : public ::testing::TestWithParam<ShotCase> {};

TEST_P(AnimatedPreloaderShots, DrawsThePreloaderWithNewsAndVersion) {
  PreloaderScreen screen(GetParam().screenWidth, GetParam().screenHeight);
  screen.show();
  screen.preloader->updateMessage(Value::array(
      {newsItem("What's new", "Search by name now turns the wheel straight to what you are looking for.")}));
  screen.harness.advanceFrames(6);  // the light on the fourth slice, the eye open
  const test::Picture shot(screen.harness.screenshot(GetParam().name));
  ASSERT_TRUE(shot.loaded());
  EXPECT_GT(shot.share(test::Picture::deepBlue), 0.02);  // logo, eye and version plate
  EXPECT_GT(shot.share(test::Picture::white), 0.05);     // the eye and the news sheet
  // The news plate's amber behind its white title.
  const QColor plate = shot.at(0.2, 0.2052 + 0.005);
  // The sample lies just inside the top of the news box: 394 / 1920 is 0.2052, and 0.005 more is
  // about 10 units on a stage 1920 high. Amber has far more red than blue, while white has equal
  // amounts and deep blue the reverse, so a margin of 60 tells them apart.
  EXPECT_GT(plate.red(), plate.blue() + 60) << plate.name().toStdString();
}

// The name serves as both the picture's name and the test's suffix, so it may hold letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Screens, AnimatedPreloaderShots,
                         ::testing::Values(ShotCase{1080, 1920, "preloader_1080x1920"},
                                           ShotCase{1080, 2340, "preloader_1080x2340"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ossel
