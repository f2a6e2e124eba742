// The tutorial module on its own: the first-run keys, the request to the worker, the
// overlay it builds from the answer, the tooltip's place, the dismissing tap with the
// tutorial state it leaves, the switch in Settings, and every way a tutorial that
// cannot be shown gives the screen back.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>

#include "TutorialFixture.h"
#include "lib/QuorAnimator.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace ossel::tutorialtest {
namespace {

// Requests go in as broadcasts on the model and results are read from the saved keys, the model's
// tutorial state, the two gates and the module's pictures. A shown tutorial runs in a fixed order:
// start the worker and the module, ask, wait for the answer, let the tooltip open, then tap and
// let the overlay fade. Two kinds of waiting drive it: answered() and softened() run the main
// thread's events until other threads have delivered, while the harness advances frames for fades,
// springs and time-outs. Skipping a wait changes the outcome, because a request made while another
// is under way is dropped.
class TutorialModuleTest : public TutorialFixture {};

// ---------------------------------------------------------------- first start

TEST_F(TutorialModuleTest, TheFirstStartSetsEveryKeyOnceAndLaterStartsKeepThem) {
  // Starting from 3 makes the reset visible: the first start has to bring the state back to -1.
  model->setTutorialState(3);
  startModule();
  // key() falls back to -7, so a key that was never written fails here and in the loop below
  // instead of passing as false or 0.
  EXPECT_EQ(key("asFirstTutorial"), false);
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(key(entry.name), 0) << entry.name;
  EXPECT_EQ(model->tutorialState(), -1);

  // 1 means seen. A second module on the same settings would turn it back to 0 if it took its own
  // start for the first one.
  setKey("wheelTutorial", 1);
  TutorialModule laterStart(model, std::make_shared<Sprite>());
  laterStart.initialize();
  EXPECT_EQ(key("wheelTutorial"), 1);
}

TEST_F(TutorialModuleTest, WithTutorialsOffTheFirstStartMarksEveryTutorialSeen) {
  // The flag has to be down before startModule(), since the keys are written during that first
  // start.
  OsselConfig::hasTutorial = false;
  startModule();
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(key(entry.name), 1) << entry.name;
}

TEST_F(TutorialModuleTest, StartsHiddenAfterItsFadeWithTheGatesOpen) {
  // Built by hand because startModule() runs past the fade, and here the fade itself is watched:
  // still partly visible after 0.1 s, gone after 0.3 s in total.
  module = std::make_unique<TutorialModule>(model, layer);
  module->initialize();
  module->onHide();
  EXPECT_TRUE(layer->visible());
  harness.advanceSeconds(0.1);
  EXPECT_GT(layer->alpha(), 0);
  harness.advanceSeconds(0.2);
  EXPECT_FALSE(layer->visible());
  EXPECT_TRUE(gatesOpen());
}

// ---------------------------------------------------------------- the request

struct PayloadCase {
  std::int32_t id;
  // The expected data.source is the tutorial's key name, which ask() broadcasts. It is not the
  // picture name that TUTORIAL_LIST keeps in its own source field.
  const char* source;
  bool middleHeight;    // centerPt at half the stage height instead of the wheel's
  bool hasSliceHeight;  // the wheel tutorial sends none
};

TEST_F(TutorialModuleTest, TheWorkerIsSentTheStageTheRequestAndTheShapeSizes) {
  startWorker();
  startModule();
  // A null answer also ends each tutorial at once, so the next request in the loop is accepted; a
  // cut-out would leave the first one showing and the other five would be dropped.
  script->answer = ShotScript::Answer::Null;  // only the requests matter here
  const PayloadCase cases[] = {
      {OsselConfig::TUTORIAL_ID_WHEEL, "wheelTutorial", false, false},
      {OsselConfig::TUTORIAL_ID_DOMAIN, "domainTutorial", false, true},
      {OsselConfig::TUTORIAL_ID_ADDTAB, "newTabTutorial", false, true},
      {OsselConfig::TUTORIAL_ID_DELETEHELP, "deleteHelp", true, true},
      {OsselConfig::TUTORIAL_ID_SETTINGS, "settingsTutorial", false, true},
      {OsselConfig::TUTORIAL_ID_QUICKHELP, "quickHelp", true, true},
  };
  for (const auto& c : cases) {
    // The values all differ, so two swapped fields would show up in the payload.
    ask(c.id, {10, 20, 300, 40}, 547);
    ASSERT_TRUE(answered()) << c.source;
  }
  // received() copies the list under the script's mutex, because the worker's thread is the one
  // that fills it.
  const auto payloads = script->received();
  // Fatal on a mismatch, since the loop below uses the same index for payloads and cases.
  ASSERT_EQ(payloads.size(), std::size(cases));
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    const PayloadCase& c = cases[i];
    const Value& payload = payloads[i];
    SCOPED_TRACE(c.source);
    EXPECT_EQ(payload["appWidth"], 1080);
    EXPECT_EQ(payload["appHeight"], 1920);
    EXPECT_EQ(payload["data"]["source"], c.source);
    EXPECT_EQ(payload["data"]["id"], c.id);
    EXPECT_EQ(payload["data"]["rectangle"], (Value{{"x", 10.0}, {"y", 20.0}, {"width", 300.0}, {"height", 40.0}}));
    EXPECT_EQ(payload["data"]["radius"], 547.0);
    EXPECT_EQ(payload["centerPt"]["x"], OsselConfig::centerPtRoulette.x);
    // 960 is half of the 1920 stage height.
    EXPECT_EQ(payload["centerPt"]["y"], c.middleHeight ? 960.0 : OsselConfig::centerPtRoulette.y);
    EXPECT_EQ(payload["sliceWidth"], OsselConfig::sliceWidth);
    // For the wheel the field has to be absent altogether, not present with a null or a zero.
    EXPECT_EQ(payload.contains("sliceHeight"), c.hasSliceHeight);
    if (c.hasSliceHeight) {
      // With a scaleWidth of 1 this is 0.65 * 309 = 200.85.
      EXPECT_DOUBLE_EQ(payload["sliceHeight"].get<double>(), 0.65 * OsselConfig::sliceHeight);
    }
  }
  // The snapshot is the whole stage, without the overlay.
  EXPECT_EQ(script->sizes.front(), Value::array({1080, 1920}));
}

