// The import screen and its waiting screen on the running app with the real worker
// and real exports in "ossel/ossel_data", used as a user would: pick the file,
// confirm, wait. The worker can be made to hold the import until the test lets it go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "ImportGate.h"
#include "RunningAppFixture.h"
#include "configurations/EventConfig.h"
#include "configurations/ImportOutcome.h"
#include "manager/SettingsManager.h"
#include "mvc/view/components/ImportInfobaseNavigationComponent.h"
#include "mvc/view/components/ImportInfobaseNavigationEntry.h"
#include "mvc/view/components/ImportInfobaseNavigationRenderer.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/popups/ImportInfobasePopup.h"
#include "mvc/view/popups/ImportInfobaseWaitingScreen.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/RunLoop.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ui/Callout.h"
#include "platform/ui/List.h"
#include "platform/ui/TextInput.h"
#include "shell/SceneNeighboursTestSupport.h"
#include "mvc/model/CameraObject.h"
#include "platform/FileSystem.h"
#include "workers/FactoryTable.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerPixieAdd.h"

namespace ossel::popuptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Entry = ImportInfobaseNavigationEntry;

// The tests run the whole application and steer it with taps, the back key and advancing time,
// then compare three things: what the popups show, what the wheel shows and what the store holds.
// Setup leaves the store different from the exported file, so a finished import is visible as a
// renamed slice and a vanished tray. A typical path is openImportScreen, pick, confirm and a wait
// on the waiting screen. A test that needs the import to stay unfinished sets the gate's hold flag
// before confirming and its release flag later. Screenshots are sampled at single points to check
// that the expected picture was really drawn.
constexpr const char* IMPORT = PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE;
constexpr const char* WAITING = PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE_WAITING;
// Seconds to let pass after a dialog appears before tapping it. The pick helper asserts that the
// entrance animation is over by then.
constexpr double PAST_ENTRANCE = 2.6;

