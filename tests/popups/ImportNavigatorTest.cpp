// The import screen's file navigator on a stage of its own, over real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "configurations/OsselConfig.h"
#include "mvc/view/components/ImportInfobaseNavigationComponent.h"
#include "mvc/view/components/ImportInfobaseNavigationEntry.h"
#include "mvc/view/components/ImportInfobaseNavigationRenderer.h"
#include "platform/RunLoop.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ui/List.h"
#include "shell/SceneNeighboursTestSupport.h"

namespace ossel::popuptest {
namespace {

namespace fs = std::filesystem;
using Navigator = ImportInfobaseNavigationComponent;
using Entry = ImportInfobaseNavigationEntry;

// A file stream does not create missing folders, so they are made first. The temporary stream
// closes at the end of its statement, so the file is complete on return.
void touchFile(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<ossel/>";
}

std::vector<std::string> namesOf(const std::vector<Value>& rows) {
  std::vector<std::string> names;
  for (const Value& row : rows) names.push_back(Entry::fromValue(row).filename);
  return names;
}

// Feeds made-up entries straight to rowsFor, so neither a stage nor real folders are involved.
TEST(ImportNavigatorRows, FoldersFirstThenNamesHoldingXmlWithoutTheAppsOwnOrHiddenEntries) {
  struct Case {
    const char* label;
    std::vector<FileSystem::FolderEntry> entries;
    std::vector<std::string> rows;
  };
  const auto file = [](const char* name) { return FileSystem::FolderEntry{fs::path("/data") / name, false}; };
  const auto folder = [](const char* name) { return FileSystem::FolderEntry{fs::path("/data") / name, true}; };
  // The rule the rows pin down is a case-sensitive ".xml" anywhere in the name: "kept.xml.bak" and
  // "note.xmlx" stay, "SHOUT.XML" and a bare "xml" go. A leading dot hides an entry even if ".xml"
  // is in it, and "Images" stays because only the lower-case "images" is the application's own.
  const Case cases[] = {
      {"exports",
       {file("Ossel_Backup.xml"), file("Ossel_Current.json"), file("Ossel_Current.xml"), file("newsflash.txt"),
        folder("trips")},
       {"trips", "Ossel_Backup.xml", "Ossel_Current.xml"}},
      {"case and inner mark", {file("SHOUT.XML"), file("kept.xml.bak"), file("xml"), file("note.xmlx")},
       {"kept.xml.bak", "note.xmlx"}},
      {"own and hidden", {folder("images"), folder("jot_textures"), file("#SharedObjects"), folder(".cache"),
                          file(".Ossel_Current.xml.12.1.tmp"), folder("Images")},
       {"Images"}},
      {"nothing left", {file("a.json"), folder("images")}, {Entry::NO_DATA}},
      {"empty", {}, {Entry::NO_DATA}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    const auto rows = Navigator::rowsFor(row.entries);
    EXPECT_EQ(namesOf(rows), row.rows);
    // There is a first row even for no entries, since the placeholder then stands in for the list.
    const auto first = Entry::fromValue(rows.front());
    EXPECT_EQ(first.isStopper, row.rows.front() == Entry::NO_DATA);
    // The URL is compared for real entries only; the placeholder stands for no file.
    if (!first.isStopper) {
      EXPECT_EQ(FileSystem::urlToPath(first.url), fs::path("/data") / row.rows.front());
    }
  }
}

// A storage folder with the application's folders and the exports, the navigator over
// most of the stage.
class ImportNavigator : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    root = storage.path();
    infobase = root / "ossel" / "ossel_data";
    // The .json companions and the text file are there to be left out: of these six files three
    // should be listed.
    for (const char* name : {"Ossel_Current.xml", "Ossel_Current.json", "Ossel_Backup.xml",
                             "Ossel_Master_01012025000000.xml", "Ossel_Master_01012025000000.json", "newsflash.txt"}) {
      touchFile(infobase / name);
    }
    fs::create_directories(root / "ossel" / "images");
    fs::create_directories(root / "ossel" / "jot_textures");
    fs::create_directories(infobase / "older");
    touchFile(infobase / "older" / "Ossel_2024.xml");
    fs::create_directories(infobase / "empty");

    navigator = std::make_shared<Navigator>(90, 200, 900, 1400);
    // Set before initialize(), so that the first listing is already that of the Infobase folder.
    navigator->startingDirectory(infobase);
    harness.stage().addChild(navigator);
    navigator->initialize();
    navigator->addEventListener(Navigator::XML_SELECTED, [this](Event& event) {
      chosen.push_back(event.data().get<std::string>());
    });
    // Listings arrive later through the run loop. A fatal failure here keeps the test body from
    // running on an empty list.
    ASSERT_TRUE(waitShown(infobase));
  }