TEST_F(TutorialModuleTest, TheStateBeforeTheWheelDomainAndTrayTutorialsIsWrittenDown) {
  startWorker();
  startModule();
  model->setTutorialState(-1);
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  showFully();
  // The saved copy is read here, not the model's. As a missing key reads as -7, a -1 proves that
  // the state was written.
  EXPECT_EQ(key("tutorialState"), -1);
  dismiss();
  // The tap moves the model's state from -1 to 0; the second half then expects that 0 as the saved
  // value while the domain tutorial shows.
  EXPECT_EQ(model->tutorialState(), 0);
  askWheelShaped(OsselConfig::TUTORIAL_ID_DOMAIN);
  showFully();
  EXPECT_EQ(key("tutorialState"), 0) << "written before the tap moves it on";
  dismiss();
  EXPECT_EQ(model->tutorialState(), 1);
}

// ---------------------------------------------------------------- the overlay

TEST_F(TutorialModuleTest, TheAnswerBecomesASoftenedStillUnderADarkLayerWithTheSpotLeftClear) {
  startWorker();
  startModule();
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  // The gates close within the broadcast itself, before the worker has had a chance to answer.
  EXPECT_TRUE(gatesClosed());
  EXPECT_FALSE(layer->visible()) << "hidden until the picture is back";
  ASSERT_TRUE(answered());
  harness.advanceFrames(1);
  EXPECT_TRUE(layer->visible());
  EXPECT_EQ(layer->getChildAt(0)->alpha(), 0) << "the start-up dim is not part of a tutorial";

  const auto& shot = module->screenshotImage();
  const auto& black = module->blackLayerImage();
  ASSERT_TRUE(shot && black);
  EXPECT_EQ(black->width(), 1080);
  EXPECT_EQ(black->height(), 1920);
  // The answer shows at once; the blur and the glow follow while it fades in.
  const QImage sharpShot = shot->texture()->toImage();
  // Both sharp pictures are copied out before softened() runs, because the textures are replaced
  // during that wait.
  const QImage sharpBlack = black->texture()->toImage();
  ASSERT_TRUE(softened());
  const QImage softShot = shot->texture()->toImage();
  const QImage softBlack = black->texture()->toImage();
  // The band's top edge in the still is blurred across a few pixels.
  EXPECT_EQ(sharpShot.pixelColor(100, 1499).red(), 0xDC);
  // Row 1499 is the last light row above the band, which starts at 1500. Its red was 220 and the
  // band's is 0, so a blurred value lies between them; the wide bounds of 16 and 208 do not pin
  // the blur's strength.
  EXPECT_GT(softShot.pixelColor(100, 1499).red(), 0x10);
  EXPECT_LT(softShot.pixelColor(100, 1499).red(), 0xD0);
  // Row 300 is 1200 rows above the band, so the blur only mixes equal colours there.
  EXPECT_EQ(softShot.pixelColor(100, 300).red(), 0xDC) << "away from edges the still keeps its colours";
  // The dark layer's glow reaches a little way into the spot from its edge, no further.
  const int edge = static_cast<int>(OsselConfig::centerPtRoulette.x + 0.97 * 1.15 * OsselConfig::sliceWidth *
                                                                          std::cos(18 * std::numbers::pi / 180));
  // The row through the wheel's centre, where the edge above is measured. With a scaleWidth of 1
  // the radius is 1.15 * 476 = 547.4; times 0.97 and cos 18°, which turns a regular decagon's
  // corner radius into the distance to its flat side, the edge lies about 505 pixels from the
  // centre.
  const int middle = static_cast<int>(OsselConfig::centerPtRoulette.y);
  EXPECT_EQ(sharpBlack.pixelColor(edge - 10, middle).alpha(), 0);
  // Ten pixels inside the edge was fully clear before the glow and is tinted now, while sixty
  // pixels inside stays clear, so the glow has to end between the two.
  EXPECT_GT(softBlack.pixelColor(edge - 10, middle).alpha(), 40);
  EXPECT_EQ(softBlack.pixelColor(edge - 60, middle).alpha(), 0);
  // The picture itself is opaque black outside the spot; the dimming comes from the image's alpha
  // of 0.2, checked below.
  EXPECT_EQ(softBlack.pixelColor(20, 20), QColor(Qt::black));

  harness.advanceSeconds(TutorialModule::SPOTLIGHT_SECONDS);
  EXPECT_DOUBLE_EQ(shot->alpha(), 1);
  EXPECT_NEAR(black->alpha(), 0.2, 1e-9);
  EXPECT_DOUBLE_EQ(layer->alpha(), 1);

  // On screen: the band below the wheel is dimmed, the wheel's centre shows as it is.
  const QImage screenPicture = harness.stage().drawToImage();
  const QColor live(0xDCE5EF);
  const QColor centre = screenPicture.pixelColor(540, middle + 100);
  EXPECT_NEAR(centre.red(), live.red(), 3);
  EXPECT_NEAR(centre.blue(), live.blue(), 3);
  const QColor corner = screenPicture.pixelColor(20, 1900);
  // The corner lies below the band, which ends at row 1700, so its colour is the light one. Black
  // at alpha 0.2 takes blue from 239 to about 191, a drop of 48, which clears the margin of 30.
  EXPECT_LT(corner.blue(), live.blue() - 30) << "outside the spot the screen is darkened";
}