// Compares channel by channel and ignores alpha. With the default 40, (0, 70, 140) matches (30,
// 90, 120), whose differences are 30, 20 and 20. With tolerance 8 against white, each channel must
// be at least 247.
bool near(const QColor& a, const QColor& b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// A slice renamed "Work" and a tray "Groceries" with a snippet are exported as the
// current Infobase; then the slice becomes "Changed" and a tray "Extra" is added.
class ImportScreens : public RunningAppFixture {
 protected:
  // The base class is built before this class's members, and it already needs the gate for its
  // options. The gate is therefore created into a static first, and the member then picks up the
  // same object from there. Calling gateOfNextTest again in the body would give the test a
  // different gate from the one in the options.
  ImportScreens() : RunningAppFixture(gatedOptions(gateOfNextTest())) { gate = nextGate(); }

  // Keeps a reference to the latest gate between the two steps of construction. It stays there
  // until the next fixture replaces it, so a gate outlives the fixture that used it.
  static std::shared_ptr<ImportGate>& nextGate() {
    static std::shared_ptr<ImportGate> shared;
    return shared;
  }
  // A new gate for each fixture, so hold and release flags and the import count of one test do not
  // reach the next.
  static std::shared_ptr<ImportGate> gateOfNextTest() {
    nextGate() = std::make_shared<ImportGate>();
    return nextGate();
  }

  // A fatal assertion in the base setup only returns from that function, so the failure is checked
  // here before anything is built on a half-started application.
  void SetUp() override {
    RunningAppFixture::SetUp();
    if (HasFatalFailure()) return;
    // The preparation goes on only once the tutorial container is hidden.
    ASSERT_TRUE(harness.waitUntil([this] { return !app().tutorialContainer()->visible(); }, 10));
    renameSlice(0, "Work");
    // The first two arguments are the type and the slice: type 0 is a tray, 2 a snippet, 3 a
    // picture row. The last two are 0 for a row at the top of its slice and the tray's id for a
    // row inside a tray, as with "Milk" below.
    const auto groceries = add(0, 3, 0, 0, "Groceries");
    add(2, 3, groceries.id, groceries.id, "Milk");
    // The tray records which types it contains. It holds one snippet, so the list is just 2.
    setChildTypes(groceries, {2});
    // The export must stand between the two groups of changes. Moved after them, the file would
    // equal the store and an import would change nothing a test could see.
    exportCurrent();
    renameSlice(0, "Changed");
    add(0, 2, 0, 0, "Extra");
    // The wheel and the model show the changed slices, as after the user's own edits.
    publish();
    // Read after "Changed" and "Extra" were stored, so this is the store as a test finds it, not
    // the content of the export file. Tests compare against it to prove that a cancelled or
    // refused import changed nothing.
    exported = rows();
  }

  // Changes a copy of the model's slice and sends that to the store. The model and the wheel keep
  // the old name until publish is called. The index counts from 0 in the slice list, and at()
  // throws when it is out of range.
  void renameSlice(std::size_t index, const std::string& name) {
    auto slice = *model().domainList().at(index);
    slice.name = name;
    ASSERT_TRUE(storedRecord(ModelEvents::DATA_REQUEST_UPDATE_UNIT, slice).has_value());
  }
  // Reads the slices back from the store, puts them into the model and broadcasts the change, so
  // that all three agree again after renameSlice.
  void publish() {
    const auto list = MessageCodec::fromByteArray(dataQuery(ModelEvents::DATA_REQUEST_DOMAINLIST));
    ASSERT_TRUE(list.has_value());
    UnitList slices;
    for (const Value& record : *list) slices.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(record)));
    model().setDomainList(slices);
    model().broadcastAction(ModelEvents::GLOBAL_UPDATE_DOMAINS, "");
    // Reset last, after the broadcast above, so that the tests count only the updates that follow.
    updates = 0;
  }
  // Waits for the worker's answer and for the backup file. When a test exports a second time the
  // backup already exists, so it is the answer that tells when the new export is finished.
  void exportCurrent() {
    bool answered = false;
    ASSERT_TRUE(app().workerManager()->command(OsselWorker::EXPORT_FILES, {}, [&](const Value&) { answered = true; },
                                               false, false));
    ASSERT_TRUE(harness.waitUntil([&] { return answered && fs::exists(infobase() / "Ossel_Backup.xml"); }));
  }
  fs::path infobase() const { return harness.storage() / OsselConfig::XMLSOURCE_FOLDER; }

  ImportInfobasePopup& screen() { return popup<ImportInfobasePopup>(IMPORT); }
  ImportInfobaseWaitingScreen& waiting() { return popup<ImportInfobaseWaitingScreen>(WAITING); }
  ImportInfobaseNavigationComponent& navigator() { return *screen().navigator(); }

  // Reads the list's data rather than its renderers, so the result does not depend on which rows
  // have a renderer at the moment.
  std::vector<std::string> rowNames() {
    std::vector<std::string> names;
    for (const Value& row : navigator().list()->dataProvider()) {
      names.push_back(ImportInfobaseNavigationEntry::fromValue(row).filename);
    }
    return names;
  }
  bool listsRow(const std::string& name) {
    const auto names = rowNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Finds the renderer whose data carries this file name, skipping items that have none of the
  // right type. Without a match it records a failure and hands back the first renderer, because a
  // reference must refer to something; the list therefore has to hold at least one row.
  DisplayObject& row(const std::string& name) {
    const auto& list = *navigator().list();
    for (int i = 0; i < list.numItems(); ++i) {
      auto renderer = std::dynamic_pointer_cast<ImportInfobaseNavigationRenderer>(list.itemRendererAt(i));
      if (renderer && Entry::fromValue(renderer->data()).filename == name) return *renderer;
    }
    ADD_FAILURE() << "no row " << name;
    return *list.itemRendererAt(0);
  }

  // The Settings row "Import" sends this request.
  void openImportScreen(bool dismissHelp = true) {
    PopupRequest data;
    data.name = IMPORT;
    data.type = DiririzPopup::TYPE_IMPORT_INFOBASE;
    request(data);
    harness.advanceSeconds(0.5);
    // The folder is listed some time after the popup appears, so both the folder and a known file
    // are awaited before a test touches a row.
    ASSERT_TRUE(harness.waitUntil([this] { return navigator().shownFolder() == infobase() && listsRow("Ossel_Current.xml"); }, 5));
    // The point is the middle of a 1080 by 1920 stage. The visibility check matters from the
    // second opening on: the help then stays away, and the same tap would land on the screen
    // beneath it.
    if (dismissHelp && screen().helpOverlay()->visible()) harness.tap(540, 960);
  }
  // Picks the file on the import screen and waits for the question.
  void pick(const std::string& file) {
    // The assertions in this helper end only the helper, not the calling test.
    harness.tap(row(file));
    ASSERT_TRUE(waiting().visible());
    // The question must have finished its entrance before a caller taps the confirm button or the
    // places that cancel.
    harness.advanceSeconds(PAST_ENTRANCE);
    ASSERT_FALSE(waiting().isAnimating());
  }
  void confirm() { harness.tap(*waiting().confirmBtn()); }
  // Reads the label on the wheel itself, so it shows whether the view followed the model.
  // Positions count from 0, which puts "Settings" at 4.
  std::string wheelName(int index) {
    return app().startScene()->wheel()->hitters()[static_cast<std::size_t>(index)]->userLabel()->text();
  }
  // Converts stage coordinates to image pixels with the width ratio, used for both axes. In an
  // image twice as wide as the stage, (100, 50) reads pixel (200, 100); fractions are cut off.
  QColor at(const QImage& image, double x, double y) {
    const double toScreen = image.width() / harness.stage().stageWidth();
    return image.pixelColor(static_cast<int>(x * toScreen), static_cast<int>(y * toScreen));
  }
  // A spot 20 units from the left and bottom edges, where a tap reaches the dialog's background.
  // It is measured from the stage height and so follows the stage size.
  Point onTheBackground() { return {20, harness.stage().stageHeight() - 20}; }

  // The same object that went into the application's options. Tests set hold and release on it and
  // read held and imports.
  std::shared_ptr<ImportGate> gate;
  std::vector<vODataObject> exported;
};

