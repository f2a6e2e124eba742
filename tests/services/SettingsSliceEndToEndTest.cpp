// The Settings slice as a user meets it on the running application: a tap on the
// slice opens its trays, a tap on a tray or one of its rows does the row's job.
#include <QColor>
#include <QImage>

#include "manager/OsselSceneManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/BaseScene.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "mvc/view/popups/ExportInfobasePopup.h"
#include "platform/FileSystem.h"
#include "platform/ScriptedLocalNotifications.h"
#include "platform/ScriptedMailComposer.h"
#include "platform/display/Button.h"
#include "platform/ui/TextInput.h"
#include "trays/TrayFixture.h"
#include "utils/Utils.h"

namespace ossel::traytest {
namespace {

// The slice's id, by which the trays of this slice are opened.
constexpr int SETTINGS = 5;

class SettingsSlice : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    // An ASSERT that fails in the base SetUp returns only from there. Without this check the steps
    // below would go on with a harness that may not be ready.
    if (HasFatalFailure()) return;
    ASSERT_NE(tapSlice(SETTINGS), nullptr);
    // Pins the first layer and its order, so each test starts from these six trays.
    ASSERT_EQ(trayNames(), (std::vector<std::string>{"Help", "Infobase", "Sounds", "Notifications", "Ossel Feedback",
                                                     "About"}));
  }
  // Taps the tray of that name in the layer and lets its children arrive.
  void open(const std::string& name, std::size_t layer = 0) {
    const auto tray = trayNamed(name, layer);
    // Leaves only this helper on failure; the test that called it continues with the tray
    // unopened.
    ASSERT_NE(tray, nullptr) << name;
    tapTray(*tray);
    settle();
  }
  // Finds a row inside an open tray. Null means that the tray is not in that layer or holds no
  // snippet of that name, so callers check before they tap.
  std::shared_ptr<SnippetComponentOssel> row(const std::string& tray, const std::string& name,
                                             std::size_t layer = 0) {
    const auto holder = trayNamed(tray, layer);
    if (!holder) return nullptr;
    for (const auto& item : holder->items()) {
      // A tray may hold items of other kinds. The cast gives null for those and they are passed
      // over.
      auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
      if (snippet && snippet->data() && snippet->data()->name == name) return snippet;
    }
    return nullptr;
  }
  void tapRow(const SnippetComponentOssel& snippet) {
    const Rectangle box = snippet.snippetInput()->getBounds(nullptr);
    // Taps 12 units in from the left edge of the text field, at half its height. A field at x 100,
    // y 300 and 40 high is tapped at 112, 320.
    harness->tap(box.x + 12, box.y + box.height / 2);
    settle();
  }
  DiririzPopup& popup(const std::string& name) {
    return dynamic_cast<DiririzPopup&>(*app().popupManager()->getPopup(name));
  }
  static Value setting(const std::string& key) { return SettingsManager::getInstance().getProperty(key, Value()); }
};

TEST_F(SettingsSlice, InfobaseEmailMailsTheCurrentFileAndTheDialogClosesAfterTheMail) {
  open("Infobase");
  // Opening a tray that holds trays adds a layer, so the trays of Infobase are addressed with
  // layer 1 from here on.
  ASSERT_EQ(layers().size(), 2U);
  EXPECT_EQ(trayNames(1), (std::vector<std::string>{"Export", "Import", "Email", "Delete", "Restore to Factory"}));
  // Set before the mail goes out. The mail then stays open until finish is called, which lets the
  // test look at the dialog on both sides of the answer.
  harness->mail().holdAnswers(true);
  open("Email", 1);
  auto& dialog = dynamic_cast<ExportInfobasePopup&>(popup("exportInfobase"));
  ASSERT_TRUE(dialog.visible());
  EXPECT_TRUE(dialog.directEmail());
  harness->advanceSeconds(2.6);
  harness->tap(*dialog.confirmBtn());
  // Waits for the mail to open, since it need not be there when the tap returns.
  ASSERT_TRUE(harness->waitUntil([&] { return harness->mail().openCount() == 1; }));

  const auto message = ScriptedMailComposer::readMessage(harness->mail().messageFiles().at(0));
  ASSERT_TRUE(message && message->attachment);
  EXPECT_EQ(message->attachment->fileName, "ossel_current.xml");
  EXPECT_EQ(message->attachment->mimeType, "text/xml");
  // The attachment's name is in lower case while the file on disk is Ossel_Current.xml, so the two
  // are matched by their bytes and not by name.
  const auto current = FileSystem::readFile(harness->storage() / "ossel" / "ossel_data" / "Ossel_Current.xml");
  ASSERT_TRUE(current.has_value());
  EXPECT_TRUE(message->attachment->bytes == *current);

  // Even a cancelled mail counts as an answer: the dialog closes after it just the same.
  ASSERT_TRUE(harness->mail().finish(MailComposer::Result::Cancelled));
  // Lets the answer through the loop before the time for closing is measured.
  harness->pump();
  harness->advanceSeconds(0.4);
  EXPECT_TRUE(dialog.visible());
  // Brings the time since the answer to 0.55 seconds. The dialog was still there at 0.4, so it has
  // to close between the two.
  harness->advanceSeconds(0.15);
  EXPECT_FALSE(dialog.visible());
}