TEST_F(TutorialModuleTest, ALaterTutorialGetsNewPicturesAndTheOldOnesAreFreed) {
  startWorker();
  startModule();
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  showFully();
  const std::shared_ptr<Image> shot = module->screenshotImage();
  // Holding the texture here keeps the object alive after the image has let go of it, so that its
  // disposal can still be asked about.
  const std::shared_ptr<Texture> sharp = shot->texture();
  ASSERT_TRUE(softened());
  EXPECT_TRUE(sharp->isDisposed()) << "the sharp picture goes once the soft one is in";
  // This reference also keeps the address in use, so the later check for a different texture
  // cannot be upset by a new one allocated in the same place.
  const std::shared_ptr<Texture> first = shot->texture();
  dismiss();
  EXPECT_TRUE(first->isDisposed()) << "not kept while hidden";
  EXPECT_TRUE(module->blackLayerImage()->texture()->isDisposed());

  askWheelShaped(OsselConfig::TUTORIAL_ID_DOMAIN);
  showFully();
  EXPECT_EQ(module->screenshotImage(), shot) << "the images are made once";
  EXPECT_NE(shot->texture(), first);
  EXPECT_FALSE(shot->texture()->isDisposed());
  EXPECT_EQ(shot->texture()->nativeWidth(), 1080);
}

