// Pictures of the add bar at work at two screen sizes, in the test output folder: a
// tray with priced snippets, a new tray and a new snippet being typed, and a tray
// with one, two and five pictures.
#include <QColor>

#include "TrayFixture.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/MediaFile.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/display/Button.h"
#include "platform/ui/TextInput.h"
#include "support/PhoneScreens.h"
#include "support/PictureChecks.h"
#include "support/PictureFiles.h"

namespace ossel::traytest {
namespace {

using Screen = test::PhoneScreen;

// Positions in the layer's addButtons(), used by press.
constexpr int PLUS = 0;
constexpr int SNIPPET = 1;
constexpr int GALLERY = 3;
constexpr QRgb SHOPPING_AMBER = 0xA66300;

bool near(const QColor& colour, QRgb rgb, int tolerance = 40) { return test::Picture::near(colour, rgb, tolerance); }

// Each test runs once for every phone screen. The parameter is already set when the fixture is
// constructed, so the base class can build its harness at that size.
class AddBarScreens : public TrayFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  AddBarScreens() : TrayFixture(GetParam().options()) {}
  std::string size() const { return GetParam().name(); }

  // The screen's name goes into the file name, so the sizes do not overwrite each other's
  // pictures. The checks are EXPECTs because an ASSERT cannot be used in a function that returns a
  // value.
  test::Picture shoot(const std::string& name) {
    harness->advanceFrames(2);
    const std::string path = harness->screenshot(name + "_" + size());
    EXPECT_FALSE(path.empty());
    test::Picture picture(path);
    EXPECT_TRUE(picture.loaded()) << path;
    test::expectStartSceneBackground(picture);
    return picture;
  }
  // The picture has the screen's resolution, not the stage's, so the point is passed as a fraction
  // of the stage: x 270 on a stage 1080 wide becomes 0.25.
  QColor at(const test::Picture& picture, const Point& stagePoint) {
    return picture.at(stagePoint.x / stageWidth(), stagePoint.y / stageHeight());
  }
  // The colour in the middle of an object, as drawn.
  QColor middleOf(const test::Picture& picture, const DisplayObject& object) {
    return at(picture, StageHarness::centerOf(object));
  }
  // Settles after the tap, so a new entry is ready for typing when this returns.
  void press(const LayerComponentOssel& layer, int button) {
    harness->tap(*layer.addButtons().at(static_cast<std::size_t>(button)));
    settle();
  }
  // The number of views is taken before the pick, and the wait is for one more. The prompt is
  // closed so that it does not cover the next picture.
  void pickAndWait(const LayerComponentOssel& layer, const TrayComponent& tray, const std::string& name, int hue) {
    const auto folder = harness->storage() / "Pictures";
    std::filesystem::create_directories(folder);
    test::writeLandscape(folder / name, 800, 600, hue);
    const std::size_t before = views(tray).size();
    harness->gallery().queuePick(MediaFile::fromPath(folder / name));
    press(layer, GALLERY);
    ASSERT_TRUE(harness->waitUntil([&] { return allShown(tray, before + 1); })) << name;
    settle();
    closeRatingPrompt();
  }
};

TEST_P(AddBarScreens, SnippetsWithPricesAndTheBarAtWork) {
  auto groceries = addTrayRow(3, "Groceries");
  addTrayRow(3, "Hardware");
  addRow(2, 3, groceries.id, groceries.id, "Milk", 7.5);
  addRow(2, 3, groceries.id, groceries.id, "Bread", 3.2);
  addRow(2, 3, groceries.id, groceries.id, "Olive oil", 12);
  // The last argument switches this snippet off, so its price stays out of the total: 7.50 + 3.20
  // + 12.00 = 22.70.
  addRow(2, 3, groceries.id, groceries.id, "Saffron", 1234, false);
  setChildTypes(groceries, Value::array({2}));
  const auto layer = tapSlice(3);
  const auto tray = trayNamed("Groceries");
  tapTray(*tray);
  settle();
  ASSERT_EQ(tray->items().size(), 4U);
  EXPECT_EQ(tray->priceText()->text(), "22.70");
  const auto priced = shoot("addbar_snippets_prices");
  const QColor snippet = middleOf(priced, *tray->items()[0]);
  EXPECT_TRUE(test::Picture::light(snippet)) << snippet.name().toStdString();
  EXPECT_TRUE(near(at(priced, barPoint(*trayNamed("Hardware"), 0.015)), SHOPPING_AMBER))
      << "a closed tray in the slice's hue";

  // A new snippet being typed in the open tray.
  press(*layer, SNIPPET);
  // No field is tapped first: typing needs a focused editor, so this also relies on the new
  // snippet taking the focus.
  stage().typeText("Tomatoes");
  const auto typing = shoot("addbar_new_snippet");
  std::shared_ptr<SnippetComponentOssel> fresh;
  for (const auto& item : tray->items()) {
    auto candidate = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
    // A negative id marks an entry that is not stored yet, which tells the new snippet from the
    // four saved ones.
    if (candidate && candidate->data()->id < 0) fresh = candidate;
  }
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->snippetInput()->text(), "Tomatoes");
  EXPECT_TRUE(test::Picture::light(middleOf(typing, *fresh->snippetInput())));
  // Return finishes the snippet before the next button is pressed.
  stage().pressKey(StageHarness::KEY_RETURN, "\r");
  settle();

  // A new tray being named at the end of the list.
  press(*layer, PLUS);
  stage().typeText("Garden centre");
  const auto naming = shoot("addbar_new_tray");
  // A new tray is added at the end, so the last in the list is the one being named.
  const auto named = layer->trayDisplayList().back();
  EXPECT_EQ(named->textInput()->text(), "Garden centre");
  EXPECT_FALSE(near(at(naming, barPoint(*named, 0.015)), SHOPPING_AMBER)) << "the new tray shows the open look";
  stage().pressKey(StageHarness::KEY_RETURN, "\r");
  settle();
  EXPECT_TRUE(named->isSaved());
}

// The pictures pile up in one tray, and each screenshot shows all those added so far.
TEST_P(AddBarScreens, ATrayWithOneTwoAndFivePictures) {
  addTrayRow(2, "Holidays");
  addTrayRow(2, "Recipes");
  const auto layer = tapSlice(2);
  const auto tray = trayNamed("Holidays");
  // With two trays in the slice none opens by itself, so this tap opens Holidays.
  tapTray(*tray);
  settle();
  const std::vector<std::pair<const char*, int>> pictures = {
      {"beach.png", 200}, {"forest.png", 110}, {"desert.png", 30}, {"meadow.png", 80}, {"glacier.png", 190}};
  for (std::size_t index = 0; index < pictures.size(); ++index) {
    pickAndWait(*layer, *tray, pictures[index].first, pictures[index].second);
    const std::size_t count = index + 1;
    // All five are added, but only these counts are drawn; the third and fourth just fill the
    // tray.
    if (count != 1 && count != 2 && count != 5) continue;
    const auto shot = shoot("addbar_pictures_" + std::to_string(count));
    for (const auto& view : views(*tray)) {
      const QColor inside = middleOf(shot, *view);
      EXPECT_FALSE(test::Picture::white(inside)) << "a picture, not an empty frame";
      // Saturation runs from 0 to 255 and is 0 for white and every grey, so a blank or grey frame
      // fails while a coloured landscape passes.
      EXPECT_GT(inside.hsvSaturation(), 20) << inside.name().toStdString();
    }
  }
  EXPECT_EQ(views(*tray).size(), 5U);
}

INSTANTIATE_TEST_SUITE_P(AddBarScreenSizes, AddBarScreens, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel::traytest
