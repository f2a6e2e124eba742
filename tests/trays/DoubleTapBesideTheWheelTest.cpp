// A double tap beside the wheel closes the top tray layer; a double tap on a button
// or a popup that goes away under the finger does not, though its second tap lands
// beside the wheel.
#include "TrayFixture.h"
#include "featuremodule/CameraRollModule.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/display/Button.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

constexpr int PLUS_BUTTON = 0;
constexpr int GALLERY_BUTTON = 3;

class DoubleTapBesideTheWheel : public TrayFixture {
 protected:
  // Kitchen (with its sub-tray Drawers) and Hall in Home; Kitchen open, both layers up.
  void openKitchen() {
    kitchen = addTrayRow(2, "Kitchen");
    addTrayRow(2, "Hall");
    addTrayRow(2, "Drawers", kitchen.id, kitchen.id);
    setChildTypes(kitchen, Value::array({0}));
    tapSlice(2);
    tapTray(*trayNamed("Kitchen"));
    settle();
  }
  // A point beside the wheel, below it and left of the middle, where no control lies.
  Point besideTheWheel() { return {0.1 * stageWidth(), 0.9 * stageHeight()}; }

  vODataObject kitchen;
};

TEST_F(DoubleTapBesideTheWheel, OnlyTwoTapsThatBothWentBesideTheWheelCloseTheTopLayer) {
  openKitchen();
  ASSERT_EQ(layers().size(), 2U);
  const auto primary = layers()[0];

  // The message of the gallery without permission, closed by a double tap on its
  // button: the second tap lands beside the wheel once the popup has gone.
  harness->gallery().setPermissionStatus(PermissionStatus::Denied);
  harness->gallery().setPermissionAnswer(PermissionStatus::Denied);
  model().cameraRoll()->checkPermission();
  settle();
  harness->tap(*layers()[1]->addButtons().at(GALLERY_BUTTON));
  harness->advanceSeconds(3);
  auto& popup = dynamic_cast<DiririzPopup&>(*app().popupManager()->getPopup(
      PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION));
  ASSERT_TRUE(popup.visible());
  const Point onButton = StageHarness::centerOf(*popup.confirmBtn());
  ASSERT_EQ(stage().stage().hitTest(onButton), popup.confirmBtn().get());
  log.clear();
  stage().doubleTap(onButton.x, onButton.y);
  settle();
  EXPECT_FALSE(app().popupManager()->hasPopup());
  EXPECT_EQ(log.count(ModelEvents::LAYER_CLOSE), 0);
  EXPECT_EQ(layers().size(), 2U) << "both layers stay";

  // A double tap on the primary layer's tray button: one new tray, being named.
  harness->advanceSeconds(1);
  const Point onPlus = StageHarness::centerOf(*primary->addButtons().at(PLUS_BUTTON));
  stage().doubleTap(onPlus.x, onPlus.y);
  settle();
  ASSERT_FALSE(layers().empty());
  EXPECT_EQ(layers()[0], primary);
  EXPECT_EQ(log.count(ModelEvents::LAYER_CLOSE), 0);
  const auto named = primary->trayDisplayList().back();
  EXPECT_TRUE(named->textInput()->hasFocus());
  stage().typeText("Cellar\n");
  settle();
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Kitchen", "Hall", "Cellar"}));

  // Two taps beside the wheel close the top layer, one layer at a time.
  harness->advanceSeconds(1);
  tapTray(*trayNamed("Kitchen"));
  settle();
  ASSERT_EQ(layers().size(), 2U);
  stage().doubleTap(besideTheWheel().x, besideTheWheel().y);
  settle();
  EXPECT_EQ(layers().size(), 1U);
  harness->advanceSeconds(1);
  stage().doubleTap(besideTheWheel().x, besideTheWheel().y);
  settle();
  EXPECT_TRUE(layers().empty());
}

}  // namespace
}  // namespace ossel::traytest