TEST_F(TutorialModuleTest, ASoftenedPictureThatComesAfterTheOverlayHasGoneIsDropped) {
  startWorker();
  startModule();
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  ASSERT_TRUE(answered());
  // Hidden directly, because a tap is not accepted before the tooltip has opened.
  module->onHide();  // before the blur and the glow are back
  harness.advanceSeconds(TutorialModule::FADE_SECONDS + 0.05);
  // The condition never holds, so this runs events for the full half second and gives the
  // background results time to arrive at a module that is already hidden.
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_TRUE(module->screenshotImage()->texture()->isDisposed()) << "nothing is kept while hidden";
  EXPECT_TRUE(module->blackLayerImage()->texture()->isDisposed());
}

// ---------------------------------------------------------------- the tooltip

struct PlacementCase {
  const char* label;
  std::int32_t id;
  // The point the card is placed from; only its y decides in these cases, as the anchors at x 200
  // and x 40 still give a card at 540.
  Point anchor;
  double width;
  double height;
  // The card's centre, not its top left corner.
  Point expected;
};

TEST(TutorialTooltip, HangsAboveTheWheelBelowItsSpotOrInTheMiddleAndStaysOnTheStage) {
  const double top = 80;  // 80/1920 of a 1920 stage
  // For a card 400 high, the wheel at 900 gives 540, so the lower edge sits at 740, 160 above the
  // anchor. With the wheel at 300 the same sum gives -60, and the card is pushed down to 280 so
  // that its top edge stays at 80. A rectangle anchored at 1800 would give 2000, and is pulled up
  // to 1720 so that the bottom edge meets 1920. The card 1200 wide ends at 480, its right edge on
  // 1080 and its left edge off the stage.
  const PlacementCase cases[] = {
      {"wheel: above the decagon", 0, {540, 900}, 900, 400, {540, 900 - 360}},
      {"wheel near the top: pushed down", 0, {540, 300}, 900, 400, {540, 200 + top}},
      {"domain: above the wheel centre", 1, {540, 1093}, 900, 400, {540, 1093 - 360}},
      {"settings: as the domain", 13, {540, 1093}, 900, 400, {540, 1093 - 360}},
      {"rectangle: top edge on the anchor", 2, {200, 600}, 900, 400, {540, 800}},
      {"rectangle near the bottom: pulled up", 2, {540, 1800}, 900, 400, {540, 1720}},
      {"quick help: the stage's middle", 16, {540, 100}, 1000, 1720, {540, 960}},
      {"wider than the stage: the right edge is kept last", 9, {540, 600}, 1200, 400, {480, 800}},
      {"tray help keeps x in the middle", 6, {40, 500}, 900, 400, {540, 700}},
  };
  for (const auto& c : cases) {
    const Point centre = TutorialModule::tooltipCentre(c.id, c.anchor, c.width, c.height, 1080, 1920);
    EXPECT_NEAR(centre.x, c.expected.x, 1e-9) << c.label;
    EXPECT_NEAR(centre.y, c.expected.y, 1e-9) << c.label;
  }
}

TEST_F(TutorialModuleTest, TheTooltipIsTheTablesPictureSpringingOpenUnderItsSpot) {
  startWorker();
  startModule();
  ask(OsselConfig::TUTORIAL_ID_ADDTAB, {400, 300, 120, 90});
  ASSERT_TRUE(answered());
  harness.advanceFrames(1);
  const auto& tooltip = module->tooltip();
  ASSERT_TRUE(tooltip);
  EXPECT_EQ(tooltip->texture(), MyResource::assetStore()->getTexture("Help/add_tray"));
  // After one frame the spring has barely begun. The position checks that follow already hold at
  // this small scale, so the card grows about its centre and does not travel.
  EXPECT_LT(tooltip->scaleX(), 0.5);
  const double height = tooltip->texture()->height();
  EXPECT_DOUBLE_EQ(tooltip->x(), 540);
  // The anchor is the rectangle's lower edge, 300 + 90 = 390. For a picture 460 high the centre is
  // then 390 + 230 = 620.
  EXPECT_DOUBLE_EQ(tooltip->y(), 390 + height / 2);
  harness.advanceSeconds(TutorialModule::TOOLTIP_SECONDS);
  EXPECT_DOUBLE_EQ(tooltip->scaleX(), Config::scaleWidth);
  EXPECT_DOUBLE_EQ(tooltip->alpha(), 1);
}

