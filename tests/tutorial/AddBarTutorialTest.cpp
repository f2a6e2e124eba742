// The add bar's buttons ask for no tutorial while a text is edited, without a
// selected tray, or in the Settings slice (their first-use tutorials are tested with
// the add bar).
#include <gtest/gtest.h>

#include "featuremodule/TutorialRequest.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "trays/TrayFixture.h"

namespace ossel::traytest {
namespace {

class AddBarTutorialTest : public TrayFixture {};

TEST_F(AddBarTutorialTest, NoButtonAsksWhileATextIsEditedWithoutASelectedTrayOrInTheSettingsSlice) {
  openLayer(slice(2), {std::make_shared<vODataObject>(addTrayRow(2, "Kitchen"))});
  settle();
  OsselConfig::hasTutorial = true;
  for (const char* key : {"newTabTutorial", "newSnippetTutorial", "newJotTutorial", "newPixieTutorialStorage",
                          "newPixieTutorialCamera"}) {
    SettingsManager::getInstance().saveProperty(key, 0);
  }
  auto& controller = controllerOf(*layers().front());
  controller.setSelectedTray(nullptr);
  log.clear();
  controller.onAddSnippet();  // no tray selected
  controller.onAddNugget();
  controller.onAddPixieStorage();
  controller.onAddPixieCamera();
  OsselConfig::hasCurrentObjectInFocus = true;
  controller.onAddTray();
  OsselConfig::hasCurrentObjectInFocus = false;
  EXPECT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0);

  closeLayers(0);
  openSlice(OsselConfig::SETTINGS_DOMAIN);
  settle();
  ASSERT_FALSE(layers().empty());
  controllerOf(*layers().front()).onAddTray();
  EXPECT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0);
}

}  // namespace
}  // namespace ossel::traytest
