// The layer aligner with layers whose heights and selected tray the test sets.
#include <gtest/gtest.h>

#include <optional>

#include "MainScreenSupport.h"
#include "classes/Aligner.h"
#include "configurations/ComponentEvents.h"
#include "configurations/TutorialEvents.h"
#include "platform/display/Sprite.h"

namespace ossel::mainscreen {
namespace {

// A layer of a given drawn height and height down to its add bar, with or without a
// selected tray at a given stage point.
class MeasuredLayer : public LayerComponentOssel {
 public:
  // A new layer starts without a selected tray; a test that needs one calls select() afterwards.
  MeasuredLayer(std::shared_ptr<IModel> model, double height, double scopedHeight)
      : LayerComponentOssel(std::move(model)), _height(height), _scoped(scopedHeight) {}

  [[nodiscard]] double height() const override { return _height; }
  [[nodiscard]] double getScopedHeight() const override { return _scoped; }
  // Without a selected tray this gives the origin, which is also a valid stage point, so a caller
  // has to ask hasSelectedTray() first.
  [[nodiscard]] Point getSelectedTrayCoords() const override { return _selected.value_or(Point{}); }
  [[nodiscard]] bool hasSelectedTray() const override { return _selected.has_value(); }

  // Both heights are stored before the event goes out, because a listening aligner reads them
  // while the event is being handled.
  void resize(double height, double scopedHeight) {
    _height = height;
    _scoped = scopedHeight;
    dispatchEventWith(ComponentEvents::LAYER_VERTICAL_CHANGE, true);
  }
  // No event is sent here, so a new selection has no effect on the layout until the next
  // positionLayers() or resize().
  void select(std::optional<Point> trayOnStage) { _selected = trayOnStage; }

 private:
  double _height;
  double _scoped;
  std::optional<Point> _selected;
};

class AlignerTest : public MainScreenFixture {
 protected:
  // The highest y a layer's top may take. With the floor at 1920 it leaves an allowed height of
  // 1720.
  static constexpr double CEILING = 200;

  // The base fixture goes first, since the model and the harness used here come from it. The list
  // stands at the stage's origin, so a layer's y equals its stage y unless a test moves the list.
  void SetUp() override {
    MainScreenFixture::SetUp();
    aligner = std::make_unique<Aligner>();
    aligner->setModel(model);
    aligner->addCeiling(CEILING);
    aligner->addFloor(1920);
    aligner->addBasePoint(base);
    harness.stage().addChild(list);
  }

  // Creates a layer and puts it in the list but does not register it; each test chooses the level
  // and the moment for that.
  std::shared_ptr<MeasuredLayer> layer(double height, double scopedHeight) {
    auto made = std::make_shared<MeasuredLayer>(model, height, scopedHeight);
    list->addChild(made);
    return made;
  }