TEST_F(ImportScreens, TheListShowsTheExportsAndTheHelpCardComesFirst) {
  openImportScreen(false);
  EXPECT_TRUE(popups().hasPopup());
  ASSERT_TRUE(screen().helpOverlay()->visible());
  // The screenshot call returns the path of the saved picture. A file that cannot be loaded gives
  // a null image, which is ruled out before any pixel is read.
  const QImage help(QString::fromStdString(harness.screenshot("import_help_overlay_1080x1920")));
  ASSERT_FALSE(help.isNull());
  EXPECT_TRUE(near(at(help, 540, 960), Qt::white, 10)) << "the help card in the middle";
  // The unshaded colour has a lightness of about 229, so this corner has to be darker than about
  // 189.
  EXPECT_LT(at(help, 10, 1910).lightness(), QColor(0xDCE5EF).lightness() - 40) << "the screen shaded behind it";

  // The first touch only dismisses the help, and it stays dismissed.
  const auto before = navigator().currentFolder();
  // The tap is aimed at a real row on purpose: with the help showing it must neither pick the file
  // nor change the folder.
  harness.tap(row("Ossel_Current.xml"));
  EXPECT_FALSE(screen().helpOverlay()->visible());
  EXPECT_FALSE(waiting().visible());
  EXPECT_EQ(navigator().currentFolder(), before);
  // The default passed here is true, so a setting that was never stored would fail the check. Only
  // a stored false passes.
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_INFOBASE_HELP, true), false);

  const auto names = rowNames();
  for (const char* name : {"Ossel_Current.xml", "Ossel_Backup.xml"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  // The master export has a variable middle part in its name, so only the beginning and the ending
  // are compared. Searching backwards from position 0 is a starts-with test.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const auto& name) {
    return name.rfind("Ossel_Master_", 0) == 0 && name.ends_with(".xml");
  })) << "the master export of the start-up";
  // The export also writes a JSON companion into this folder, and the list must leave it out.
  EXPECT_FALSE(std::any_of(names.begin(), names.end(), [](const auto& name) { return name.ends_with(".json"); }));
  EXPECT_EQ(screen().folderCaption()->text(), "ossel_data");

  const QImage shot(QString::fromStdString(harness.screenshot("import_screen_1080x1920")));
  ASSERT_FALSE(shot.isNull());
  // The bounds serve as stage coordinates for sampling the screenshot. The points are chosen as
  // fractions of the header, row and arrow, so they move along with the layout.
  const auto header = screen().header()->getBounds(nullptr);
  EXPECT_TRUE(near(at(shot, header.x + 0.5 * header.width, header.y + 0.8 * header.height), QColor(0x00468C)));
  const auto plate = row("Ossel_Current.xml").getBounds(nullptr);
  EXPECT_TRUE(near(at(shot, plate.x + 0.3 * plate.width, plate.y + 12), Qt::white, 16)) << "a row plate";
  const auto arrow = screen().leftArrow()->getBounds(nullptr);
  EXPECT_TRUE(near(at(shot, arrow.x + 0.5 * arrow.width, arrow.y + 0.2 * arrow.height), QColor(0x00468C)));

  // Shown again, the help stays away.
  harness.back();
  openImportScreen(false);
  // Gives a help card that appears late the time to show itself before its absence is checked.
  harness.advanceSeconds(0.5);
  EXPECT_FALSE(screen().helpOverlay()->visible());
}

