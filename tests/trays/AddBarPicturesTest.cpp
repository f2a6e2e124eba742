// Pictures through the add bar on the running application: the gallery and camera
// buttons of a layer ask for a picture for the tray the user sees open, the tray's
// photo group shows a placeholder and then the stored thumbnails, a swipe takes a
// picture away, and the picture buttons answer again after every outcome.
#include <filesystem>
#include <fstream>

#include "TrayFixture.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/CameraRollModule.h"
#include "platform/display/Button.h"
#include "support/PictureChecks.h"
#include "support/PictureFiles.h"
#include "mvc/controller/PictureRequestMessage.h"
#include "mvc/controller/PixieStoreRequest.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/popups/Popup.h"
#include "mvc/view/popups/PopupRequest.h"
#include "pictures/PictureFixtures.h"
#include "platform/MediaFile.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"

namespace ossel::traytest {
namespace {

using Shown = OsselThumbnailLoader::Shown;
// Positions in the list addButtons() returns. press looks them up with at(), which throws on a
// position past the end.
constexpr int GALLERY = 3;
constexpr int CAMERA = 4;

class AddBarPictures : public TrayFixture {
 protected:
  // Creates the folder on demand. A repeated call finds it there and changes nothing, so each
  // helper may ask for it freely.
  std::filesystem::path picturesFolder() {
    const auto folder = harness->storage() / "Pictures";
    std::filesystem::create_directories(folder);
    return folder;
  }
  // Writes a real picture file and wraps its path. The name must be new within a test, as a second
  // scene of the same name would replace the file behind the first.
  MediaFile scene(const std::string& name, int hue, int width = 800, int height = 600) {
    const auto file = picturesFolder() / name;
    test::writeLandscape(file, width, height, hue);
    return MediaFile::fromPath(file);
  }
  // Only taps, without settling afterwards, so a test can look at the gate and the placeholder
  // while the request is still under way.
  void press(const LayerComponentOssel& layer, int button) {
    harness->tap(*layer.addButtons().at(static_cast<std::size_t>(button)));
  }
  // The answer has to be queued before the button is pressed. With nothing queued the picker stays
  // open, which the gate test uses on purpose.
  void pick(const LayerComponentOssel& layer, const MediaFile& file) {
    harness->gallery().queuePick(file);
    press(layer, GALLERY);
  }
  // Counts the views before the pick and waits for one more to be shown, so it works for a tray
  // with any number of pictures. An ASSERT that fails here leaves only this helper, not the
  // calling test. The rating prompt is closed because it would otherwise lie over the next step.
  void pickAndWait(const LayerComponentOssel& layer, const TrayComponent& tray, const MediaFile& file) {
    const std::size_t before = views(tray).size();
    pick(layer, file);
    ASSERT_TRUE(harness->waitUntil([&] { return allShown(tray, before + 1); })) << file.filename;
    settle();
    closeRatingPrompt();
  }
  // Finds the photo group (type 3) directly under the tray. The result is a copy of the record as
  // it is now, so call it again after a change; empty when the tray has no group.
  std::optional<vODataObject> groupRow(int trayId) {
    for (auto& entry : rows()) {
      if (entry.typeId == 3 && entry.parentId == trayId) return entry;
    }
    return std::nullopt;
  }
  // A record without a list counts as not listing the code. Entries that are no numbers are passed
  // over, because get<int>() on them would throw.
  static bool listsCode(const vODataObject& record, int code) {
    if (!record.childTypes) return false;
    for (const auto& entry : *record.childTypes) {
      if (entry.is_number() && entry.get<int>() == code) return true;
    }
    return false;
  }
  // Joins the text of every matching JSON file. The directory is read in no fixed order, so the
  // result suits a search for a name but not a comparison of the whole text.
  std::string masterCompanion() {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(harness->storage() / "ossel" / "ossel_data")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Ossel_Master_", 0) != 0 || entry.path().extension() != ".json") continue;
      std::ifstream file(entry.path());
      text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
  }
  // Drags 320 stage units to the left from the view's centre in eight moves, then lets the
  // application work off the result.
  void swipeLeft(const OsselThumbnailLoader& view) {
    const Point centre = StageHarness::centerOf(view);
    stage().drag(centre, {centre.x - 320, centre.y}, 8);
    harness->pump();
    settle(1);
  }
};

// One tray is followed from its first picture to the removal of its last. Each stage builds on the
// pictures the earlier ones left, so the stages cannot be reordered or dropped without changing
// the expected counts.
TEST_F(AddBarPictures, PicturesGrowAGroupThatSurvivesARestartAndLeavesWithItsLastPicture) {
  const auto kitchen = addTrayRow(2, "Kitchen");
  const auto layer = tapSlice(2);
  const auto tray = trayNamed("Kitchen");
  // The only tray of a slice opens without a tap. Tests that add a second tray find none open and
  // have to tap one.
  ASSERT_TRUE(tray->isSelected());
  auto& bar = controllerOf(*layer);
  const double s = Config::scaleWidth;

  // The first picture: a medium placeholder, then its thumbnail.
  pick(*layer, scene("lake.png", 200));
  EXPECT_TRUE(bar.pixiePressed());
  // The placeholder and the thumbnail are waited for separately. This wait ends at the first frame
  // with a view in it, which is what lets the check for the placeholder below run before the
  // thumbnail replaces it.
  ASSERT_TRUE(harness->waitUntil([&] { return !views(*tray).empty(); }));
  ASSERT_EQ(views(*tray).size(), 1U);
  EXPECT_NEAR(views(*tray)[0]->width(), OsselConfig::THUMB_LARGE * s, 1e-6);
  EXPECT_EQ(views(*tray)[0]->shown(), Shown::Placeholder);
  ASSERT_TRUE(harness->waitUntil([&] { return allShown(*tray, 1); }));
  EXPECT_FALSE(bar.pixiePressed()) << "the stored picture opens the gate";
  EXPECT_EQ(views(*tray)[0]->typeSize(), OsselConfig::INDEX_PHOTO_MEDIUM);
  // Kept as a copy, so its id can be compared with the group's after later pictures.
  const auto first = groupRow(kitchen.id);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->name, "Kitchen");
  EXPECT_EQ(first->region, kitchen.id);
  EXPECT_EQ(first->domainId, 2);
  settle();
  EXPECT_TRUE(listsCode(*row(kitchen.id), 3));

