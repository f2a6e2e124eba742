// Pictures of the tray layers at two screen sizes, in the test output folder: one
// layer, two layers, a selected tray with its items, and a tray being renamed with
// the scene lifted above the keyboard.
#include "TrayFixture.h"

#include <QColor>

#include "platform/ui/SoftKeyboard.h"
#include "platform/ui/TextInput.h"
#include "support/PhoneScreens.h"
#include "support/PictureChecks.h"

namespace ossel::traytest {
namespace {

using Screen = test::PhoneScreen;

class TrayScreens : public TrayFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  TrayScreens() : TrayFixture(GetParam().options()) {}
  std::string size() const { return GetParam().name(); }

  // Writes the picture and reads it back for a look at its pixels.
  test::Picture shoot(const std::string& name) {
    settle();
    const std::string path = harness->screenshot(name + "_" + size());
    EXPECT_FALSE(path.empty());
    test::Picture picture(path);
    EXPECT_TRUE(picture.loaded()) << path;
    return picture;
  }
  // The colour at a stage point of the picture.
  QColor at(const test::Picture& picture, const Point& stagePoint) {
    return picture.at(stagePoint.x / stageWidth(), stagePoint.y / stageHeight());
  }
  static bool near(const QColor& colour, QRgb rgb, int tolerance = 40) {
    return test::Picture::near(colour, rgb, tolerance);
  }

  // Three trays of "Home", the second holding two snippets, a jot and a sub-tray.
  void fillHome() {
    addTrayRow(2, "Kitchen");
    garden = addTrayRow(2, "Garden");
    addTrayRow(2, "Garage");
    addRow(2, 2, garden.id, garden.id, "Lawn mower oil", 12.5);
    addRow(2, 2, garden.id, garden.id, "Seeds", 4.2);
    addRow(1, 2, garden.id, garden.id, "Water the roses every evening while it stays dry.");
    addTrayRow(2, "Greenhouse", garden.id, garden.id);
    addTrayRow(2, "Shed", garden.id, garden.id);
    setChildTypes(garden, Value::array({2, 1, 0}));
  }

  vODataObject garden;
};

TEST_P(TrayScreens, OneLayerTwoLayersASelectedTrayAndARename) {
  fillHome();
  const auto layer = tapSlice(2);
  const auto one = shoot("trays_one_layer");
  test::expectStartSceneBackground(one);
  const auto kitchen = trayNamed("Kitchen");
  ASSERT_NE(kitchen, nullptr);
  EXPECT_TRUE(near(at(one, barPoint(*kitchen, 0.015)), 0xD84315)) << "the tray plate in the slice's hue";

  tapTray(*trayNamed("Garden"));
  settle();
  ASSERT_EQ(layers().size(), 2U) << "the garden's sub-trays open beside it";
  const auto two = shoot("trays_two_layers");
  const auto greenhouse = trayNamed("Greenhouse", 1);
  ASSERT_NE(greenhouse, nullptr);
  EXPECT_TRUE(near(at(two, barPoint(*greenhouse, 0.9)), 0xD84315));
  const auto open = trayNamed("Garden");
  EXPECT_FALSE(near(at(two, barPoint(*open, 0.015)), 0xD84315)) << "the selected tray shows its light look";
  ASSERT_EQ(open->items().size(), 3U);

  // The sub-layer closes; the open tray with its items stays.
  closeLayers(1);
  const auto items = shoot("trays_selected_with_items");
  EXPECT_EQ(open->priceText()->text(), "16.70");
  const Rectangle snippet = open->items()[0]->getBounds(nullptr);
  EXPECT_FALSE(near(at(items, {snippet.x + snippet.width / 2, snippet.y + snippet.height / 2}), 0xD84315));

  // A long list of "Family": renaming a tray low on the screen lifts the scene.
  closeLayers(0);
  const std::vector<std::string> names = {"Birthdays", "Doctor", "School run", "Holidays", "Grandparents",
                                          "Recipes", "Chores", "Pocket money", "Games night", "Pets",
                                          "Music lessons", "Football", "Swimming", "Books", "Films",
                                          "Garden party", "Gifts", "Camping"};
  for (const auto& name : names) addTrayRow(10, name);
  tapSlice(10);
  std::shared_ptr<TrayComponent> low;
  for (const auto& tray : layers()[0]->trayDisplayList()) {
    if (tray->localToGlobal({0, 0}).y + tray->trayHeight() > 0.62 * stageHeight()) {
      low = tray;
      break;
    }
  }
  ASSERT_NE(low, nullptr) << "a tray below the lift line";
  tapTray(*low);
  settle();
  doubleTapTray(*low);
  settle();
  ASSERT_TRUE(low->textInput()->hasFocus());
  stage().typeText("Summer camp");
  const auto rename = shoot("trays_renaming_lifted");
  EXPECT_LT(scene().mainContainer()->y(), 0) << "the scene moved up above the keyboard";
  EXPECT_TRUE(near(at(rename, barPoint(*low, 0.97)), 0xFFFFFF, 60)) << "the open tray's light look";
  low->textInput()->clearFocus();
  settle();
  EXPECT_NEAR(scene().mainContainer()->y(), 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(TrayScreenSizes, TrayScreens, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel::traytest