TEST_F(ImportScreens, PickConfirmAndWaitThenThePopupsCloseAndTheWheelShowsTheImportedNames) {
  // Makes sure the wheel starts from the name that is not in the file; otherwise "Work" at the end
  // would prove nothing.
  ASSERT_EQ(wheelName(0), "Changed");
  openImportScreen();
  pick("Ossel_Current.xml");
  EXPECT_EQ(waiting().path(), (infobase() / "Ossel_Current.xml").string());
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobasePopup::CONFIRM_PICTURE);
  EXPECT_EQ(screen().parent(), nullptr) << "the import screen is taken off the display";

  // Has to be set before the confirm tap, or the worker could pass the gate before it closes.
  gate->hold = true;
  confirm();
  // One held import means that the request has reached the gate and the screen is now truly
  // waiting.
  ASSERT_TRUE(harness.waitUntil([this] { return gate->held == 1; }, 5));
  harness.advanceSeconds(1.5);
  const QImage shot(QString::fromStdString(harness.screenshot("import_waiting_1080x1920")));
  ASSERT_FALSE(shot.isNull());
  const auto card = waiting().copyImage()->getBounds(nullptr);
  EXPECT_TRUE(near(at(shot, card.x + 0.5 * card.width, card.y + 20), Qt::white, 8));
  EXPECT_EQ(waiting().copyTextureName(), DiririzPopup::PICTURE_WAITING);
  EXPECT_FALSE(waiting().confirmBtn()->visible());

  // Nothing takes the screen away while the worker imports.
  EXPECT_TRUE(harness.back());
  harness.tap(onTheBackground().x, onTheBackground().y);
  harness.tap(waiting().cat()->x(), waiting().cat()->y());
  const Point wheel = onTheWheel(waiting());
  harness.tap(wheel.x, wheel.y);
  // If one of the taps had started a closing animation, it would have a second to become visible
  // in the checks below.
  harness.advanceSeconds(1);
  EXPECT_TRUE(waiting().visible());
  EXPECT_TRUE(waiting().isImporting());
  EXPECT_TRUE(popups().hasPopup());
  EXPECT_EQ(wheelName(0), "Changed");

  gate->release = true;
  // Done: the wheel behind already shows the imported names and the dialog says so.
  ASSERT_TRUE(harness.waitUntil([this] { return waiting().isShowingDone(); }, 10));
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobaseWaitingScreen::PICTURE_IMPORT_DONE);
  EXPECT_EQ(waiting().message(), ImportInfobaseWaitingScreen::TEXT_IMPORT_DONE);
  EXPECT_EQ(wheelName(0), "Work");
  harness.advanceSeconds(1);
  const QImage done(QString::fromStdString(harness.screenshot("import_done_1080x1920")));
  ASSERT_FALSE(done.isNull());
  const auto doneCard = waiting().copyImage()->getBounds(nullptr);
  EXPECT_TRUE(near(at(done, doneCard.x + 0.5 * doneCard.width, doneCard.y + 20), Qt::white, 8));
  // The badge lies lower on the card than the white strip sampled before, 90 units below the top
  // edge instead of 20.
  EXPECT_TRUE(near(at(done, doneCard.x + 0.5 * doneCard.width, doneCard.y + 90), QColor(0x2E7D32), 30))
      << "the green badge";
  EXPECT_TRUE(popups().hasPopup());
  // ... and closes by itself, back to the main screen.
  harness.advanceSeconds(ImportInfobaseWaitingScreen::DONE_SECONDS);
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().visible(); }, 2));
  EXPECT_FALSE(popups().hasPopup());
  EXPECT_FALSE(screen().visible());
  // Setup left the counter at 0, so exactly one refresh of the slices belongs to this import.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(sliceNames()[0], "Work");
  EXPECT_EQ(wheelName(0), "Work");
  EXPECT_EQ(wheelName(4), "Settings");
  const auto all = rows();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Groceries"; }));
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Milk"; }));
  // "Extra" was added after the export. Its absence shows that the import replaces the rows
  // instead of merging the file into them.
  EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Extra"; }));
  EXPECT_EQ(gate->imports(), 1);
}