  // The y works out as 1093 - 285.3 = 807.7, the line on which the bottom of a primary layer rests
  // while there is room for it.
  const Point base{540, 1093 - 0.6 * 475.5};
  std::shared_ptr<Sprite> list = std::make_shared<Sprite>();
  std::unique_ptr<Aligner> aligner;
};

TEST_F(AlignerTest, MeasuresTheTrayAndTheSnippet) {
  EXPECT_DOUBLE_EQ(aligner->trayWidth(), 495);
  EXPECT_NEAR(aligner->trayHeight(), 70.5, 0.5);  // the picture's pixels at this texture scale
  EXPECT_DOUBLE_EQ(aligner->snippetWidth(), 457.5);
  EXPECT_DOUBLE_EQ(aligner->allowedHeight(), 1920 - CEILING);
  aligner->addBasePoint({1, 1});
  EXPECT_EQ(aligner->basePoint(), base) << "the first base point stays";
}

// A height of 300 gives y = 807.7 - 300 = 507.7. A height of 700 would give 107.7, above the
// ceiling, so it is held at 200. The third layer would fit by its height, at 707.7, but its scoped
// height of 1800 exceeds 1720 and sends it to the ceiling as well.
TEST_F(AlignerTest, OneLayerStandsCentredOnTheBasePointBelowTheCeiling) {
  struct Case {
    double height;
    double scoped;
    double y;
  };
  for (const Case& placed : {Case{300, 300, base.y - 300},
                             Case{700, 700, CEILING},     // taller than the room: top on the ceiling
                             Case{100, 1800, CEILING}}) {  // taller than the allowed height
    SCOPED_TRACE(placed.height);
    const auto primary = layer(placed.height, placed.scoped);
    aligner->registerLayer(primary, 0);
    aligner->positionLayers();
    EXPECT_DOUBLE_EQ(primary->x(), 540 - 495 / 2.0);
    EXPECT_DOUBLE_EQ(primary->y(), placed.y);
    // The layer is taken out again so that the next case has a single layer at level 0.
    aligner->removeLayer(primary);
  }
}

TEST_F(AlignerTest, TwoLayersStandSideBySideWithTheSubLayerLevelWithTheSelectedTray) {
  // The two columns are centred together: (1080 - 952.5) / 2 = 63.75, which puts the sub-layer at
  // x = 521.25.
  const double x0 = (1080 - (495 + 457.5)) / 2;
  // Read from the aligner, because the tray's height is known only to within half a unit of 70.5.
  const double half = aligner->trayHeight() / 2;
  const auto primary = layer(300, 300);
  primary->select(Point{x0, 400});
  aligner->registerLayer(primary, 0);
  aligner->positionLayers();
  struct Case {
    double trayY;
    double scoped;
    double y;
  };
  // With half a tray of about 35, a tray at 400 puts the sub-layer near 435, and one at 100 would
  // put it near 135, so the ceiling holds it at 200. From a tray at 600, a height of 1600 would
  // run past 1920 and is pulled up to 320, and 1700 to 220. For 1800 the pull would end at 120,
  // above the ceiling, so 200 wins.
  for (const Case& placed : {Case{400, 300, 400 + half},
                             Case{100, 300, CEILING},                // never above the ceiling
                             Case{600, 1600, 1920 - 1600.0},         // pulled up to the stage's bottom
                             Case{600, 1700, 1920 - 1700.0},
                             Case{600, 1800, CEILING}}) {            // taller than allowed
    SCOPED_TRACE(placed.scoped);
    primary->select(Point{x0, placed.trayY});
    const auto sub = layer(placed.scoped, placed.scoped);
    aligner->registerLayer(sub, 1);
    aligner->positionLayers();
    EXPECT_DOUBLE_EQ(primary->x(), x0);
    EXPECT_DOUBLE_EQ(primary->y(), base.y - 300);
    EXPECT_DOUBLE_EQ(sub->x(), x0 + 457.5);
    EXPECT_DOUBLE_EQ(sub->y(), placed.y);
    aligner->removeLayer(sub);
  }
  // The primary layer still has its selected tray here, so it is the missing sub-layer, not the
  // selection, that brings it back to the centre.
  aligner->positionLayers();
  EXPECT_DOUBLE_EQ(primary->x(), 540 - 495 / 2.0) << "alone again, the primary layer is centred";
}

TEST_F(AlignerTest, ASubLayerStaysWhereItWasWhileThePrimaryLayerHasNoSelectedTray) {
  const auto primary = layer(300, 300);
  primary->select(Point{63.75, 500});
  const auto sub = layer(200, 200);
  aligner->registerLayer(primary, 0);
  aligner->registerLayer(sub, 1);
  aligner->positionLayers();
  const double level = 500 + aligner->trayHeight() / 2;
  ASSERT_DOUBLE_EQ(sub->y(), level);
  // From here the coordinates read as the origin. Used as they are, they would send the sub-layer
  // up to the ceiling, so the aligner must leave its y alone. The resize that follows is what
  // starts the new pass.
  primary->select(std::nullopt);  // its tray was just deleted
  primary->resize(400, 400);
  EXPECT_DOUBLE_EQ(primary->y(), base.y - 400);
  EXPECT_DOUBLE_EQ(sub->y(), level);
}

TEST_F(AlignerTest, EveryChangeOfHeightOfARegisteredLayerPlacesTheLayersAgain) {
  const auto primary = layer(300, 300);
  aligner->registerLayer(primary, 0);
  // The event from resize() is enough to place the layer at 807.7 - 500 = 307.7; positionLayers()
  // is not called in this test.
  primary->resize(500, 500);
  EXPECT_DOUBLE_EQ(primary->y(), base.y - 500);
  aligner->removeLayer(primary);
  // If the layer were still heard, its new height of 200 would move it to 607.7.
  primary->resize(200, 200);
  EXPECT_DOUBLE_EQ(primary->y(), base.y - 500) << "a removed layer is no longer heard";
}

TEST_F(AlignerTest, TheSubLayerIsLevelWithItsTrayAlsoWhenTheListIsShifted) {
  // The tray's point is in stage coordinates but a layer's y is relative to the list, so the
  // aligner has to convert. With the list 960 higher, a stage y near 435 is a y near 1395 inside
  // it.
  list->setY(-960);
  const auto primary = layer(300, 300);
  primary->select(Point{63.75, 400});
  const auto sub = layer(200, 200);
  aligner->registerLayer(primary, 0);
  aligner->registerLayer(sub, 1);
  aligner->positionLayers();
  EXPECT_DOUBLE_EQ(sub->localToGlobal({0, 0}).y, 400 + aligner->trayHeight() / 2);
}

TEST_F(AlignerTest, EveryPassAsksForTheTrayTutorialsUntilTheyHaveBeenSeen) {
  OsselConfig::hasTutorial = true;
  // All three tutorials start as not seen, whatever was stored before.
  for (const char* key : {"helpTabTutorial", "helpActiveTabTutorial", "nuggetDotTutorial"}) {
    SettingsManager::getInstance().saveProperty(key, 0);
  }
  aligner->positionLayers();  // no layer open at all
  EXPECT_EQ(count(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL), 1);
  // Two of the three are now seen, and the one left is enough for another request. The counts add
  // up over the test, so 2 means one request per pass so far.
  SettingsManager::getInstance().saveProperty("helpTabTutorial", 1);
  SettingsManager::getInstance().saveProperty("helpActiveTabTutorial", 1);
  aligner->positionLayers();
  EXPECT_EQ(count(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL), 2);
  SettingsManager::getInstance().saveProperty("nuggetDotTutorial", 1);
  aligner->positionLayers();
  EXPECT_EQ(count(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL), 2);
  // One tutorial is unseen again, so the unchanged count can come only from the general switch
  // being off.
  SettingsManager::getInstance().saveProperty("nuggetDotTutorial", 0);
  OsselConfig::hasTutorial = false;
  aligner->positionLayers();
  EXPECT_EQ(count(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL), 2);
}

}  // namespace
}  // namespace ossel::mainscreen