  // Waits for the listing of the folder to be shown.
  bool waitShown(const fs::path& folder) {
    // Returns false if the folder is not shown within five seconds. It returns at once when the
    // folder is already shown, so it cannot tell a refreshed listing from the old one; settle() is
    // for that.
    return RunLoop::current().runUntil([&] { return navigator->shownFolder() == folder; }, std::chrono::seconds(5));
  }
  // Lets every listing asked for so far arrive.
  void settle() {
    // The condition is never met, so each round runs its full 20 ms, about 100 ms in all. Used
    // where nothing is expected to change and there is no state to wait for.
    for (int i = 0; i < 5; ++i) RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(20));
  }
  std::vector<std::string> rowNames() const { return namesOf(navigator->list()->dataProvider()); }
  ImportInfobaseNavigationRenderer& row(const std::string& name) const {
    const auto& list = *navigator->list();
    for (int i = 0; i < list.numItems(); ++i) {
      // Items without a renderer of this type are passed over.
      auto renderer = std::dynamic_pointer_cast<ImportInfobaseNavigationRenderer>(list.itemRendererAt(i));
      if (renderer && Entry::fromValue(renderer->data()).filename == name) return *renderer;
    }
    // An unknown name fails the test, but a reference still has to be returned, so the first row
    // stands in for it.
    ADD_FAILURE() << "no row " << name;
    return dynamic_cast<ImportInfobaseNavigationRenderer&>(*list.itemRendererAt(0));
  }
  Point centreOf(const std::string& name) const {
    const auto box = row(name).getBounds(nullptr);
    return {box.x + box.width / 2, box.y + box.height / 2};
  }
  void tapRow(const std::string& name) { harness.tap(centreOf(name)); }
  void swipeLeft(const std::string& name, double distance) {
    const Point from = centreOf(name);
    // Several steps make this a moving finger and not a jump; the height stays the same so that
    // the list does not scroll.
    harness.drag(from, {from.x - distance, from.y}, 5);
  }

  fs::path root;
  fs::path infobase;
  std::shared_ptr<Navigator> navigator;
  std::vector<std::string> chosen;
};

TEST_F(ImportNavigator, TheInfobaseFolderListsItsFoldersAndExportsButNoCompanions) {
  // The whole vector is compared, so the order counts too: folders first, then the exports.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"empty", "older", "Ossel_Backup.xml", "Ossel_Current.xml",
                                                  "Ossel_Master_01012025000000.xml"}));
  EXPECT_TRUE(row("older").icon()->visible());
  EXPECT_NE(row("older").icon()->texture(), row("Ossel_Current.xml").icon()->texture());
}

TEST_F(ImportNavigator, LongNamesAreDrawnSmallerThenShortenedInTheMiddleKeepingTheirEnds) {
  const std::string longer = "Infobase_of_the_family_holiday_planning_for_the_summer_2026.xml";
  const std::string shorter = "Ossel_Master_27122026205718.xml";
  touchFile(infobase / longer);
  touchFile(infobase / shorter);
  // The two files were written after the first listing, so the folder has to be read again.
  navigator->reset();
  settle();
  const auto& full = *row(shorter).label();
  EXPECT_EQ(full.text(), shorter);
  // The shorter name is kept whole and fits by font size alone; only the longer one also loses its
  // middle.
  EXPECT_LT(full.format().size, OsselConfig::standardFontSize);
  EXPECT_LE(full.textWidth(), full.width());

  const auto& cut = *row(longer).label();
  EXPECT_NE(cut.text(), longer);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(cut.text().rfind("Infobase_of", 0), 0U) << cut.text();
  EXPECT_TRUE(cut.text().ends_with("2026.xml")) << cut.text();
  EXPECT_NE(cut.text().find("\u2026"), std::string::npos);
  EXPECT_LE(cut.textWidth(), cut.width());
  EXPECT_EQ(Entry::fromValue(row(longer).data()).filename, longer) << "the entry keeps the whole name";
}

TEST_F(ImportNavigator, AnEmptyFolderShowsThePlaceholderAndATapOnItGoesBack) {
  tapRow("empty");
  ASSERT_TRUE(waitShown(infobase / "empty"));
  EXPECT_EQ(rowNames(), std::vector<std::string>{Entry::NO_DATA});
  EXPECT_FALSE(row(Entry::NO_DATA).icon()->visible());
  EXPECT_EQ(navigator->previousFolder(), infobase);

  // The placeholder is a row like the others, but a tap on it must lead back and not be reported
  // as a chosen file.
  tapRow(Entry::NO_DATA);
  ASSERT_TRUE(waitShown(infobase));
  EXPECT_EQ(navigator->currentFolder(), infobase);
  EXPECT_TRUE(chosen.empty());
}