TEST_F(ImportScreens, ACancelOnTheQuestionSendsNoImportAndLeavesTheMainScreen) {
  struct Case {
    const char* where;
  };
  // The three ways to cancel run one after another in the same application, so each pass also
  // checks that the screen opens properly after the previous cancel.
  for (const Case where : {Case{"background"}, Case{"mascot"}, Case{"wheel"}}) {
    SCOPED_TRACE(where.where);
    openImportScreen();
    pick("Ossel_Backup.xml");
    const std::string place = where.where;
    if (place == "background") harness.tap(onTheBackground().x, onTheBackground().y);
    if (place == "mascot") harness.tap(waiting().cat()->x(), waiting().cat()->y());
    if (place == "wheel") harness.tap(onTheWheel(waiting()).x, onTheWheel(waiting()).y);
    ASSERT_TRUE(harness.waitUntil([this] { return !waiting().visible(); }, 5));
    // Cancelling must not bring back the import screen that was taken off the display when the
    // file was picked.
    EXPECT_FALSE(popups().hasPopup()) << "back on the main screen, not the file list";
  }
  // Checked once after the loop, so it covers all three cancels together.
  EXPECT_EQ(gate->imports(), 0);
  EXPECT_EQ(rows(), exported);
  EXPECT_EQ(updates, 0);
}

TEST_F(ImportScreens, AFileOfAnotherInstallationShowsWhyAndChangesNothingThenTheNextImportWorks) {
  // An unreadable file becomes empty text, which the search for the attribute then reports as a
  // failure.
  std::string text = FileSystem::readText(infobase() / "Ossel_Current.xml").value_or("");
  const std::string attribute = "serial=\"";
  const auto start = text.find(attribute);
  ASSERT_NE(start, std::string::npos);
  // Searches from behind the opening quote, so only the value is replaced. For serial="abc" at
  // position 0 the value starts at 8, the closing quote is at 11, and 3 characters are exchanged.
  const auto end = text.find('"', start + attribute.size());
  text.replace(start + attribute.size(), end - start - attribute.size(), "ossel_01234567-abcd-efgh-ijkl-mnopqrstuvw");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the import screen lists the folder.
  std::ofstream(infobase() / "From_Another_Phone.xml") << text;

  openImportScreen();
  pick("From_Another_Phone.xml");
  confirm();
  // A refusal ends the importing state without closing the screen, so the wait is on that state
  // and not on visibility.
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().isImporting(); }, 10));
  harness.advanceSeconds(1.5);
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobaseWaitingScreen::pictureFor(ImportOutcome::OTHER_INSTALLATION));
  EXPECT_NE(waiting().message().find("another installation"), std::string::npos) << waiting().message();
  EXPECT_TRUE(waiting().visible());
  EXPECT_NEAR(waiting().copyImage()->alpha(), 1, 1e-6);
  const QImage shot(QString::fromStdString(harness.screenshot("import_failed_1080x1920")));
  ASSERT_FALSE(shot.isNull());
  const auto card = waiting().copyImage()->getBounds(nullptr);
  EXPECT_TRUE(near(this->at(shot, card.x + 0.5 * card.width, card.y + 20), Qt::white, 8));
  EXPECT_EQ(rows(), exported);
  EXPECT_EQ(wheelName(0), "Changed");
  EXPECT_EQ(updates, 0);

  // The back key closes what is now only a message.
  EXPECT_TRUE(harness.back());
  EXPECT_FALSE(waiting().visible());

  // A second import in the same run finds every tap working again.
  openImportScreen();
  pick("Ossel_Current.xml");
  // The first import hid this button and changed the picture. Both must be back in their starting
  // state, since the same popup is used again.
  EXPECT_TRUE(waiting().confirmBtn()->visible());
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobasePopup::CONFIRM_PICTURE);
  confirm();
  ASSERT_TRUE(harness.waitUntil([this] { return waiting().isShowingDone(); }, 10));
  // A tap on the done message leaves for the main screen at once, not for the file list.
  harness.advanceSeconds(0.5);
  harness.tap(onTheBackground().x, onTheBackground().y);
  // The short limit makes sure that the tap closed the screen.
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().visible(); }, 1));
  EXPECT_FALSE(popups().hasPopup());
  EXPECT_EQ(wheelName(0), "Work");
  // The refused file counts too: it passed the gate and was turned down afterwards.
  EXPECT_EQ(gate->imports(), 2);
}