  // The second: two small thumbnails side by side, in the same group.
  pickAndWait(*layer, *tray, scene("hills.png", 20, 600, 800));
  ASSERT_EQ(views(*tray).size(), 2U);
  EXPECT_NEAR(views(*tray)[0]->x(), 0, 1e-6);
  EXPECT_NEAR(views(*tray)[1]->x(), OsselConfig::THUMB_SMALL * s, 1e-6);
  EXPECT_NEAR(views(*tray)[1]->y(), views(*tray)[0]->y(), 1e-6);
  EXPECT_EQ(views(*tray)[0]->typeSize(), OsselConfig::INDEX_PHOTO_SMALL);
  // The same id shows that the second picture amended the group instead of making another.
  EXPECT_EQ(groupRow(kitchen.id)->id, first->id);

  // A refused file: its placeholder goes, the user is told, and the next pick works.
  const auto refused = picturesFolder() / "notes.gif.txt";
  // The file is written in PNG format and only its name ends in ".txt". The opposite case, a
  // picture's name on plain text, is in EveryRefusalSaysWhatHappened.
  picturetest::writeHalves(refused, 40, 40, "PNG");
  // Emptied so that the check below sees only the message of this pick.
  log.clear();
  pick(*layer, MediaFile::fromPath(refused));
  ASSERT_TRUE(harness->waitUntil([&] { return !bar.pixiePressed(); }));
  settle();
  EXPECT_EQ(log.messagePictures(), std::vector<std::string>{PixieStoreRequest::UNSUPPORTED_TEXTURE});
  EXPECT_EQ(views(*tray).size(), 2U);
  harness->back();  // the message closes
  settle();
  pickAndWait(*layer, *tray, scene("sea.png", 300));

