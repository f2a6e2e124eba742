// The export dialog on the running application with the real worker, opened through
// the Settings router as the rows "Email" and "Export" open it, mailing into the
// scripted outbox.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

#include "mvc/controller/SettingsSingleController.h"
#include "mvc/view/popups/ExportInfobasePopup.h"
#include "platform/FileSystem.h"
#include "platform/ScriptedMailComposer.h"
#include "popups/RunningAppFixture.h"
#include "manager/MailComposerManager.h"
#include "utils/Utils.h"

namespace ossel::popuptest {
namespace {

constexpr const char* EXPORT = PopupManagerOsselPortrait::POPUPNAME_EXPORT_INFOBASE;
// 39 bytes long: 38 characters and the line break. The check of the attachment's start cuts
// exactly that many.
constexpr const char* DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// These numbers are the ids the Settings controller routes by; the import row, 18, lies between
// them.
constexpr int EMAIL_ROW = 19;
constexpr int EXPORT_ROW = 17;
constexpr double FRAME = 1.0 / 60;
// The confirm button has landed.
constexpr double PAST_ENTRANCE = 2.6;

class ExportOnTheApp : public RunningAppFixture {
 protected:
  ExportInfobasePopup& dialog() { return popup<ExportInfobasePopup>(EXPORT); }
  ScriptedMailComposer& outbox() { return harness.mail(); }
  // An empty name gives the data folder itself, which the failure test uses to remove it.
  std::filesystem::path dataFile(const std::string& name) const {
    return harness.storage() / "ossel" / "ossel_data" / name;
  }

  // The row as the Settings tray hands it over.
  void tapRow(int id, const std::string& name) {
    SettingsSingleController::getInstance().executeWithParams(id, name, 0, true);
  }
  // Lets the entrance finish before tapping, so the tap meets a button at rest. A failed ASSERT
  // leaves only this method; the calling test goes on.
  void confirm() {
    harness.advanceSeconds(PAST_ENTRANCE);
    ASSERT_TRUE(dialog().visible());
    ASSERT_FALSE(dialog().isAnimating());
    harness.tap(*dialog().confirmBtn());
  }
  // Waits until the mail's answer has started the close, then times it.
  void expectClosedAfter(double seconds) {
    harness.advanceSeconds(seconds - 0.1);
    EXPECT_TRUE(dialog().visible());
    harness.advanceSeconds(0.1 + 2 * FRAME);
    EXPECT_FALSE(dialog().visible());
    EXPECT_FALSE(popups().hasPopup());
  }