TEST_F(ImportScreens, AnImportWithoutSignOfLifeIsLetGoAfterAMinuteAndALateReplyStillCounts) {
  openImportScreen();
  pick("Ossel_Current.xml");
  gate->hold = true;
  confirm();
  ASSERT_TRUE(harness.waitUntil([this] { return gate->held == 1; }, 5));
  // Together with the later step this brackets the limit. If it were 60 seconds, the import would
  // still be running at 58 and be given up at 61.
  harness.advanceSeconds(ImportInfobaseWaitingScreen::WATCHDOG_SECONDS - 2);
  EXPECT_TRUE(waiting().isImporting());
  // Until the limit is reached the back key is handled but does not close the screen.
  EXPECT_TRUE(harness.back());
  EXPECT_TRUE(waiting().visible());

  harness.advanceSeconds(3);
  EXPECT_FALSE(waiting().isImporting());
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobaseWaitingScreen::PICTURE_TIMEOUT);
  // Giving up the wait only changes the picture. The screen stays open, so the late reply below
  // still finds it.
  EXPECT_TRUE(waiting().visible());

  // The worker finishes after all: the model and the wheel follow, and the popups close.
  gate->release = true;
  // The late reply is treated like one in time: the slices are refreshed and the message about the
  // missing answer goes away by itself.
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().visible(); }, 10));
  EXPECT_EQ(wheelName(0), "Work");
  EXPECT_FALSE(popups().hasPopup());
}

TEST_F(ImportScreens, WithoutItsCompanionTheImportIsDoneAndSaysThePicturesCannotBeRestored) {
  const auto groceries = *std::find_if(exported.begin(), exported.end(), [](const auto& row) {
    return row.name == "Groceries";
  });
  // A picture row gives the import something that depends on the companion file. It has to be
  // added before the new export to be part of it.
  add(3, 3, groceries.id, groceries.id, "Groceries photos");
  exportCurrent();  // the slice is "Changed" now
  // Removed only after the export that writes it, which leaves the XML file standing alone.
  fs::remove(infobase() / "Ossel_Current.json");
  // The new export contains "Changed", so the store needs yet another name for the import to have
  // a visible effect. The publish that follows also sets the update counter back to 0.
  renameSlice(0, "Later");
  publish();

  openImportScreen();
  pick("Ossel_Current.xml");
  confirm();
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().isImporting(); }, 10));
  EXPECT_EQ(updates, 1) << "the wheel has the imported slices at once";
  EXPECT_EQ(wheelName(0), "Changed");
  harness.advanceSeconds(1.5);
  // Unlike a plain success, this outcome does not close by itself within the time given, because
  // the user has a message to read. The tap on the mascot below dismisses it.
  EXPECT_TRUE(waiting().visible());
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobaseWaitingScreen::pictureFor(ImportOutcome::IMPORTED_WITHOUT_PICTURES));
  const auto all = rows();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Groceries photos"; }));

  harness.tap(waiting().cat()->x(), waiting().cat()->y());
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().visible(); }, 5));
  EXPECT_FALSE(popups().hasPopup());
}