  // The camera's picture joins the same group.
  harness->camera().queuePicture(scene("field.png", 120, 500, 500));
  press(*layer, CAMERA);
  // Four pictures: lake, hills, sea and field. The refused file left no view behind.
  ASSERT_TRUE(harness->waitUntil([&] { return allShown(*tray, 4); }));
  closeRatingPrompt();
  pickAndWait(*layer, *tray, scene("dusk.png", 260, 500, 500));
  ASSERT_EQ(views(*tray).size(), 5U);
  // Small thumbnails stand two to a row, so the fifth, at index 4, begins the third row: 4 / 2 = 2
  // thumbnail heights down.
  EXPECT_NEAR(views(*tray)[4]->y(), 2 * OsselConfig::THUMB_SMALL * s, 1e-6);
  std::vector<std::string> shown;
  // The paths are kept in display order, so the comparison after the restart covers the order as
  // well as the pictures.
  for (const auto& view : views(*tray)) shown.push_back(view->path());
  EXPECT_EQ(groupRow(kitchen.id)->pixieObject->largeThumbnailURL.size(), 5U);

  restart();
  tapSlice(2);
  // The layer, tray and controller fetched earlier belong to the run before the restart, so the
  // tray is looked up anew.
  const auto again = trayNamed("Kitchen");
  ASSERT_TRUE(again->isSelected());
  ASSERT_TRUE(harness->waitUntil([&] { return allShown(*again, 5); }));
  std::vector<std::string> reloaded;
  for (const auto& view : views(*again)) reloaded.push_back(view->path());
  EXPECT_EQ(reloaded, shown);
  // The export written at the start lists the pictures.
  EXPECT_TRUE(harness->waitUntil([this] { return worker().waitingResults("exportFiles") == 0; }));
  // Read only once the export has no results outstanding; before that the file could lack the
  // pictures.
  const std::string companion = masterCompanion();
  for (const char* name : {"lake_largeThumb.png", "hills_smallThumb.png", "dusk.png"}) {
    EXPECT_NE(companion.find(name), std::string::npos) << name;
  }