TEST_F(ImportNavigator, AQuarterOfTheStageToTheLeftGoesUpAndAnythingShorterChooses) {
  // The limit itself counts as a swipe up: on a stage 1080 wide the quarter is 270, so 269 still
  // chooses the file and 270 leaves the folder.
  const double quarter = harness.stageWidth() / 4;
  EXPECT_DOUBLE_EQ(row("older").swipeThreshold(), quarter);

  swipeLeft("Ossel_Current.xml", quarter - 1);
  ASSERT_EQ(chosen, std::vector<std::string>{(infobase / "Ossel_Current.xml").string()});
  EXPECT_EQ(navigator->currentFolder(), infobase) << "choosing a file stays in its folder";

  // A swipe to the right of any length enters, like a tap.
  const Point from = centreOf("older");
  harness.drag(from, {from.x + quarter + 50, from.y}, 5);
  ASSERT_TRUE(waitShown(infobase / "older"));

  swipeLeft("Ossel_2024.xml", quarter);
  ASSERT_TRUE(waitShown(infobase));
  // Still only the file from the first swipe; the one that went up chose nothing.
  EXPECT_EQ(chosen.size(), 1U);
  EXPECT_EQ(navigator->previousFolder(), infobase / "older");
}

TEST_F(ImportNavigator, TheArrowsClimbToTheStorageFolderAndTapsLeadBack) {
  // The second move is asked for before the first listing is shown and still counts from "ossel",
  // so the pair ends in the storage folder.
  navigator->navigate(Navigator::LEFT);
  navigator->navigate(Navigator::LEFT);
  ASSERT_TRUE(waitShown(root));
  EXPECT_EQ(rowNames(), std::vector<std::string>{"ossel"});

  // In the storage folder only "ossel_data" would qualify, and it lies one deeper.
  navigator->navigate(Navigator::RIGHT);
  // The folder is expected to stay the same, so there is no new one to wait for.
  settle();
  EXPECT_EQ(navigator->currentFolder(), root);

  tapRow("ossel");
  ASSERT_TRUE(waitShown(root / "ossel"));
  EXPECT_EQ(rowNames(), std::vector<std::string>{"ossel_data"}) << "the app's own folders are not listed";
  tapRow("ossel_data");
  ASSERT_TRUE(waitShown(infobase));

  // In "ossel" the right arrow enters the first folder, hidden ones included.
  navigator->navigate(Navigator::LEFT);
  ASSERT_TRUE(waitShown(root / "ossel"));
  navigator->navigate(Navigator::RIGHT);
  // By name "images" comes before "jot_textures" and "ossel_data". The list leaves it out, but the
  // arrow does not.
  ASSERT_TRUE(waitShown(root / "ossel" / "images"));
  EXPECT_EQ(rowNames(), std::vector<std::string>{Entry::NO_DATA});
}

TEST_F(ImportNavigator, AtTheRootOfTheFileSystemUpChangesNothing) {
  navigator->startingDirectory("/");
  // The parent of "/" is "/" itself, so this move lists the root.
  navigator->navigate(Navigator::LEFT);
  ASSERT_TRUE(waitShown("/"));
  EXPECT_EQ(navigator->currentFolder(), fs::path("/"));
  ASSERT_FALSE(rowNames().empty());
  // What the root holds differs between machines, so the name is taken from the list.
  const std::string first = rowNames().front();
  // Half the stage is well past the quarter that means up, so only the missing parent can keep the
  // folder where it is.
  swipeLeft(first, harness.stageWidth() / 2);
  settle();
  EXPECT_EQ(navigator->currentFolder(), fs::path("/"));
  EXPECT_EQ(navigator->previousFolder(), fs::path("/"));
}

TEST_F(ImportNavigator, AFolderThatCannotBeListedLeavesTheListWhereItIs) {
  const auto before = rowNames();
  fs::remove_all(infobase / "older");  // gone after it was listed
  tapRow("older");
  settle();
  // The failed move must also take back the current folder, or the next arrow would start from a
  // folder the list never showed.
  EXPECT_EQ(navigator->currentFolder(), infobase);
  EXPECT_EQ(navigator->shownFolder(), infobase);
  EXPECT_EQ(rowNames(), before);

  // The arrows go on from the folder the list shows.
  navigator->navigate(Navigator::LEFT);
  ASSERT_TRUE(waitShown(root / "ossel"));
}

TEST_F(ImportNavigator, OnlyTheLastOfQuickMovesIsShown) {
  navigator->navigate(Navigator::LEFT);
  navigator->navigate(Navigator::LEFT);
  // Three listings are now under way, for "ossel", the storage folder and the Infobase folder.
  // Settling gives the first two time to arrive late and wrongly replace the last.
  navigator->reset();
  settle();
  EXPECT_EQ(navigator->shownFolder(), infobase);
  EXPECT_EQ(rowNames().front(), "empty");
}

TEST_F(ImportNavigator, AGestureThatScrollsTheListChoosesNothing) {
  // With the five rows already there this makes 25, enough to run past the visible part of the
  // list.
  for (int i = 0; i < 20; ++i) touchFile(infobase / ("many_" + std::to_string(i) + ".xml"));
  navigator->reset();
  settle();
  // If the list could not scroll, the drag below would prove nothing.
  ASSERT_GT(navigator->list()->maxVerticalScrollPosition(), 0);
  const Point from = centreOf("Ossel_Current.xml");
  harness.drag(from, {from.x, from.y - 400}, 8);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(navigator->currentFolder(), infobase);
  EXPECT_GT(navigator->list()->verticalScrollPosition(), 0);
}

}  // namespace
}  // namespace ossel::popuptest