  // Rows written behind the worker's back, so the Infobase grows large.
  void addSnippets(int count, std::size_t nameLength) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((harness.storage() / "ossel" / "Ossel.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
                       "nRegionId,nPrice,sPixieList,sChildTypes,sUid) values(3,2,?1,?1,?2,'','',1,?2,1.5,'','',?3)",
                       -1, &insert, nullptr);
    // A plain BEGIN takes no write lock until the first insert runs. The tray has to be added
    // before the loop, since SQLite allows only one writer at a time.
    const auto tray = add(0, 3, 0, 0, "Big tray");
    for (int i = 0; i < count; ++i) {
      // The ampersand, the angle brackets and the umlaut make the export cope with characters that
      // XML must escape and with letters of more than one byte.
      const std::string name = "Snippet " + std::to_string(i) + " " + std::string(nameLength, 'x') + " & <ü>";
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, tray.id);
      // SQLITE_TRANSIENT makes SQLite copy the text at once; this temporary string is gone before
      // the statement is stepped.
      sqlite3_bind_text(insert, 3, ("u" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      // A statement that has been stepped must be reset before new values can be bound for the
      // next row.
      sqlite3_reset(insert);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has an
    // open statement.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

// Turns a stage point into a pixel of the screenshot with one factor for both axes, so stage and
// shot must share their top left corner and their proportions. On a shot 1080 wide, a stage 540
// wide gives the factor 2, and the point 100, 50 reads pixel 200, 100.
QColor at(const QImage& image, const Point& stagePoint, double stageWidth) {
  const double toScreen = image.width() / stageWidth;
  return image.pixelColor(static_cast<int>(stagePoint.x * toScreen), static_cast<int>(stagePoint.y * toScreen));
}

TEST_F(ExportOnTheApp, EmailMailsTheCurrentFileWholeAndClosesHalfASecondAfterTheComposer) {
  // 1500 rows with 160 filler letters in name and content hold at least 480,000 bytes, which makes
  // the size check below meaningful and would show up an attachment cut short.
  addSnippets(1500, 160);
  // Keeps the composer open until finish() is called, so the test decides when the closing time
  // starts.
  outbox().holdAnswers(true);
  tapRow(EMAIL_ROW, "Email");
  ASSERT_TRUE(dialog().visible());
  EXPECT_TRUE(dialog().directEmail());
  EXPECT_EQ(dialog().copyTextureName(), "Messages/message_xml_email");
  EXPECT_EQ(dialog().message(), ExportInfobasePopup::MESSAGE_EMAIL);
  EXPECT_TRUE(dialog().confirmBtn()->visible());
  EXPECT_FALSE(dialog().sendBtn()->visible());
  harness.advanceSeconds(PAST_ENTRANCE + 1);
  const QImage question(QString::fromStdString(harness.screenshot("export_popup_email_1080x1920")));
  const auto confirmButton = dialog().confirmBtn()->getBounds(nullptr);
  // Samples the button near its left edge, away from the middle, to read the colour of its face.
  const QColor confirmFace = at(
      question, {confirmButton.x + 0.08 * confirmButton.width, confirmButton.y + 0.3 * confirmButton.height},
      harness.stage().stageWidth());
  EXPECT_TRUE(confirmFace.red() > 180 && confirmFace.green() < 100) << confirmFace.name().toStdString();

  confirm();
  EXPECT_FALSE(dialog().confirmBtn()->visible());
  EXPECT_EQ(dialog().message(), "Processing.  Please wait...");
  // The real worker takes its own time, so the test waits for the result and not for a fixed
  // number of seconds.
  ASSERT_TRUE(harness.waitUntil([&] { return outbox().openCount() == 1; }));
  EXPECT_EQ(dialog().copyTextureName(), ExportInfobasePopup::PICTURE_READY);
  EXPECT_EQ(dialog().message(), "Ready for email!\n\nThank you.");

  const auto message = ScriptedMailComposer::readMessage(outbox().messageFiles().at(0));
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->subject, "This is your Ossel " + Utils::getBuildVersion() + " data!");
  EXPECT_EQ(message->recipient, "");
  EXPECT_EQ(message->body, "This is an auto generated message.");
  ASSERT_TRUE(message->attachment.has_value());
  EXPECT_EQ(message->attachment->fileName, "ossel_current.xml");
  EXPECT_EQ(message->attachment->mimeType, "text/xml");
  const auto current = FileSystem::readFile(dataFile("Ossel_Current.xml"));
  ASSERT_TRUE(current.has_value());
  EXPECT_GT(current->size(), 300'000U);
  // Compared inside EXPECT_TRUE so that a mismatch does not print hundreds of thousands of bytes.
  EXPECT_TRUE(message->attachment->bytes == *current);
  const std::string start(message->attachment->bytes.begin(), message->attachment->bytes.begin() + 39);
  EXPECT_EQ(start, DECLARATION);
  EXPECT_TRUE(FileSystem::exists(dataFile("Ossel_Current.json")));
  EXPECT_TRUE(FileSystem::exists(dataFile("Ossel_Backup.xml")));

  // The composer stays open as long as the user writes; the dialog waits for it.
  harness.advanceSeconds(2);
  EXPECT_TRUE(dialog().visible());
  ASSERT_TRUE(outbox().finish(MailComposer::Result::Sent));
  // Lets the dialog receive the composer's answer first; the closing time is counted from there.
  harness.pump();
  expectClosedAfter(ExportInfobasePopup::CLOSE_DELAY);
}

TEST_F(ExportOnTheApp, ExportOffersTheSendButtonAndAReopenedDialogStartsAgain) {
  // This answer is not held back, and the dialog must close after a cancelled mail just as after a
  // sent one.
  outbox().setAnswer(MailComposer::Result::Cancelled);
  tapRow(EXPORT_ROW, "Export");
  EXPECT_FALSE(dialog().directEmail());
  EXPECT_EQ(dialog().copyTextureName(), "Messages/message_export");
  confirm();
  ASSERT_TRUE(harness.waitUntil([&] { return dialog().sendBtn()->visible(); }));
  // Without direct email, nothing may be mailed before the send button is tapped.
  EXPECT_TRUE(outbox().messageFiles().empty());
  EXPECT_EQ(dialog().copyTextureName(), ExportInfobasePopup::PICTURE_STORED);
  EXPECT_FALSE(dialog().confirmBtn()->visible());
  harness.advanceSeconds(1.5);
  const QImage image(QString::fromStdString(harness.screenshot("export_popup_stored_1080x1920")));
  ASSERT_FALSE(image.isNull());
  const auto send = dialog().sendBtn()->getBounds(nullptr);
  EXPECT_EQ(at(image, {send.x + 0.08 * send.width, send.y + 0.3 * send.height}, harness.stage().stageWidth()).green() > 120,
            true);  // the teal face
  const auto card = dialog().copyImage()->getBounds(nullptr);
  EXPECT_EQ(at(image, {card.x + 0.5 * card.width, card.y + 20}, harness.stage().stageWidth()), QColor(Qt::white));

  harness.tap(*dialog().sendBtn());
  EXPECT_FALSE(dialog().sendBtn()->visible());
  // No wait is needed after the tap: the export is already finished, so the mail opens at once.
  ASSERT_EQ(outbox().messageFiles().size(), 1U);
  const auto message = ScriptedMailComposer::readMessage(outbox().messageFiles().at(0));
  ASSERT_TRUE(message && message->attachment);
  // A file that cannot be read counts as empty, so the comparison fails instead of throwing.
  EXPECT_TRUE(message->attachment->bytes == FileSystem::readFile(dataFile("Ossel_Current.xml")).value_or(Bytes{}));
  harness.pump();
  expectClosedAfter(ExportInfobasePopup::CLOSE_DELAY);

  tapRow(EXPORT_ROW, "Export");
  // The first run ended with both buttons hidden; opening again must bring back the confirm button
  // and not the state left behind.
  EXPECT_TRUE(dialog().confirmBtn()->visible());
  EXPECT_FALSE(dialog().sendBtn()->visible());
}

TEST_F(ExportOnTheApp, ADialogLeftBeforeTheAnswerOpensNoMailLater) {
  tapRow(EMAIL_ROW, "Email");
  confirm();
  EXPECT_TRUE(harness.back());  // the user leaves while the worker writes
  EXPECT_FALSE(dialog().visible());
  // The export reaches the dialog even after it was closed. Only from this point on does an empty
  // outbox prove anything, and the extra second leaves room for a late mail.
  ASSERT_TRUE(harness.waitUntil([&] { return !dialog().heldExport().empty(); }));
  harness.advanceSeconds(1);
  EXPECT_TRUE(outbox().messageFiles().empty());
  EXPECT_TRUE(FileSystem::exists(dataFile("Ossel_Current.xml")));  // the export itself went on
  EXPECT_FALSE(popups().hasPopup());
}

TEST_F(ExportOnTheApp, AFailedExportShowsTheFailureAndCloses) {
  // The Infobase folder cannot be written: a file stands in its place.
  std::filesystem::remove_all(dataFile(""));
  // Written to the same path the folder had, so the worker can neither use nor create the folder.
  ASSERT_TRUE(FileSystem::writeTextAtomically(harness.storage() / "ossel" / "ossel_data", "not a folder"));
  tapRow(EMAIL_ROW, "Email");
  confirm();
  ASSERT_TRUE(harness.waitUntil([&] { return dialog().copyTextureName() == DiririzPopup::PICTURE_FAILED; }));
  EXPECT_TRUE(dialog().visible());
  // Notices have a delay of their own, NOTICE_DELAY, in place of the CLOSE_DELAY that follows a
  // mail.
  expectClosedAfter(ExportInfobasePopup::NOTICE_DELAY);
  EXPECT_TRUE(outbox().messageFiles().empty());
}

TEST_F(ExportOnTheApp, WithoutAMailProgramTheDialogSaysSoAndCloses) {
  // Two different obstacles must lead to the same notice: a composer that cannot send, and no
  // composer support at all.
  for (const bool supported : {true, false}) {
    SCOPED_TRACE(supported ? "no mail program" : "no composer");
    outbox().setSupported(supported);
    outbox().setCanSendMail(false);
    // The manager is dropped in each round so that the second does not go on with the instance
    // used in the first.
    MailComposerManager::resetInstance();
    tapRow(EMAIL_ROW, "Email");
    confirm();
    ASSERT_TRUE(harness.waitUntil(
        [&] { return dialog().copyTextureName() == ExportInfobasePopup::PICTURE_NO_MAIL; }));
    if (supported) {
      harness.advanceSeconds(1);
      harness.screenshot("export_popup_no_mail_1080x1920");
      // One second of the delay was already spent before the screenshot, so only the rest is left
      // to wait.
      expectClosedAfter(ExportInfobasePopup::NOTICE_DELAY - 1);
    } else {
      expectClosedAfter(ExportInfobasePopup::NOTICE_DELAY);
    }
  }
  EXPECT_TRUE(outbox().messageFiles().empty());
}

TEST_F(ExportOnTheApp, TheImportRowBeforeTheImportScreenExistsOpensNothing) {
  // The test holds only while no import popup is registered; once there is one, the row has
  // something to open.
  if (popups().getPopup(PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE)) {
    GTEST_SKIP() << "the import screen is registered and answers the row";
  }
  tapRow(18, "Import");
  harness.advanceSeconds(1);
  EXPECT_FALSE(popups().hasPopup());
  // The unanswered row must not block the router: the next row still opens its dialog.
  tapRow(EMAIL_ROW, "Email");
  EXPECT_TRUE(dialog().visible());
}

}  // namespace
}  // namespace ossel::popuptest