  // Swiped away one by one: the last takes the group's row and its child type along.
  for (int left = 5; left > 0; --left) {
    // Counts down with the views: at 5 it expects five and waits for four, at 1 it waits for none.
    SCOPED_TRACE(left);
    ASSERT_EQ(views(*again).size(), static_cast<std::size_t>(left));
    // The views are fetched again on each round, since the front one is a different picture after
    // every swipe.
    swipeLeft(*views(*again).front());
    ASSERT_TRUE(harness->waitUntil([&] { return views(*again).size() == static_cast<std::size_t>(left - 1); }));
  }
  settle();
  EXPECT_EQ(again->getPix(), nullptr);
  EXPECT_TRUE(again->items().empty());
  EXPECT_FALSE(groupRow(kitchen.id).has_value());
  EXPECT_FALSE(listsCode(*row(kitchen.id), 3));
}

// The third picture brings the rating prompt, which fades in while the picture's
// thumbnail arrives: the thumbnail lies under the fading popup, seen through it no more
// than the popup's own transparency lets anything through, and not at all once the
// popup is opaque.
TEST_F(AddBarPictures, AThumbnailArrivingWhileAPopupFadesInStaysUnderThePopup) {
  addTrayRow(2, "Kitchen");
  const auto layer = tapSlice(2);
  const auto tray = trayNamed("Kitchen");
  pickAndWait(*layer, *tray, scene("a.png", 200));
  pickAndWait(*layer, *tray, scene("b.png", 100));
  // Uses pick and not pickAndWait, which would settle and close the prompt before the fade could
  // be watched.
  pick(*layer, scene("c.png", 300));
  const auto popup = app().popupManager()->getPopup(PopupManagerOsselPortrait::POPUPNAME_RATING_PROMPT);
  ASSERT_NE(popup, nullptr);
  // The colour at the third thumbnail's centre, drawn as it is and with the thumbnail hidden.
  const auto colours = [&] {
    // Index 2 exists only after the third picture has arrived, so call this no earlier than that.
    const auto& view = *views(*tray)[2];
    const Point centre = StageHarness::centerOf(view);
    // At scale 1 a stage point is also the pixel's position. No frame passes between the two
    // drawings, so the popup's alpha is the same in both and a difference comes from the thumbnail
    // alone.
    const QColor with = stage().stage().drawToImage(1).pixelColor(centre.x, centre.y);
    const_cast<OsselThumbnailLoader&>(view).setVisible(false);
    const QColor without = stage().stage().drawToImage(1).pixelColor(centre.x, centre.y);
    // Shown again at once, as later frames and the screenshot need it.
    const_cast<OsselThumbnailLoader&>(view).setVisible(true);
    return std::pair{with, without};
  };
  // The sum of the differences of the three channels, from 0 for equal colours to 3 * 255 = 765.
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  // Without this flag the test would pass without comparing anything during the fade if the
  // thumbnail came only after it.
  bool seenDuringFade = false;
  ASSERT_TRUE(harness->waitUntil([&] {
    if (!allShown(*tray, 3)) return false;
    if (popup->alpha() < 1) {
      seenDuringFade = true;
      // The allowed difference shrinks as the popup fades in: at alpha 0.8 it is 0.2 * 765 + 6 =
      // 159, near alpha 1 only the 6 left for rounding.
      const auto [with, without] = colours();
      // Anything beneath shows through by at most the popup's transparency.
      EXPECT_LE(distance(with, without), (1 - popup->alpha()) * 3 * 255 + 6) << "alpha " << popup->alpha();
    }
    return popup->alpha() >= 1;
  }));
  EXPECT_TRUE(seenDuringFade) << "the thumbnail arrived while the popup faded in";
  harness->screenshot("photos_thumbnail_under_rating_prompt_1080x1920");
  const auto [with, without] = colours();
  EXPECT_LE(distance(with, without), 6) << "the opaque popup hides the thumbnail";
  closeRatingPrompt();
}

// pixiePressed() is the gate: set by a picture button, it keeps both picture buttons from asking
// again until the request has ended. The test ends requests in different ways and checks each time
// that the gate opens.
TEST_F(AddBarPictures, TheGateOpensOnEveryOutcomeAndASecondTapWhileItIsSetWaits) {
  addTrayRow(2, "Kitchen");
  const auto layer = tapSlice(2);
  const auto tray = trayNamed("Kitchen");
  auto& bar = controllerOf(*layer);
  auto& gallery = harness->gallery();
  auto& camera = harness->camera();

  // The picker stays open: a second tap asks for nothing.
  press(*layer, GALLERY);
  EXPECT_TRUE(bar.pixiePressed());
  EXPECT_EQ(gallery.browseCount(), 1);
  press(*layer, GALLERY);
  press(*layer, CAMERA);
  EXPECT_EQ(gallery.browseCount(), 1);
  EXPECT_EQ(camera.captureCount(), 0);
  gallery.cancel();
  ASSERT_TRUE(harness->waitUntil([&] { return !bar.pixiePressed(); }));
  EXPECT_EQ(tray->getPix(), nullptr);

  // The script prepares the device before the button is pressed. An empty list of messages means
  // that the user is told nothing, as after a cancel.
  struct Outcome {
    const char* name;
    std::function<void()> script;
    int button;
    std::vector<std::string> messages;
  };
  // The order matters: the refused permission and the missing camera are not undone afterwards, so
  // the outcomes that need a working camera come before them.
  const std::vector<Outcome> outcomes = {
      {"gallery cancelled", [&] { gallery.queueCancel(); }, GALLERY, {}},
      {"camera cancelled", [&] { camera.queueCancel(); }, CAMERA, {}},
      {"capture failed", [&] { camera.queueError("the lens is covered"); }, CAMERA,
       {PictureRequestMessage::PICTURE_FAILED_TEXTURE}},
      // Trying again cannot help here: the message says where to allow the camera.
      {"camera permission refused",
       [&] {
         camera.setPermissionStatus(PermissionStatus::Denied);
         camera.setPermissionAnswer(PermissionStatus::Denied);
       },
       CAMERA, {PictureRequestMessage::NO_CAMERA_ACCESS_TEXTURE}},
      {"no camera", [&] { camera.setNoCamera(); }, CAMERA, {PictureRequestMessage::NO_CAMERA_TEXTURE}},
  };
  for (const auto& outcome : outcomes) {
    SCOPED_TRACE(outcome.name);
    log.clear();
    outcome.script();
    press(*layer, outcome.button);
    ASSERT_TRUE(harness->waitUntil([&] { return !bar.pixiePressed(); }));
    settle();
    EXPECT_EQ(log.messagePictures(), outcome.messages);
    EXPECT_EQ(tray->getPix(), nullptr) << "nothing added";
    // Wrapped in a string because comparing two char pointers would compare addresses, not text.
    if (std::string(outcome.name) == "capture failed") {
      harness->advanceSeconds(3);
      EXPECT_TRUE(app().popupManager()->hasPopup());
      const test::Picture shot(harness->screenshot("addbar_picture_failed"));
      EXPECT_GT(shot.share(test::Picture::white), 0.1) << "the message card shows";
    }
    // A cancelled request leaves no message, so back is pressed only where there is one to close
    // before the next round.
    if (!outcome.messages.empty()) {
      harness->back();
      settle();
    }
  }

  // A picture that arrives after its tray was closed is not added, and the gate opens.
  press(*layer, GALLERY);
  ASSERT_TRUE(bar.pixiePressed());
  closeRatingPrompt();
  tapTray(*tray);
  ASSERT_FALSE(tray->isSelected());
  // Nothing was queued for this press, so the picker is still open and takes the file now, after
  // its tray has closed.
  gallery.deliver(scene("late.png", 40));
  ASSERT_TRUE(harness->waitUntil([&] { return !bar.pixiePressed(); }));
  settle();
  EXPECT_EQ(tray->getPix(), nullptr);
  EXPECT_FALSE(groupRow(tray->data()->id).has_value());
  // Without an open tray the picture buttons ask for nothing.
  press(*layer, GALLERY);
  settle();
  EXPECT_FALSE(bar.pixiePressed());
  // Three requests reached the picker: the one left open at the start, the queued cancel and the
  // late picture. The presses at a set gate or without an open tray add none.
  EXPECT_EQ(gallery.browseCount(), 3);
}

// Every button that cannot do what it was tapped for says why, in plain words: the
// item and picture buttons with no tray open, the camera button on a device without
// a camera, and the gallery's pick that is no picture though named ".jpg".
TEST_F(AddBarPictures, EveryRefusalSaysWhatHappened) {
  // Two trays, so that the slice opens with neither of them selected.
  addTrayRow(2, "Kitchen");
  addTrayRow(2, "Hall");
  const auto layer = tapSlice(2);
  auto& bar = controllerOf(*layer);
  // Presses a button and expects exactly one message and an open gate, then closes the message so
  // that the next call starts without a popup.
  const auto tellsOnly = [&](int button, const char* texture, const char* screenshot = nullptr) {
    log.clear();
    press(*layer, button);
    settle();
    EXPECT_EQ(log.messagePictures(), std::vector<std::string>{texture});
    EXPECT_FALSE(bar.pixiePressed()) << "nothing waits";
    harness->advanceSeconds(3);
    EXPECT_TRUE(app().popupManager()->hasPopup());
    if (screenshot != nullptr) {
      const test::Picture shot(harness->screenshot(screenshot));
      EXPECT_GT(shot.share(test::Picture::white), 0.08) << "the message card shows";
    }
    harness->back();
    settle();
  };
  // Button 0 is left out: it adds a tray and needs none open.
  for (const int button : {1, 2, GALLERY, CAMERA}) {
    SCOPED_TRACE(button);
    tellsOnly(button, LayerComponentOsselController::OPEN_TRAY_FIRST_TEXTURE,
              button == GALLERY ? "addbar_open_tray_first" : nullptr);
  }
  EXPECT_EQ(harness->gallery().browseCount(), 0);
  EXPECT_EQ(harness->camera().captureCount(), 0);

  const auto kitchen = trayNamed("Kitchen");
  tapTray(*kitchen);
  settle();
  ASSERT_TRUE(kitchen->isSelected());
  harness->camera().setNoCamera();
  tellsOnly(CAMERA, PictureRequestMessage::NO_CAMERA_TEXTURE, "addbar_no_camera");

  // Plain text under a picture's name. The stream is a temporary, so the file is closed and
  // complete before it is picked.
  const auto notes = picturesFolder() / "notes.jpg";
  { std::ofstream(notes) << "a shopping list, no picture"; }
  log.clear();
  pick(*layer, MediaFile::fromPath(notes));
  ASSERT_TRUE(harness->waitUntil([&] { return !bar.pixiePressed(); }));
  settle();
  EXPECT_EQ(log.messagePictures(), std::vector<std::string>{PixieStoreRequest::UNSUPPORTED_TEXTURE});
  EXPECT_EQ(kitchen->getPix(), nullptr) << "no placeholder stays";
}

TEST_F(AddBarPictures, AGalleryWithoutPermissionIsToldAndNothingWaits) {
  addTrayRow(2, "Kitchen");
  const auto layer = tapSlice(2);
  auto& gallery = harness->gallery();
  gallery.setPermissionStatus(PermissionStatus::Denied);
  gallery.setPermissionAnswer(PermissionStatus::Denied);
  // The permission is withdrawn while the application is already running, so the module is told to
  // check again before the button is pressed.
  model().cameraRoll()->checkPermission();
  settle();
  ASSERT_FALSE(model().cameraRoll()->isAvailable());
  log.clear();
  press(*layer, GALLERY);
  settle();
  EXPECT_FALSE(controllerOf(*layer).pixiePressed());
  EXPECT_EQ(gallery.browseCount(), 0);
  EXPECT_EQ(log.messagePictures(), std::vector<std::string>{PictureRequestMessage::NO_PICTURE_ACCESS_TEXTURE});
  harness->advanceSeconds(3);
  EXPECT_TRUE(app().popupManager()->hasPopup());
  const test::Picture shot(harness->screenshot("addbar_no_picture_access"));
  EXPECT_GT(shot.share(test::Picture::white), 0.1) << "the message card shows";
}

TEST_F(AddBarPictures, ASubTraysPictureGoesToItsOwnGroupNamedAfterBothTrays) {
  auto kitchen = addTrayRow(2, "Kitchen");
  // A second top-level tray keeps Kitchen from opening by itself, so the tap below opens it and
  // does not close it.
  addTrayRow(2, "Garden");
  auto drawers = addTrayRow(2, "Drawers", kitchen.id, kitchen.id);
  addTrayRow(2, "Shelves", kitchen.id, kitchen.id);
  // Type 0 is a tray: the parent's record lists the kind of children it has.
  setChildTypes(kitchen, Value::array({0}));
  tapSlice(2);
  tapTray(*trayNamed("Kitchen"));
  settle();
  ASSERT_EQ(layers().size(), 2U);
  const auto sub = trayNamed("Drawers", 1);
  tapTray(*sub);
  settle();
  ASSERT_TRUE(sub->isSelected());
  pickAndWait(*layers()[1], *sub, scene("forks.png", 80));
  EXPECT_EQ(trayNamed("Kitchen")->getPix(), nullptr) << "the primary layer leaves it to the sub-layer";
  const auto group = groupRow(drawers.id);
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(group->name, "Kitchen::Drawers");
  EXPECT_EQ(group->parentId, drawers.id);
  // Parent and region differ here: the group hangs under Drawers, while its region is the
  // top-level tray. For a top-level tray's own group both are the same id.
  EXPECT_EQ(group->region, kitchen.id);
  EXPECT_FALSE(groupRow(kitchen.id).has_value());
  pickAndWait(*layers()[1], *sub, scene("knives.png", 160));
  EXPECT_EQ(groupRow(drawers.id)->id, group->id) << "a later picture amends the same group";
  EXPECT_EQ(groupRow(drawers.id)->pixieObject->maxPictureURL.size(), 2U);
}

}  // namespace
}  // namespace ossel::traytest
