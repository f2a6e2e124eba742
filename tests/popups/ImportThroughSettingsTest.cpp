// The import as a user reaches it on the running application: the Settings slice,
// the Infobase tray, the Import row, the file, the question, the wait.
#include <filesystem>
#include <string>

#include "ImportGate.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/components/ImportInfobaseNavigationComponent.h"
#include "mvc/view/components/ImportInfobaseNavigationEntry.h"
#include "mvc/view/components/ImportInfobaseNavigationRenderer.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/popups/ImportInfobasePopup.h"
#include "mvc/view/popups/ImportInfobaseWaitingScreen.h"
#include "platform/display/Button.h"
#include "platform/display/Sprite.h"
#include "platform/ui/List.h"
#include "platform/ui/TextInput.h"
#include "trays/TrayFixture.h"

namespace ossel::traytest {
namespace {

namespace fs = std::filesystem;
using popuptest::ImportGate;

// The whole way through the application is walked here, from the Settings slice on the wheel to
// the finished import, where the other import tests open the popup by a direct request. The rows
// are exported, changed and made visible by a restart, so the import has something to bring back.
// The gate then holds the worker while the back key and a tap try to leave the waiting screen.
// Slices are numbered from 1 in this fixture but from 0 on the wheel, so slice 5 is found at wheel
// position 4.
constexpr int SETTINGS = 5;

// Carries the gate from the options, which the base class needs first, to the member that is
// initialised after it.
std::shared_ptr<ImportGate>& sharedGate() {
  static std::shared_ptr<ImportGate> gate;
  return gate;
}
// Must run once per fixture and before sharedGate is read for the member. It replaces the gate, so
// flags and counts start afresh.
AppHarness::Options freshGateOptions() {
  sharedGate() = std::make_shared<ImportGate>();
  return popuptest::gatedOptions(sharedGate());
}

class ImportThroughSettings : public TrayFixture {
 protected:
  ImportThroughSettings() : TrayFixture(freshGateOptions()), gate(sharedGate()) {}

  fs::path infobase() const { return harness->storage() / OsselConfig::XMLSOURCE_FOLDER; }
  PopupManagerOsselPortrait& popups() { return *app().popupManager(); }
  ImportInfobasePopup& screen() {
    // The cast to a reference throws if the popup registered under this name has another type, so
    // a mix-up ends the test at this point.
    return dynamic_cast<ImportInfobasePopup&>(*popups().getPopup(PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE));
  }
  ImportInfobaseWaitingScreen& waiting() {
    return dynamic_cast<ImportInfobaseWaitingScreen&>(
        *popups().getPopup(PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE_WAITING));
  }
  std::string wheelName(int index) {
    return scene().wheel()->hitters()[static_cast<std::size_t>(index)]->userLabel()->text();
  }
  // Takes the slice number, not the wheel position: 1 is the slice at position 0. Only the store's
  // answer is checked here; the wheel is compared after the restart.
  void renameSlice(int domain, const std::string& name) {
    auto record = slice(domain);
    record->name = name;
    ASSERT_TRUE(recordIn(dataQuery("requestUpdateUnit", bytesOf(*record))).has_value());
  }
  // Returns null while the file is not listed, which lets the test poll with it until the folder
  // has been read.
  std::shared_ptr<ImportInfobaseNavigationRenderer> row(const std::string& name) {
    const auto& list = *screen().navigator()->list();
    for (int i = 0; i < list.numItems(); ++i) {
      auto renderer = std::dynamic_pointer_cast<ImportInfobaseNavigationRenderer>(list.itemRendererAt(i));
      if (renderer && ImportInfobaseNavigationEntry::fromValue(renderer->data()).filename == name) return renderer;
    }
    return nullptr;
  }

  std::shared_ptr<ImportGate> gate;
};

TEST_F(ImportThroughSettings, SettingsInfobaseImportPickConfirmAndTheWheelShowsTheImportedNames) {
  renameSlice(1, "Work");
  addTrayRow(3, "Groceries");
  call(OsselWorker::EXPORT_FILES, Value::array({false, false}));
  // The changes below must not get into the export, so the backup file is awaited first.
  ASSERT_TRUE(harness->waitUntil([this] { return fs::exists(infobase() / "Ossel_Backup.xml"); }));
  renameSlice(1, "Changed");
  addTrayRow(2, "Extra");
  // Starts the application again on the same storage, so the wheel takes its names from the stored
  // rows and shows "Changed".
  restart();
  ASSERT_EQ(wheelName(0), "Changed");

  ASSERT_NE(tapSlice(SETTINGS), nullptr);
  tapTray(*trayNamed("Infobase"));
  settle();
  ASSERT_NE(trayNamed("Import", 1), nullptr);
  tapTray(*trayNamed("Import", 1));
  settle();
  ASSERT_TRUE(screen().visible());
  ASSERT_TRUE(harness->waitUntil([this] { return row("Ossel_Current.xml") != nullptr; }, 5));
  // A short pause after the listing, before the help card is expected and tapped away at the
  // middle of the screen.
  harness->advanceSeconds(0.5);
  ASSERT_TRUE(screen().helpOverlay()->visible()) << "the first showing explains the screen";
  harness->tap(540, 960);
  EXPECT_FALSE(screen().helpOverlay()->visible());

  harness->tap(*row("Ossel_Current.xml"));
  ASSERT_TRUE(waiting().visible());
  harness->advanceSeconds(2.6);
  // Set before the confirm tap so that the import cannot slip past the gate.
  gate->hold = true;
  harness->tap(*waiting().confirmBtn());
  ASSERT_TRUE(harness->waitUntil([this] { return gate->held == 1; }, 5));
  EXPECT_TRUE(harness->back());
  harness->tap(20, stageHeight() - 20);
  harness->advanceSeconds(1);
  EXPECT_TRUE(waiting().visible()) << "the back key and taps wait for the reply";
  EXPECT_EQ(wheelName(0), "Changed");

  gate->release = true;
  // The wait covers both the rest of the import and the done message, which closes without a tap.
  ASSERT_TRUE(harness->waitUntil([this] { return !waiting().visible(); }, 10));
  EXPECT_FALSE(popups().hasPopup());
  EXPECT_EQ(wheelName(0), "Work");
  // A slice the test never renamed, checked to see that the other labels are still in their
  // places.
  EXPECT_EQ(wheelName(4), "Settings");
  const auto all = rows();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Groceries"; }));
  EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Extra"; }));
  EXPECT_EQ(gate->imports(), 1);
}

}  // namespace
}  // namespace ossel::traytest
