// The seeded Settings rows shown as the Settings trays show them and tapped as a
// user taps them: the snippet's controller hands each to the router.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "items/ItemsFixture.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "platform/ScriptedLocalNotifications.h"
#include "platform/display/AppLifecycle.h"
#include "utils/SoundUtility.h"

namespace ossel::itemstest {
namespace {

// Ids of the seeded trays, used only to look up their rows; the trays themselves are not shown.
constexpr int NOTIFICATIONS_TRAY = 14;
constexpr int SOUNDS_TRAY = 13;
constexpr int DELETE_TRAY = 20;

class SettingsRowsOnTheApp : public ItemsTest {
 protected:
  // The seeded row of that name under the seeded tray of that id.
  std::shared_ptr<vODataObject> seededRow(int trayId, const std::string& name) {
    // Carries just the identity needed for the lookup: id, tray type and settings domain. No name
    // is set.
    auto parent = std::make_shared<vODataObject>();
    parent->id = trayId;
    parent->typeId = 0;
    parent->domainId = OsselConfig::SETTINGS_DOMAIN;
    for (const vODataObject& row : storedItems(parent)) {
      // Returns a copy of the stored row, so the data a test reads through the snippet is not the
      // element of this temporary list.
      if (row.name == name) return std::make_shared<vODataObject>(row);
    }
    // A function that returns a value can't use the ASSERT macros, so the missing row is recorded
    // as a failure and null returned.
    ADD_FAILURE() << "no seeded row " << name;
    return nullptr;
  }
  static Point onText(const SnippetComponentOssel& snippet) { return insideLeft(*snippet.snippetInput()); }
  static Value setting(const std::string& key) { return SettingsManager::getInstance().getProperty(key, Value()); }
};

TEST_F(SettingsRowsOnTheApp, TheSwitchRowsSwitchAndTheDeleteRowsAsk) {
  auto accept = showSnippet(seededRow(NOTIFICATIONS_TRAY, "Accept Notifications"), true, 0, true);
  auto search = showSnippet(seededRow(SOUNDS_TRAY, "Search"), true, 110, true);
  auto everything = showSnippet(seededRow(DELETE_TRAY, "Everything"), true, 220, false);
  // All three are checked before the first is dereferenced.
  ASSERT_TRUE(accept && search && everything);
  EXPECT_TRUE(accept->asSettings());

  tapAt(onText(*accept));
  // One tap has to show in three places: the row's own data, the stored setting and the dimmed
  // text.
  EXPECT_FALSE(accept->data()->isEnabled);
  EXPECT_EQ(setting("notifications"), Value(false));
  EXPECT_DOUBLE_EQ(accept->snippetInput()->alpha(), 0.3);
  // Leaving the application is what schedules the reminder, so with notifications off nothing may
  // be pending. The activation afterwards brings the application back for the next taps.
  harness().deactivate();
  EXPECT_TRUE(harness().notifications().pending().empty());
  harness().activate();

  tapAt(onText(*search));
  EXPECT_EQ(setting("sfxSearchIsOn"), Value(false));
  EXPECT_FALSE(SoundUtility::sfxSearchIsOn());

  harness().advanceSeconds(1);
  const QImage image(QString::fromStdString(harness().screenshot("settings_switch_rows_1080x1920")));
  ASSERT_FALSE(image.isNull());
  const double toScreen = image.width() / harness().stage().stageWidth();
  const auto inside = [&](const DisplayObject& row) {
    const auto box = row.getBounds(nullptr);
    // Nine tenths across and halfway down: far from the left end, where the text begins, so the
    // plate's colour is read and not a letter's.
    return image.pixelColor(static_cast<int>((box.x + box.width * 0.9) * toScreen),
                            static_cast<int>((box.y + box.height * 0.5) * toScreen));
  };
  EXPECT_NE(inside(*accept), QColor(0xE4EBF3));  // the row's plate, not the background

  tapAt(onText(*accept));
  EXPECT_TRUE(accept->data()->isEnabled);
  EXPECT_EQ(setting("notifications"), Value(true));
  // The same departure as before now leaves one reminder, which shows that the setting alone made
  // the difference.
  harness().deactivate();
  ASSERT_EQ(harness().notifications().pending().size(), 1U);
  EXPECT_EQ(harness().notifications().pending()[0].id, 100);
  harness().activate();

  tapAt(onText(*everything));
  // A cast to a reference throws if the popup is of another class, so the test fails here and not
  // on a later check.
  auto& dialog = dynamic_cast<DiririzPopup&>(*app().popupManager()->getPopup("deleteInfobase"));
  EXPECT_TRUE(dialog.visible());
  EXPECT_EQ(dialog.type(), DiririzPopup::TYPE_DELETION);
  EXPECT_EQ(dialog.copyTextureName(), "Messages/message_delete_everything");
}

}  // namespace
}  // namespace ossel::itemstest