// ---------------------------------------------------------------- the tap

TEST_F(TutorialModuleTest, ARequestHoldsBothGatesUntilTheOverlayHasFadedOut) {
  startWorker();
  startModule();
  askWheelShaped(OsselConfig::TUTORIAL_ID_QUICKHELP);
  EXPECT_TRUE(gatesClosed());
  ASSERT_TRUE(answered());
  harness.advanceSeconds(0.3);
  // Tapped before canClick() holds, so it has to be ignored: the key stays 0 and the overlay
  // remains.
  harness.tap(540, 960);  // the picture is still springing open
  EXPECT_TRUE(gatesClosed());
  EXPECT_EQ(key("quickHelp"), 0);
  harness.advanceSeconds(0.6);
  ASSERT_TRUE(module->canClick());
  harness.tap(40, 40);
  // The key is written by the tap itself, whereas the gates wait for the end of the fade, sampled
  // below just before and just after FADE_SECONDS.
  EXPECT_EQ(key("quickHelp"), 1);
  EXPECT_TRUE(gatesClosed()) << "until the fade has ended";
  harness.advanceSeconds(TutorialModule::FADE_SECONDS - 0.05);
  EXPECT_TRUE(gatesClosed());
  harness.advanceSeconds(0.1);
  EXPECT_TRUE(gatesOpen());
  EXPECT_FALSE(layer->visible());
  EXPECT_FALSE(module->hasTutorialProcess());
}

TEST_F(TutorialModuleTest, ATutorialAlreadySeenOrUnknownShowsNothingAndOpensTheGatesAtOnce) {
  startWorker();
  startModule();
  setKey("newTabTutorial", 1);
  ask(OsselConfig::TUTORIAL_ID_ADDTAB);
  EXPECT_TRUE(gatesOpen());
  // Quick help has the highest id, 16, so 17 matches no tutorial.
  ask(17);
  EXPECT_TRUE(gatesOpen());
  model->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "quickHelp");  // no data
  EXPECT_TRUE(gatesOpen());
  EXPECT_FALSE(layer->visible());
  // Nothing reached the worker, which is why the gates could be checked right after each request
  // without waiting for an answer.
  EXPECT_TRUE(script->received().empty());
}

TEST_F(TutorialModuleTest, TheAddTutorialsMoveTheStateOnOnlyWhenAllFourAreSeen) {
  startWorker();
  startModule();
  // Each round runs to the end of the fade, so the tutorial's key is marked seen and the next
  // request is not dropped.
  const auto showAndDismiss = [&](std::int32_t id) {
    ask(id, {400, 1700, 100, 100});
    showFully();
    dismiss();
  };
  showAndDismiss(OsselConfig::TUTORIAL_ID_ADDTAB);
  EXPECT_EQ(model->tutorialState(), 4);
  showAndDismiss(OsselConfig::TUTORIAL_ID_ADDNUGGET);
  showAndDismiss(OsselConfig::TUTORIAL_ID_ADDPIXIE_CAMERA);
  // Three have been seen by now, but only the tab and the nugget count. The snippet and the
  // storage tutorials complete the four and move the state to 5.
  EXPECT_EQ(model->tutorialState(), 4) << "the camera is not one of the four";
  showAndDismiss(OsselConfig::TUTORIAL_ID_ADDSNIPPET);
  showAndDismiss(OsselConfig::TUTORIAL_ID_ADDPIXIE_STORAGE);
  EXPECT_EQ(model->tutorialState(), 5);
  // The camera tutorial was marked seen above and would be refused; clearing its key lets it show
  // again, to prove that it does not move a finished state either.
  setKey("newPixieTutorialCamera", 0);
  showAndDismiss(OsselConfig::TUTORIAL_ID_ADDPIXIE_CAMERA);
  EXPECT_EQ(model->tutorialState(), 5);
}

