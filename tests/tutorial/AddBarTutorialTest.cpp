// The add bar's five buttons on the running app: while tutorials are on, each one's
// first tap only asks for its tutorial, lighting the button's box grown by half.
#include <gtest/gtest.h>

#include <array>

#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "platform/display/Button.h"
#include "trays/TrayFixture.h"

namespace ossel::traytest {
namespace {

class AddBarTutorialTest : public TrayFixture {
 protected:
  // The tutorial on its way is dropped again, so that the next tap is taken.
  void putTheTutorialAway() {
    app().tutorialModule()->onHide();
    harness->advanceSeconds(TutorialModule::FADE_SECONDS + 0.1);
    ASSERT_FALSE(OsselConfig::hasTriggeredTutorial);
  }
};

TEST_F(AddBarTutorialTest, EachButtonsFirstTapOnlyAsksForItsTutorialWithItsBoxGrownByHalf) {
  openLayer(slice(2), {std::make_shared<vODataObject>(addTrayRow(2, "Kitchen"))});
  settle();
  const auto layer = layers().front();
  ASSERT_TRUE(layer->trayDisplayList().front()->isSelected()) << "a layer of one tray opens it";

  OsselConfig::hasTutorial = true;
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) SettingsManager::getInstance().saveProperty(entry.name, 1);
  struct Case {
    int button;
    std::int32_t id;
    const char* key;
  };
  const std::array<Case, 5> cases{{{0, OsselConfig::TUTORIAL_ID_ADDTAB, "newTabTutorial"},
                                    {1, OsselConfig::TUTORIAL_ID_ADDSNIPPET, "newSnippetTutorial"},
                                    {2, OsselConfig::TUTORIAL_ID_ADDNUGGET, "newJotTutorial"},
                                    {3, OsselConfig::TUTORIAL_ID_ADDPIXIE_STORAGE, "newPixieTutorialStorage"},
                                    {4, OsselConfig::TUTORIAL_ID_ADDPIXIE_CAMERA, "newPixieTutorialCamera"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SettingsManager::getInstance().saveProperty(c.key, 0);
    const auto& button = layer->addButtons().at(static_cast<std::size_t>(c.button));
    ASSERT_TRUE(button);
    log.clear();
    harness->tap(*button);
    ASSERT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
    const auto* asked = log.last(ModelEvents::GLOBAL_SHOW_TUTORIAL);
    EXPECT_EQ(asked->message, c.key);
    const auto& request = std::any_cast<const TutorialRequest&>(asked->data);
    EXPECT_EQ(request.id, c.id);
    EXPECT_EQ(request.texturename, OsselConfig::getTutorialDataById(c.id)->source);
    const Rectangle box = button->getBounds(nullptr);
    EXPECT_NEAR(request.rectangle.x, box.x - 0.25 * box.width, 1e-6);
    EXPECT_NEAR(request.rectangle.y, box.y - 0.25 * box.height, 1e-6);
    EXPECT_NEAR(request.rectangle.width, 1.5 * box.width, 1e-6);
    EXPECT_NEAR(request.rectangle.height, 1.5 * box.height, 1e-6);
    putTheTutorialAway();

    // Seen, the button asks for nothing any more.
    SettingsManager::getInstance().saveProperty(c.key, 1);
    log.clear();
    harness->tap(*button);
    harness->advanceSeconds(0.2);
    EXPECT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0);
  }
}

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