// Restore to Factory takes the thumbnails with the rows; importing the user's own
// export makes them again from the pictures still on the device, at this screen's
// scale, and the card names the picture that is gone.
TEST_F(ImportScreens, AfterARestoreTheImportMakesTheThumbnailsAgainAndNamesThePictureThatIsGone) {
  const auto tray = *std::find_if(exported.begin(), exported.end(), [](const auto& row) { return row.name == "Groceries"; });
  const fs::path gallery = harness.storage() / "gallery";
  fs::create_directories(gallery);
  // Empty for the first picture and the stored record afterwards, so that the second picture joins
  // the same row instead of making a new one.
  std::optional<vODataObject> group;
  for (const char* name : {"market.png", "receipt.png"}) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 60));
    ASSERT_TRUE(picture.save(QString::fromStdString((gallery / name).string())));
    CameraObject camera;
    camera.filename = name;
    camera.url = FileSystem::pathToUrl(gallery / name);
    camera.trayId = tray.id;
    camera.requestType = CameraObject::REQUEST_TRAY;
    camera.pixieVOData = group.value_or(test::unitRecord(3, 3, tray.id, tray.id, "Groceries"));
    if (!camera.pixieVOData->pixieObject) camera.pixieVOData->pixieObject = std::make_shared<PixieObject>();
    std::optional<Value> answer;
    // The fourth argument tells whether the row already exists: false for "market.png", true for
    // "receipt.png". The last one is the screen scale, which the thumbnail size is checked against
    // at the end.
    ASSERT_TRUE(app().workerManager()->command(OsselWorker::ENCODE_AND_SAVE, {}, [&](const Value& values) { answer = values; },
                                               MessageCodec::toByteArray(camera.toValue()), group.has_value(),
                                               Config::scaleWidth));
    // The next round builds on the record in this answer, so the pictures are stored strictly one
    // after the other.
    ASSERT_TRUE(harness.waitUntil([&] { return answer.has_value(); }));
    const auto stored = MessageCodec::fromByteArray((*answer)[0]);
    ASSERT_TRUE(stored.has_value()) << name;
    group = vODataObject::fromValue(*stored);
  }
  // Deleted after its thumbnails were made but before the export, so the exported row still names
  // a picture that cannot be read any more.
  fs::remove(gallery / "receipt.png");
  exportCurrent();
  ASSERT_EQ(dataQuery("restoreData", MessageCodec::toByteArray(Value{{"jsonObj", FactoryTable::factoryFile()}})),
            "success");
  // A copy of the addresses, kept because the restore has removed the row they came from.
  const PixieObject lists = *group->pixieObject;
  // The old thumbnails must be gone first. Left in place, they would satisfy the checks at the end
  // even if the import made none.
  for (const auto& url : lists.smallThumbnailURL) ASSERT_FALSE(fs::exists(*FileSystem::urlToPath(url)));

  openImportScreen();
  pick("Ossel_Current.xml");
  confirm();
  ASSERT_TRUE(harness.waitUntil([this] { return !waiting().isImporting(); }, 20));
  harness.advanceSeconds(1.5);
  EXPECT_TRUE(waiting().visible());
  EXPECT_EQ(waiting().copyTextureName(), ImportInfobaseWaitingScreen::PICTURE_PICTURES_LOST);
  EXPECT_NE(waiting().message().find("receipt.png"), std::string::npos) << waiting().message();
  harness.screenshot("import_pictures_lost");

  // The expected width comes from the worker's own size calculation with the same scale that was
  // used for storing.
  const int side = WorkerPixieAdd::outerSide(OsselConfig::THUMB_SMALL, Config::scaleWidth);
  // The lists follow the order of storing: index 0 belongs to "market.png", which is still there,
  // and index 1 to "receipt.png", which gets no thumbnail.
  const QImage small(QString::fromStdString(FileSystem::urlToPath(lists.smallThumbnailURL[0])->string()));
  EXPECT_EQ(small.width(), side);
  EXPECT_TRUE(fs::exists(*FileSystem::urlToPath(lists.largeThumbnailURL[0])));
  EXPECT_FALSE(fs::exists(*FileSystem::urlToPath(lists.smallThumbnailURL[1])));
}

TEST_F(ImportScreens, EveryOutcomeTheUserMustKnowHasItsOwnPicture) {
  const auto store = shelltest::projectAssets();
  for (const char* code : {ImportOutcome::IMPORTED_WITHOUT_PICTURES, ImportOutcome::BUSY, ImportOutcome::UNREADABLE,
                           ImportOutcome::TOO_LARGE, ImportOutcome::NOT_INFOBASE, ImportOutcome::OTHER_INSTALLATION,
                           ImportOutcome::NOTHING_TO_IMPORT, ImportOutcome::STORE_FAILED}) {
    SCOPED_TRACE(code);
    const std::string picture = ImportInfobaseWaitingScreen::pictureFor(code);
    // A code that pictureFor does not know falls back to the general failure picture, as the
    // unknown code after the loop shows. A listed code must not end there, and its picture must
    // exist among the project's assets.
    EXPECT_NE(picture, DiririzPopup::PICTURE_FAILED);
    EXPECT_NE(store->getTexture(picture), nullptr);
  }
  EXPECT_EQ(std::string(ImportInfobaseWaitingScreen::pictureFor("something new")), DiririzPopup::PICTURE_FAILED);
  EXPECT_NE(store->getTexture(ImportInfobaseWaitingScreen::PICTURE_TIMEOUT), nullptr);
}