TEST_F(TutorialModuleTest, TheTutorialsThatLeaveTheStateAloneLeaveItAlone) {
  startWorker();
  startModule();
  model->setTutorialState(3);
  for (const std::int32_t id : {OsselConfig::TUTORIAL_ID_SEARCH, OsselConfig::TUTORIAL_ID_TALLY,
                                OsselConfig::TUTORIAL_ID_DELETEHELP, OsselConfig::TUTORIAL_ID_SETTINGS,
                                OsselConfig::TUTORIAL_ID_QUICKHELP}) {
    ask(id, {100, 500, 400, 100}, 547);
    showFully();
    dismiss();
    // The key proves that the tutorial was really shown and dismissed, so the unchanged state
    // below is not just the result of a dropped request.
    EXPECT_EQ(key(OsselConfig::getTutorialDataById(id)->name), 1) << id;
    EXPECT_EQ(model->tutorialState(), 3) << id;
  }
}

// ---------------------------------------------------------------- one at a time

TEST_F(TutorialModuleTest, ARequestWhileOneIsUnderWayIsDroppedAndTheGatesStayWithTheFirst) {
  startWorker();
  startModule();
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  ask(OsselConfig::TUTORIAL_ID_ADDTAB, {10, 10, 50, 50});  // while the picture is made
  ASSERT_TRUE(answered());
  // The second request never left the module: only the wheel's reached the worker.
  EXPECT_EQ(script->received().size(), 1U);
  harness.advanceSeconds(TutorialModule::TOOLTIP_SECONDS + 0.05);
  ask(OsselConfig::TUTORIAL_ID_ADDTAB, {10, 10, 50, 50});  // while it shows
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_WHEEL);
  EXPECT_TRUE(gatesClosed());
  dismiss();
  EXPECT_TRUE(gatesOpen()) << "nothing of the dropped requests holds a gate";
  // Dropping a request does not mark it as seen, so the same request succeeds after the first
  // overlay has gone.
  EXPECT_EQ(key("newTabTutorial"), 0) << "a dropped tutorial can be asked again";
  ask(OsselConfig::TUTORIAL_ID_ADDTAB, {10, 10, 50, 50});
  showFully();
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_ADDTAB);
}

// ---------------------------------------------------------------- giving the screen back

TEST_F(TutorialModuleTest, WithoutARunningWorkerNothingIsAskedAndTheGatesOpenAtOnce) {
  startModule();  // no worker at all
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  EXPECT_TRUE(gatesOpen());
  EXPECT_FALSE(module->hasTutorialProcess());
  // A tutorial that could not be shown stays unseen, which also lets the same request be made
  // again below.
  EXPECT_EQ(key("wheelTutorial"), 0);

  startWorker();
  worker->stop();
  // Stopping may take a while to be reported, so the request waits until the manager no longer
  // counts as running.
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return !worker->isRunning(); }));
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  EXPECT_TRUE(gatesOpen());
  EXPECT_TRUE(script->received().empty());
}

TEST_F(TutorialModuleTest, ANullAnswerOpensTheGatesAtOnceAndTheTutorialComesAgain) {
  startWorker();
  startModule();
  // Set before the request, because the worker reads the script when the message arrives.
  script->answer = ShotScript::Answer::Null;
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  ASSERT_TRUE(answered());
  // No frames have been advanced since the answer, so the gates open from the answer itself and
  // not at the end of a fade.
  EXPECT_TRUE(gatesOpen());
  EXPECT_FALSE(module->hasTutorialProcess());
  EXPECT_FALSE(layer->visible());
  EXPECT_EQ(key("wheelTutorial"), 0);

  script->answer = ShotScript::Answer::CutOut;
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  showFully();
  EXPECT_TRUE(layer->visible());
}