TEST_F(SettingsSlice, TheRowsOfDeleteAskAndTheFeedbackAndAboutTraysDoTheirJobs) {
  open("Infobase");
  open("Delete", 1);
  const auto everything = row("Delete", "Everything", 1);
  ASSERT_NE(everything, nullptr);
  EXPECT_FALSE(app().popupManager()->hasPopup()) << "the Delete tray itself asks nothing";
  tapRow(*everything);
  EXPECT_TRUE(popup("deleteInfobase").visible());
  EXPECT_EQ(popup("deleteInfobase").type(), DiririzPopup::TYPE_DELETION);
  // Puts the dialog away, so that the next taps reach the trays and not the popup in front of
  // them.
  harness->back();

  open("Ossel Feedback");
  // The feedback tray writes its mail straight from the tap, with no dialog to confirm first.
  ASSERT_EQ(harness->mail().messageFiles().size(), 1U);
  const auto feedback = ScriptedMailComposer::readMessage(harness->mail().messageFiles().at(0));
  ASSERT_TRUE(feedback.has_value());
  EXPECT_NE(feedback->subject.find(Utils::getBuildVersion()), std::string::npos);
  EXPECT_EQ(feedback->recipient, "feedback@ossel.example");

  // Comes last because it changes the scene and so leaves the one that holds the trays.
  open("About");
  EXPECT_EQ(app().sceneManager()->getCurrentScene()->name(), Config::PAGE_ABOUT_US);
}

TEST_F(SettingsSlice, TheNotificationRowSwitchesTheReminder) {
  open("Notifications");
  const auto accept = row("Notifications", "Accept Notifications");
  ASSERT_NE(accept, nullptr);
  EXPECT_TRUE(accept->isToggle());
  tapRow(*accept);
  EXPECT_FALSE(accept->data()->isEnabled);
  EXPECT_EQ(setting("notifications"), Value(false));
  harness->advanceSeconds(1);
  const QImage image(QString::fromStdString(harness->screenshot("notification_switch_row_1080x1920")));
  ASSERT_FALSE(image.isNull());
  const double toScreen = image.width() / stageWidth();
  const Rectangle plate = accept->getBounds(nullptr);
  // Read close to the right edge at half height, away from the row's text, whose dimming would
  // otherwise affect the colour.
  const QColor inside = image.pixelColor(static_cast<int>((plate.x + 0.95 * plate.width) * toScreen),
                                         static_cast<int>((plate.y + 0.5 * plate.height) * toScreen));
  // Lightness runs from 0 to 255, so the bound of 180 accepts any light plate and not one exact
  // colour.
  EXPECT_GT(inside.lightness(), 180) << "the row's light plate in the tray";
  // With the switch off, leaving must schedule nothing. The application is activated again so that
  // the row can take the second tap.
  harness->deactivate();
  EXPECT_TRUE(harness->notifications().pending().empty());
  harness->activate();

  tapRow(*accept);
  EXPECT_TRUE(accept->data()->isEnabled);
  harness->deactivate();
  // One reminder after the second departure: the tap that switched the row back on took effect
  // without a restart.
  ASSERT_EQ(harness->notifications().pending().size(), 1U);
  harness->activate();
}

}  // namespace
}  // namespace ossel::traytest
