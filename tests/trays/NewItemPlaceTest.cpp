// A new snippet or jot appears where the tray will keep it: after the stored items
// of its kind, as the tray orders them when it is opened again, and in sight.
#include <filesystem>

#include "TrayFixture.h"
#include "support/PictureFiles.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/MediaFile.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/display/Button.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

// Adds snippets, a jot and a picture through the add bar, as a user would, and checks where each
// lands in the open tray. The constants are positions in the layer's addButtons(). A press puts up
// an unsaved item whose field has the focus, and the text typed next goes to that field, so press
// and typing must follow each other directly. Places are judged by what is on screen, then
// compared again after the tray is reopened and, for the first test, after a restart.
constexpr int SNIPPET_BUTTON = 1;
constexpr int JOT_BUTTON = 2;
constexpr int GALLERY_BUTTON = 3;

class NewItemPlace : public TrayFixture {
 protected:
  void press(const LayerComponentOssel& layer, int button) {
    harness->tap(*layer.addButtons().at(static_cast<std::size_t>(button)));
    settle();
  }
  // Needs a field in focus. Return ends the naming, and settle() lets the item be stored before
  // the caller looks at it.
  void name(const std::string& text) {
    stage().typeText(text);
    stage().pressKey(StageHarness::KEY_RETURN, "\r");
    settle();
  }
  // The tray's items from top to bottom, by name (a jot by its text).
  static std::vector<std::string> shownOrder(const TrayComponent& tray) {
    // A copy is sorted by position on screen, so the check does not depend on the order in which
    // the tray keeps its items.
    auto items = tray.items();
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->y() < b->y(); });
    std::vector<std::string> names;
    for (const auto& item : items) {
      // Items of other kinds, such as photo groups, are left out of the names.
      if (auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item)) {
        names.push_back(snippet->snippetInput()->text());
      } else if (auto jot = std::dynamic_pointer_cast<JotComponentOssel>(item)) {
        names.push_back("jot " + jot->editField()->text());
      }
    }
    return names;
  }
};

TEST_F(NewItemPlace, ANewSnippetOrJotStandsAfterItsKindAndStaysThereWhenTheTrayOpensAgain) {
  auto groceries = addTrayRow(3, "Groceries");
  // A second tray keeps Groceries from opening by itself, so the tap below opens it and does not
  // close it.
  addTrayRow(3, "Hardware");
  addRow(2, 3, groceries.id, groceries.id, "Milk", 2);
  addRow(2, 3, groceries.id, groceries.id, "Bread", 3);
  addRow(1, 3, groceries.id, groceries.id, "Weekly list");
  setChildTypes(groceries, Value::array({2, 1}));
  const auto layer = tapSlice(3);
  const auto tray = trayNamed("Groceries");
  tapTray(*tray);
  settle();
  const std::vector<std::string> stored = {"Milk", "Bread", "jot Weekly list"};
  ASSERT_EQ(shownOrder(*tray), stored);

  press(*layer, SNIPPET_BUTTON);
  EXPECT_EQ(shownOrder(*tray), (std::vector<std::string>{"Milk", "Bread", "Type...", "jot Weekly list"}))
      << "being named, it already stands where it will stay";
  name("Eggs");
  press(*layer, JOT_BUTTON);
  // Snippets stay ahead of jots, so the new jot goes last while Eggs went in before the stored
  // one.
  EXPECT_EQ(shownOrder(*tray), (std::vector<std::string>{"Milk", "Bread", "Eggs", "jot Weekly list", "jot Type..."}));
  stage().typeText("Call the plumber");
  harness->back();  // the keyboard goes away, the jot is stored
  settle();
  const std::vector<std::string> named = {"Milk", "Bread", "Eggs", "jot Weekly list", "jot Call the plumber"};
  EXPECT_EQ(shownOrder(*tray), named);

  tapTray(*tray);  // closed and opened again
  settle();
  tapTray(*tray);
  settle();
  EXPECT_EQ(shownOrder(*tray), named);
  restart();
  tapSlice(3);
  // The tray is looked up anew, because the pointers taken earlier belong to the application
  // before the restart.
  tapTray(*trayNamed("Groceries"));
  settle();
  EXPECT_EQ(shownOrder(*trayNamed("Groceries")), named);
}

TEST_F(NewItemPlace, ANewSnippetInALongTrayIsBroughtIntoSight) {
  auto tools = addTrayRow(8, "Tools");
  // Thirty snippets fill more than the view, so the new one starts out below its lower edge unless
  // the list moves.
  for (int index = 0; index < 30; ++index) addRow(2, 8, tools.id, tools.id, "Part " + std::to_string(index));
  setChildTypes(tools, Value::array({2}));
  const auto layer = tapSlice(8);
  const auto tray = trayNamed("Tools");
  ASSERT_TRUE(tray->isSelected()) << "the only tray opens at once";
  press(*layer, SNIPPET_BUTTON);
  std::shared_ptr<SnippetComponentOssel> fresh;
  for (const auto& item : tray->items()) {
    auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
    // A negative id marks an item that is not stored yet, which singles out the new one.
    if (snippet && snippet->data()->id < 0) fresh = snippet;
  }
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(fresh->snippetInput()->hasFocus());
  auto& list = *layer->scrollContainer();
  const double viewTop = list.localToGlobal({0, 0}).y;
  // Bounds against null are in stage coordinates, the same as viewTop, so the two can be compared.
  const Rectangle field = fresh->snippetInput()->getBounds(nullptr);
  EXPECT_GE(field.y, viewTop - 1);
  EXPECT_LE(field.y + field.height, viewTop + list.viewHeight() + 1) << "the field being named is in sight";
  stage().typeText("Part 30");
  stage().pressKey(StageHarness::KEY_RETURN, "\r");
  settle();
  // The id is read again here, since storing has replaced the negative one.
  EXPECT_EQ(row(fresh->data()->id)->name, "Part 30");

  // A picture from the gallery lands last in the tray, in a new photo group: in sight too.
  list.scrollToPosition(0, 0, 0);
  const auto picture = harness->storage() / "Pictures" / "drill.png";
  std::filesystem::create_directories(picture.parent_path());
  test::writeLandscape(picture, 800, 600, 30);
  // The pick has to be queued before the button is pressed, as the picker answers from this queue.
  harness->gallery().queuePick(MediaFile::fromPath(picture));
  // The list was put back to its top above, so the picture comes into sight only if adding it
  // scrolls the list.
  press(*layer, GALLERY_BUTTON);
  ASSERT_TRUE(harness->waitUntil([&] { return allShown(*tray, 1); }));
  const Rectangle group = tray->getPix()->getBounds(nullptr);
  EXPECT_LE(group.y + tray->getPix()->getBgHeight(), list.localToGlobal({0, 0}).y + list.viewHeight() + 1)
      << "the new picture is in sight";
  closeRatingPrompt();
}

}  // namespace
}  // namespace ossel::traytest