TEST_F(TutorialModuleTest, NoAnswerInTimeOpensTheGatesAndALateAnswerChangesNothing) {
  startWorker();
  startModule();
  script->answer = ShotScript::Answer::Held;
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  harness.advanceSeconds(TutorialModule::PREPARE_TIMEOUT_SECONDS - 0.5);
  EXPECT_TRUE(gatesClosed());
  // This lands 0.1 s after the time-out. A fade lasts longer than that, so open gates here mean
  // that none was run.
  harness.advanceSeconds(0.6);
  EXPECT_TRUE(gatesOpen()) << "at once, without a fade";
  EXPECT_FALSE(module->hasTutorialProcess());
  EXPECT_FALSE(layer->visible());
  EXPECT_EQ(key("wheelTutorial"), 0);

  // The wheel's answer comes late, just before the next tutorial's: only the next
  // one is shown.
  script->answer = ShotScript::Answer::CutOut;
  // This message makes the worker send the held wheel answer first and the domain's right after
  // it. Both carry the same name, so the module has to tell the outdated one from its own.
  askWheelShaped(OsselConfig::TUTORIAL_ID_DOMAIN);
  ASSERT_TRUE(answered());
  harness.advanceSeconds(TutorialModule::TOOLTIP_SECONDS + 0.05);
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_DOMAIN);
  EXPECT_TRUE(module->canClick());
  ASSERT_TRUE(module->tooltip());
  EXPECT_EQ(module->tooltip()->texture(), MyResource::assetStore()->getTexture("Help/slice"));
  // A single child shows that the late wheel answer did not leave a second tooltip beside the
  // domain's.
  EXPECT_EQ(module->tooltip()->parent()->numChildren(), 1);
  dismiss();
  EXPECT_EQ(key("domainTutorial"), 1);
  EXPECT_EQ(key("wheelTutorial"), 0);
}

TEST_F(TutorialModuleTest, APictureThatStallsAfterTheAnswerIsGivenUpToo) {
  startWorker();
  startModule();
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  ASSERT_TRUE(answered());
  harness.advanceFrames(1);
  // Without its tween the tooltip never finishes opening, so the module never becomes clickable
  // and only the time-out can end the tutorial.
  QuorAnimator::removeTween(module->tooltip().get());  // the picture's opening stalls
  harness.advanceSeconds(TutorialModule::PREPARE_TIMEOUT_SECONDS + 0.1);
  EXPECT_TRUE(gatesOpen());
  EXPECT_FALSE(layer->visible());

  // A tutorial that opens in time is not cut short by its time-out.
  askWheelShaped(OsselConfig::TUTORIAL_ID_DOMAIN);
  showFully();
  // Well past the time-out, the overlay still waits for a tap: once the tooltip is open, the
  // time-out no longer applies.
  harness.advanceSeconds(TutorialModule::PREPARE_TIMEOUT_SECONDS + 1);
  EXPECT_TRUE(gatesClosed());
  EXPECT_TRUE(layer->visible());
}

// ---------------------------------------------------------------- the switch in Settings

TEST_F(TutorialModuleTest, SwitchingTutorialsOffAndOnMarksEveryKeyAndOpensTheGates) {
  startWorker();
  startModule();
  model->setTutorialState(2);
  OsselConfig::hasTutorial = false;
  model->broadcastAction(ModelEvents::GLOBAL_DEACTIVATE_TUTORIAL);
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(key(entry.name), 1) << entry.name;
  // Switching off marks the keys but leaves the state at 2; only switching on resets it to -1.
  EXPECT_EQ(model->tutorialState(), 2);

  OsselConfig::hasTutorial = true;
  model->broadcastAction(ModelEvents::GLOBAL_ACTIVATE_TUTORIAL);
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(key(entry.name), 0) << entry.name;
  EXPECT_EQ(model->tutorialState(), -1);
  EXPECT_TRUE(gatesOpen());

  // While a tutorial shows, the switch opens the gates at once and leaves it showing.
  askWheelShaped(OsselConfig::TUTORIAL_ID_WHEEL);
  showFully();
  model->broadcastAction(ModelEvents::GLOBAL_ACTIVATE_TUTORIAL);
  // Open gates do not mean a free module here: the wheel tutorial is still under way, which is why
  // the next request is dropped.
  EXPECT_TRUE(gatesOpen());
  EXPECT_TRUE(layer->visible());
  askWheelShaped(OsselConfig::TUTORIAL_ID_DOMAIN);  // dropped: it closes no gate either
  EXPECT_TRUE(gatesOpen());
  dismiss();
  // Switching on had just set this key to 0, so the 1 comes from the tap, which still completes
  // the tutorial after its gates were opened early.
  EXPECT_EQ(key("wheelTutorial"), 1);
  EXPECT_TRUE(gatesOpen());
}

}  // namespace
}  // namespace ossel::tutorialtest