TEST_F(ImportScreens, NotNowSlidesTheScreenAwayAndTheNextShowingStartsCentredInTheInfobaseFolder) {
  openImportScreen();
  harness.tap(*screen().leftArrow());
  // The arrow leads to the parent folder. Its listing arrives later, so the shown folder is
  // awaited before the caption is read.
  ASSERT_TRUE(harness.waitUntil([this] { return navigator().shownFolder() == infobase().parent_path(); }, 5));
  EXPECT_EQ(screen().folderCaption()->text(), "ossel");

  harness.tap(*screen().notNowButton());
  EXPECT_TRUE(screen().inTransition());
  harness.advanceSeconds(0.1);
  // The screen rests with x at the middle of the stage, so a smaller value shows that it is moving
  // to the left.
  EXPECT_LT(screen().x(), harness.stage().stageWidth() / 2);
  // In total 0.4 seconds have passed, by which time the slide must have ended and hidden the
  // screen.
  harness.advanceSeconds(0.3);
  EXPECT_FALSE(screen().inTransition());
  EXPECT_FALSE(screen().visible());
  EXPECT_FALSE(popups().hasPopup());

  openImportScreen();
  // The slide moved the screen and the arrow changed the folder. Both must be set back on the next
  // showing, or the popup would open off-centre in the parent folder.
  EXPECT_DOUBLE_EQ(screen().x(), harness.stage().stageWidth() / 2);
  EXPECT_EQ(navigator().currentFolder(), infobase());
}

TEST_F(ImportScreens, HoldingTheMascotShowsTheHelpUntilTheFingerLifts) {
  openImportScreen();
  const auto box = screen().mascot()->getBounds(nullptr);
  const Point face{box.x + box.width / 2, box.y + box.height / 2};
  // Only the press is sent, without a release, because the callout exists just as long as the
  // finger is down.
  harness.stageHarness().touchDown(face.x, face.y);
  harness.advanceFrames(2);
  ASSERT_NE(screen().callout(), nullptr);
  EXPECT_TRUE(screen().callout()->isOpen());
  const auto callout = screen().callout()->getBounds(nullptr);
  // Stage y grows downwards, so the callout's bottom must not lie below the anchor's top. One unit
  // is allowed for rounding.
  EXPECT_LE(callout.bottom(), screen().calloutAnchor()->getBounds(nullptr).top() + 1) << "it opens upwards";
  const QImage image(QString::fromStdString(harness.screenshot("import_mascot_help_1080x1920")));
  ASSERT_FALSE(image.isNull());
  // One frame: from the screen into the card across its left side, one line of ink.
  const double toScreen = image.width() / harness.stage().stageWidth();
  const int y = static_cast<int>((callout.y + 0.5 * callout.height) * toScreen);
  // The reference colour of the screen is taken 20 units left of the callout, outside the stretch
  // scanned below.
  const QColor outside = image.pixelColor(static_cast<int>((callout.x - 20) * toScreen), y);
  int lines = 0;
  bool onLine = false;
  for (int x = static_cast<int>((callout.x - 10) * toScreen); x < static_cast<int>((callout.x + 40) * toScreen); ++x) {
    const QColor pixel = image.pixelColor(x, y);
    // Stricter than the function of the same name above: the three channel differences are added
    // up and must stay under 30 in total.
    const auto near = [&pixel](const QColor& other) {
      return std::abs(pixel.red() - other.red()) + std::abs(pixel.green() - other.green()) +
                 std::abs(pixel.blue() - other.blue()) < 30;
    };
    const bool ink = !near(outside) && !near(QColor(Qt::white));
    // Counts the changes from no ink to ink, not the inked pixels. Screen, ink, ink, white gives
    // 1, while a doubled frame with a gap between its lines would give 2.
    if (ink && !onLine) ++lines;
    onLine = ink;
  }
  EXPECT_EQ(lines, 1);
  harness.stageHarness().touchUp(face.x, face.y);
  harness.advanceFrames(2);
  EXPECT_EQ(screen().callout(), nullptr);
  EXPECT_TRUE(screen().visible()) << "the screen stays";
}

}  // namespace
}  // namespace ossel::popuptest
