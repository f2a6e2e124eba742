// The add bar as a user works it on the running application: a tray named in place,
// snippets with prices, a long press that multiplies, a full jot, and what a restart
// on the same storage folder shows.
#include <filesystem>
#include <fstream>

#include "TrayFixture.h"
#include "classes/CustomTextFieldTextEditor.h"
#include "configurations/TutorialEvents.h"
#include "featuremodule/TutorialRequest.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/display/Button.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextInput.h"
#include "workers/OsselWorker.h"

namespace ossel::traytest {
namespace {

// Positions in the list that addButtons() returns. The tutorial cases further down also use 3 for
// the gallery button and 4 for the camera button.
constexpr int PLUS = 0;
constexpr int SNIPPET = 1;
constexpr int JOT = 2;

// Gives an empty string when times is zero or less.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class AddBar : public TrayFixture {
 protected:
  // The master export of the latest start, of that type (".xml" or ".json").
  std::string masterExport(const std::string& type) {
    // Stays empty when no file matches, so a later search in it fails. Several matching files are
    // joined in the directory's unspecified order, which is good enough for finding a text but not
    // for parsing.
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(harness->storage() / "ossel" / "ossel_data")) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 can match only at the start of the name, so this is a prefix test.
      // extension() includes the dot, which is why type must be ".xml" and not "xml".
      if (name.rfind("Ossel_Master_", 0) != 0 || entry.path().extension() != type) continue;
      std::ifstream file(entry.path());
      text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
  }
  void press(const LayerComponentOssel& layer, int button) {
    // at() throws for a position the layer does not have, so a wrong index stops the test instead
    // of reading past the list.
    harness->tap(*layer.addButtons().at(static_cast<std::size_t>(button)));
    settle();
  }
  void type(const std::string& text) {
    stage().typeText(text);
    settle();
  }
  void enter() {
    stage().pressKey(StageHarness::KEY_RETURN, "\r");
    settle();
  }
  // Keeps the order of the tray's items, which the restart test relies on when it expects Milk
  // before Bread.
  std::vector<std::shared_ptr<SnippetComponentOssel>> snippetsOf(const TrayComponent& tray) {
    std::vector<std::shared_ptr<SnippetComponentOssel>> found;
    for (const auto& item : tray.items()) {
      if (auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item)) found.push_back(snippet);
    }
    return found;
  }
  // Gives the first jot of the tray, or null when it has none, so callers assert the result before
  // they use it.
  std::shared_ptr<JotComponentOssel> jotOf(const TrayComponent& tray) {
    for (const auto& item : tray.items()) {
      if (auto jot = std::dynamic_pointer_cast<JotComponentOssel>(item)) return jot;
    }
    return nullptr;
  }
  // A new tray at the end of the layer, named by typing.
  std::shared_ptr<TrayComponent> addTray(const LayerComponentOssel& layer, const std::string& name) {
    press(layer, PLUS);
    const auto tray = layer.trayDisplayList().back();
    // A plain EXPECT, because the ASSERT macros return without a value and cannot stand in a
    // method that returns one.
    EXPECT_TRUE(tray->textInput()->hasFocus());
    type(name);
    enter();
    return tray;
  }
  // A new snippet of the tray, named and priced as a user does.
  std::shared_ptr<SnippetComponentOssel> addSnippet(const LayerComponentOssel& layer, const TrayComponent& tray,
                                                    const std::string& name, const std::string& price) {
    // The count before the press shows that exactly one snippet was added, however many the tray
    // held.
    const auto before = snippetsOf(tray).size();
    press(layer, SNIPPET);
    const auto snippets = snippetsOf(tray);
    EXPECT_EQ(snippets.size(), before + 1);
    // EXPECT only records the failure and goes on, so the same condition is tested again to leave
    // early. Callers get null and must check for it.
    if (snippets.size() != before + 1) return nullptr;
    std::shared_ptr<SnippetComponentOssel> snippet;
    for (const auto& candidate : snippets) {
      // The new snippet is known by its negative id, which it carries until it is stored, and not
      // by its place among the items.
      if (candidate->data()->id < 0) snippet = candidate;
    }
    EXPECT_NE(snippet, nullptr);
    if (!snippet) return nullptr;
    EXPECT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
    type(name);
    enter();
    // Time passes so that earlier taps are not counted together with the double tap that opens the
    // price.
    harness->advanceSeconds(1);
    const Point onPrice = StageHarness::centerOf(*snippet->priceInput());
    stage().doubleTap(onPrice.x, onPrice.y);
    settle();
    EXPECT_EQ(FocusManager::focusedEditor(), snippet->priceTextRenderer());
    type(price);
    enter();
    // The same pause for the caller, whose next gesture may follow on this snippet at once.
    harness->advanceSeconds(1);
    return snippet;
  }
};

TEST_F(AddBar, GroceriesWithPricesAMultipliedMilkAndAFullJotSurviveARestart) {
  const auto layer = tapSlice(3);
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->trayDisplayList().front()->textInput()->hasFocus()) << "an empty slice offers a tray to name";
  type("Household");
  enter();
  const auto groceries = addTray(*layer, "Groceries");
  ASSERT_TRUE(groceries->isSaved());
  ASSERT_TRUE(groceries->isSelected());
  EXPECT_FALSE(trayNamed("Household")->isSelected());
  EXPECT_EQ(controllerOf(*layer).getSelectedTray(), groceries);

  const auto milk = addSnippet(*layer, *groceries, "Milk", "2.50");
  const auto bread = addSnippet(*layer, *groceries, "Bread", "3.20");
  ASSERT_TRUE(milk && bread);
  EXPECT_TRUE(milk->data()->isEnabled);
  EXPECT_TRUE(bread->data()->isEnabled);
  // 2.50 + 3.20 = 5.70, with both snippets enabled.
  EXPECT_EQ(groceries->priceText()->text(), "5.70");

  const Point onMilk = StageHarness::centerOf(*milk->snippetInput());
  stage().longPress(onMilk.x, onMilk.y, 1.1);
  settle();
  // The question appears in the name's own field. It must not become the name: after the restart
  // the snippet is still called Milk.
  EXPECT_EQ(milk->snippetInput()->text(), "How many?");
  type("3");
  enter();
  // The typed number multiplies the price: 3 x 2.50 = 7.50. The tray's tally follows with 7.50 +
  // 3.20 = 10.70.
  EXPECT_EQ(milk->priceInput()->text(), "7.50");
  EXPECT_EQ(groceries->priceText()->text(), "10.70");

  press(*layer, JOT);
  const auto jot = jotOf(*groceries);
  ASSERT_NE(jot, nullptr);
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  // Ten characters fifty times make exactly 500, so the eight typed after them must be dropped and
  // the stored content equals note.
  const std::string note = repeated("Buy more! ", 50);
  type(note + "and more");  // the jot stops at 500 characters
  const Point onBar = barPoint(*groceries);
  harness->tap(onBar.x, onBar.y);  // a touch elsewhere ends the edit
  settle(1);
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  EXPECT_EQ(jot->data()->content, note);
  EXPECT_TRUE(groceries->isSelected()) << "ending the edit is no tap on the tray";
  // Kept as a plain number, because the components taken so far belong to the run that restart()
  // ends. The id shows that the same row comes back.
  const int groceriesId = groceries->data()->id;

  restart();
  tapSlice(3);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Household", "Groceries"}));
  const auto again = trayNamed("Groceries");
  EXPECT_EQ(again->data()->id, groceriesId);
  // Checked before the tray is tapped, so the figure cannot come from snippets that opening the
  // tray brings in.
  EXPECT_EQ(again->priceText()->text(), "10.70") << "the stored tally while closed";
  tapTray(*again);
  settle();
  const auto snippets = snippetsOf(*again);
  ASSERT_EQ(snippets.size(), 2U);
  EXPECT_EQ(snippets[0]->data()->name, "Milk");
  // What is stored is the multiplied price itself, 7.5, not the 2.50 first typed.
  EXPECT_DOUBLE_EQ(snippets[0]->data()->price, 7.5);
  EXPECT_EQ(snippets[1]->data()->name, "Bread");
  EXPECT_DOUBLE_EQ(snippets[1]->data()->price, 3.2);
  for (const auto& snippet : snippets) EXPECT_TRUE(snippet->data()->isEnabled) << snippet->data()->name;
  EXPECT_EQ(again->priceText()->text(), "10.70");
  ASSERT_NE(jotOf(*again), nullptr);
  EXPECT_EQ(jotOf(*again)->data()->content, note);
  // Two snippets and one jot. The total would also reveal an item that was loaded twice.
  EXPECT_EQ(again->items().size(), 3U);

  // The export written at the start holds them.
  EXPECT_TRUE(harness->waitUntil([this] { return worker().waitingResults(OsselWorker::EXPORT_FILES) == 0; }));
  // Read only once the worker has no export result waiting, since the files could otherwise be
  // missing or incomplete.
  const std::string exported = masterExport(".xml");
  // The literals are wrapped in std::string because all elements of the braced list must have one
  // type, and note is already a string.
  for (const std::string& text : {std::string("Groceries"), std::string("Milk"), std::string("Bread"), note}) {
    EXPECT_NE(exported.find(text), std::string::npos) << text;
  }
}

TEST_F(AddBar, NewTraysAreStoredUnderTheirLayerAndASubTrayUnderItsParent) {
  auto kitchen = addTrayRow(2, "Kitchen");
  addTrayRow(2, "Garden");
  // A sub-tray carries its parent's id as both parent and region, while a primary tray has 0 in
  // both. The checks below expect the same of trays added with the button.
  addTrayRow(2, "Drawers", kitchen.id, kitchen.id);
  // Type 0 is the trays' type id, so Kitchen's row says that it holds trays, to match the Drawers
  // row stored above.
  setChildTypes(kitchen, Value::array({0}));
  const auto layer = tapSlice(2);
  tapTray(*trayNamed("Kitchen"));
  settle();
  ASSERT_EQ(layers().size(), 2U);
  // Pressing the button of the second layer is what makes the new tray a child of Kitchen. The
  // slice's id stays in domainId, whatever the depth.
  const auto sub = addTray(*layers()[1], "Sub");
  ASSERT_TRUE(sub->isSaved());
  const auto subRow = row(sub->data()->id);
  ASSERT_TRUE(subRow.has_value());
  EXPECT_EQ(subRow->parentId, kitchen.id);
  EXPECT_EQ(subRow->region, kitchen.id);
  EXPECT_EQ(subRow->domainId, 2);
  EXPECT_EQ(subRow->typeId, 0);
  EXPECT_TRUE(sub->isSelected());
  EXPECT_TRUE(trayNamed("Kitchen")->isSelected()) << "the primary selection stays";

  // This time the primary layer's button is pressed while Kitchen is open, so the new tray takes
  // over the selection and gets no parent.
  const auto shed = addTray(*layer, "Shed");
  const auto shedRow = row(shed->data()->id);
  ASSERT_TRUE(shedRow.has_value());
  EXPECT_EQ(shedRow->parentId, 0);
  EXPECT_EQ(shedRow->region, 0);
  EXPECT_EQ(shedRow->name, "Shed");
  EXPECT_TRUE(shed->isSelected());
  EXPECT_FALSE(trayNamed("Kitchen")->isSelected());
  EXPECT_EQ(layers().size(), 1U) << "another primary tray closes the sub-layer";
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Kitchen", "Garden", "Shed"}));
}

TEST_F(AddBar, AGivenUpNameRemovesTheNewTrayAndLeavesNoHiddenSelection) {
  auto kitchen = addTrayRow(2, "Kitchen");
  addTrayRow(2, "Garden");
  addTrayRow(2, "Drawers", kitchen.id, kitchen.id);
  addRow(2, 2, kitchen.id, kitchen.id, "Spoons", 4);
  setChildTypes(kitchen, Value::array({0, 2}));
  const auto layer = tapSlice(2);
  tapTray(*trayNamed("Kitchen"));
  settle();
  ASSERT_EQ(layers().size(), 2U);
  // The number of stored rows is the measure for "nothing stored" in both passes below.
  const std::size_t rowsBefore = rows().size();

  // A name can be given up in two ways: leaving the placeholder as it is, or emptying the field.
  // Both must end in the same state.
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "emptied" : "left as Type...");
    // A tap on an open tray closes it, and Kitchen is already open on entry to each pass when all
    // went well, so it is tapped only if it is not selected.
    if (!trayNamed("Kitchen")->isSelected()) tapTray(*trayNamed("Kitchen"));
    settle();
    press(*layer, PLUS);
    // Kitchen, Garden and the new tray. In the second pass this also shows that the first pass
    // left no tray behind.
    ASSERT_EQ(layer->trayDisplayList().size(), 3U);
    const auto fresh = layer->trayDisplayList().back();
    ASSERT_TRUE(fresh->textInput()->hasFocus());
    EXPECT_FALSE(trayNamed("Kitchen")->isSelected()) << "the open tray closes for the new one";
    if (emptied) stage().pressKey(StageHarness::KEY_BACKSPACE);
    // The touch goes to another tray on purpose: it must end the edit without also opening Garden.
    const Point onGarden = barPoint(*trayNamed("Garden"));
    harness->tap(onGarden.x, onGarden.y);
    settle(1);
    EXPECT_EQ(trayNames(), (std::vector<std::string>{"Kitchen", "Garden"}));
    EXPECT_FALSE(trayNamed("Garden")->isSelected()) << "the touch only ended the edit";
    EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
    EXPECT_EQ(rows().size(), rowsBefore) << "nothing stored";
    // No tray looks selected, so none is: the item buttons add nothing anywhere.
    EXPECT_EQ(controllerOf(*layer).getSelectedTray(), nullptr);
    EXPECT_EQ(layers().size(), 1U) << "the sub-trays of the closed tray go with it";
    for (const int button : {SNIPPET, JOT}) {
      press(*layer, button);
      EXPECT_TRUE(app().popupManager()->hasPopup()) << "the user is asked to open a tray first";
      // The back key closes the message, so the next button is pressed without a popup in the way
      // and its own popup is what gets checked.
      harness->back();
      settle();
    }
    // All the trays are searched, because a selection left behind unseen could have put the new
    // item into a tray that looks closed.
    for (const auto& tray : layer->trayDisplayList()) {
      for (const auto& item : tray->items()) EXPECT_NE(item->labelString(), "Type...") << tray->trayName();
    }
    EXPECT_EQ(rows().size(), rowsBefore);
    // A tap on the former tray opens it again, as on any closed tray.
    tapTray(*trayNamed("Kitchen"));
    settle();
    EXPECT_TRUE(trayNamed("Kitchen")->isSelected());
    EXPECT_EQ(controllerOf(*layer).getSelectedTray(), trayNamed("Kitchen"));
    // Opening Kitchen again brings its sub-layer back, which is also the state the next pass
    // starts from.
    EXPECT_EQ(layers().size(), 2U);
  }
}

TEST_F(AddBar, TheItemButtonsWaitForASelectedTrayAndANewSnippetLeftUnnamedStoresNothing) {
  addTrayRow(4, "Pantry");
  // The second tray matters: a slice's only tray opens by itself, and then the item buttons would
  // have a selected tray.
  addTrayRow(4, "Cellar");
  const auto layer = tapSlice(4);
  const std::size_t rowsBefore = rows().size();
  for (const int button : {SNIPPET, JOT}) {
    press(*layer, button);
    EXPECT_TRUE(app().popupManager()->hasPopup()) << "the user is asked to open a tray first";
    harness->back();
    settle();
  }
  for (const auto& tray : layer->trayDisplayList()) EXPECT_TRUE(tray->items().empty());
  EXPECT_EQ(rows().size(), rowsBefore);

  const auto pantry = trayNamed("Pantry");
  tapTray(*pantry);
  settle();
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "emptied" : "left as Type...");
    press(*layer, SNIPPET);
    // Exactly one in both passes, so the snippet given up in the first pass is really gone before
    // the second begins.
    ASSERT_EQ(snippetsOf(*pantry).size(), 1U);
    const auto snippet = snippetsOf(*pantry).front();
    EXPECT_EQ(snippet->snippetInput()->text(), "Type...");
    ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
    if (emptied) stage().pressKey(StageHarness::KEY_BACKSPACE);
    const Point onBar = barPoint(*pantry);
    // The touch lands on the bar of the open tray itself. Taken as a tap it would close the tray,
    // so the selection check below shows that it only ended the edit.
    harness->tap(onBar.x, onBar.y);
    settle(1);
    EXPECT_TRUE(pantry->items().empty());
    EXPECT_TRUE(pantry->isSelected());
    EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  }
  EXPECT_EQ(rows().size(), rowsBefore);
  // The row must not list a snippet type for a snippet that was never stored.
  EXPECT_TRUE(row(pantry->data()->id)->childTypes->empty()) << "the tray's record is untouched";

  // A jot named and a tray added while the tray is open: the tray button needs no selection.
  press(*layer, JOT);
  ASSERT_NE(jotOf(*pantry), nullptr);
  EXPECT_EQ(jotOf(*pantry)->data()->content, "Type...");
  // The jot is filed under the open tray from the moment it appears, before anything is typed into
  // it.
  EXPECT_EQ(jotOf(*pantry)->data()->parentId, pantry->data()->id);
  EXPECT_EQ(jotOf(*pantry)->data()->region, pantry->data()->id);
}

TEST_F(AddBar, ASaveAnsweredAfterItsViewWasReusedLeavesTheNewUseAlone) {
  auto groceries = addTrayRow(3, "Groceries");
  addRow(2, 3, groceries.id, groceries.id, "Milk", 2.5);
  setChildTypes(groceries, Value::array({2}));
  const auto pantryList = trayList(4);
  ASSERT_TRUE(pantryList.empty());
  auto pantry = addTrayRow(4, "Pantry");
  // The list is built by hand so that the layer of slice 4 can be opened directly later, while the
  // save from slice 3 is still waiting for its answer.
  const UnitList pantryOnly{std::make_shared<vODataObject>(pantry)};
  tapSlice(3);
  ASSERT_TRUE(trayNamed("Groceries")->isSelected()) << "a slice's only tray opens";
  ASSERT_EQ(snippetsOf(*trayNamed("Groceries")).size(), 1U);
  const auto milk = snippetsOf(*trayNamed("Groceries")).front();
  // Copied now, because the view will soon carry the data of another snippet and milk->data() will
  // no longer give this id.
  const int milkId = milk->data()->id;

  // The tap's save is on its way when the layer closes and the same view comes back
  // from the pool as a new snippet of another tray.
  stage().tap(StageHarness::centerOf(*milk->snippetInput()));
  // Exactly one answer is outstanding. Without it the rest of the test would pass without meeting
  // the late answer it is about.
  ASSERT_EQ(worker().waitingResults("dataQuery"), 1U);
  closeLayers(0);
  const auto layer = openLayer(slice(4), pantryOnly);
  ASSERT_NE(layer, nullptr);
  const auto open = layer->trayDisplayList().front();
  ASSERT_TRUE(open->isSelected());
  // Tapped on the stage directly, since press() would settle and could let the save's answer in
  // before the view has its new use.
  stage().tap(*layer->addButtons().at(SNIPPET));
  ASSERT_EQ(snippetsOf(*open).size(), 1U);
  const auto reused = snippetsOf(*open).front();
  // Shared pointers compare by address, so this proves that it is one and the same view. With a
  // fresh one the late answer could do no harm here.
  ASSERT_EQ(reused, milk) << "the pool hands the same view out";
  settle();
  EXPECT_EQ(reused->snippetInput()->text(), "Type...");
  // Still -1: the late answer must not write Milk's id into the new snippet, or naming it would
  // change Milk's row.
  EXPECT_EQ(reused->data()->id, -1);
  EXPECT_FALSE(reused->isSaved());
  EXPECT_TRUE(reused->isSelected());
  EXPECT_EQ(FocusManager::focusedEditor(), reused->snipTextRenderer());
  EXPECT_EQ(open->items().size(), 1U);
  // The tap had switched Milk off, and that change reached its own row although its view was
  // already in other use.
  EXPECT_FALSE(row(milkId)->isEnabled) << "the save itself went through";
  type("Rice");
  enter();
  EXPECT_TRUE(reused->isSaved());
  const auto rice = row(reused->data()->id);
  ASSERT_TRUE(rice.has_value());
  // The new snippet lands in Pantry, not in the tray that the view served before.
  EXPECT_EQ(rice->parentId, pantry.id);
  EXPECT_EQ(rice->name, "Rice");
}

TEST_F(AddBar, EachButtonsFirstUseOnlyAsksForItsTutorial) {
  // The key serves twice: as the setting that tells whether the tutorial was seen, 0 for not yet
  // and 1 for seen, and as the message of the request.
  struct Case {
    int button;
    const char* key;
    int id;
    const char* texture;
  };
  // The tray button last: its new tray closes the open one.
  const std::vector<Case> cases = {{SNIPPET, "newSnippetTutorial", 4, "Help/add_snip"},
                                   {JOT, "newJotTutorial", 3, "Help/add_jot"},
                                   {3, "newPixieTutorialStorage", 5, "Help/pix"},
                                   {4, "newPixieTutorialCamera", 15, "Help/camera"},
                                   {PLUS, "newTabTutorial", 2, "Help/add_tray"}};
  addTrayRow(6, "Homework");
  const auto layer = tapSlice(6);
  const auto tray = trayNamed("Homework");
  ASSERT_TRUE(tray->isSelected());
  auto& settings = SettingsManager::getInstance();
  // All listed tutorials start as seen and each case resets just its own, so that no other one
  // answers the tap.
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveProperty(entry.name, 1);
  OsselConfig::hasTutorial = true;
  // One cancel is queued for each device, because each is opened once: the first tap only brings
  // the tutorial, the second one opens it. A cancelled pick still counts as browsed or captured.
  harness->gallery().queueCancel();
  harness->camera().queueCancel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    settings.saveProperty(c.key, 0);
    // Requests of the case before are dropped, so the last one found below belongs to this tap.
    log.clear();
    const std::size_t trays = layer->trayDisplayList().size();
    const std::size_t items = tray->items().size();
    // The two counters are added up so that one number covers both the gallery and the camera
    // case.
    const int browsed = harness->gallery().browseCount() + harness->camera().captureCount();
    harness->tap(*layer->addButtons().at(static_cast<std::size_t>(c.button)));
    const auto* asked = log.last(ModelEvents::GLOBAL_SHOW_TUTORIAL);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->message, c.key);
    // any_cast to a reference throws when the event carries another type, so a wrong payload fails
    // the test here.
    const auto& request = std::any_cast<const TutorialRequest&>(asked->data);
    EXPECT_EQ(request.id, c.id);
    EXPECT_EQ(request.texturename, c.texture);
    const Rectangle box = layer->addButtons().at(static_cast<std::size_t>(c.button))->getBounds(nullptr);
    // The highlighted area is the button's box grown by a quarter of its size on each side. A box
    // at x 100 with width 40 gives x 90 and width 60.
    EXPECT_NEAR(request.rectangle.x, box.x - 0.25 * box.width, 1e-6);
    EXPECT_NEAR(request.rectangle.y, box.y - 0.25 * box.height, 1e-6);
    EXPECT_NEAR(request.rectangle.width, 1.5 * box.width, 1e-6);
    EXPECT_NEAR(request.rectangle.height, 1.5 * box.height, 1e-6);
    EXPECT_EQ(layer->trayDisplayList().size(), trays);
    EXPECT_EQ(tray->items().size(), items);
    EXPECT_EQ(harness->gallery().browseCount() + harness->camera().captureCount(), browsed);
    EXPECT_FALSE(controllerOf(*layer).pixiePressed());
    // Once it has been seen, the button acts.
    ASSERT_TRUE(harness->waitUntil([this] {
      // The tap that dismisses the tutorial is sent only while one is showing, so that it does not
      // fall on the screen beneath afterwards.
      if (OsselConfig::hasTriggeredTutorial) harness->tap(stageWidth() / 2, stageHeight() / 2);
      return !OsselConfig::hasTriggeredTutorial;
    }));
    EXPECT_EQ(intSetting(c.key), 1);
    log.clear();
    harness->tap(*layer->addButtons().at(static_cast<std::size_t>(c.button)));
    settle();
    EXPECT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0);
    // Which count grows depends on the button: trays for the tray button, items for snippet and
    // jot, and the device counters for gallery and camera.
    const bool acted = layer->trayDisplayList().size() > trays || tray->items().size() > items ||
                       harness->gallery().browseCount() + harness->camera().captureCount() > browsed;
    EXPECT_TRUE(acted);
    // Some buttons leave a field open for naming. Its edit is ended here so that the next case
    // starts without one, and the counts are taken afresh there.
    if (FocusManager::focusedEditor()) {
      FocusManager::clearFocus();
      settle(1);
    }
  }
}

TEST_F(AddBar, ANewTrayWaitingForTheTrayTutorialAsksForItAndIsNamedOnceItIsSeen) {
  addTrayRow(6, "Homework");
  addTrayRow(6, "Sports");
  const auto layer = tapSlice(6);
  auto& settings = SettingsManager::getInstance();
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveProperty(entry.name, 1);
  // Of the listed tutorials only this one is unseen. The button therefore adds its tray at once,
  // and the request comes for the new tray.
  settings.saveProperty("helpTabTutorial", 0);
  OsselConfig::hasTutorial = true;
  log.clear();
  harness->tap(*layer->addButtons().at(PLUS));
  const auto fresh = layer->trayDisplayList().back();
  ASSERT_EQ(layer->trayDisplayList().size(), 3U);
  const auto* asked = log.last(ModelEvents::GLOBAL_SHOW_TUTORIAL);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->message, "helpTabTutorial");
  // The request holds the tray weakly, so lock() gives null if the tray is gone, and the
  // comparison then fails.
  EXPECT_EQ(std::any_cast<const TutorialRequest&>(asked->data).trayComponent.lock(), fresh);
  ASSERT_TRUE(harness->waitUntil([this] {
    if (OsselConfig::hasTriggeredTutorial) harness->tap(stageWidth() / 2, stageHeight() / 2);
    return !OsselConfig::hasTriggeredTutorial;
  }));
  settle();
  // The field must not take the keyboard while the tutorial covers the screen, so the focus is
  // checked only after it was dismissed.
  ASSERT_TRUE(fresh->textInput()->hasFocus()) << "the name opens once the tutorial is seen";
  type("Chores");
  enter();
  EXPECT_TRUE(fresh->isSaved());
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Homework", "Sports", "Chores"}));
}

TEST_F(AddBar, ATrayOpenedBeforeItWasNamedStaysOpenOnceStored) {
  auto& settings = SettingsManager::getInstance();
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveProperty(entry.name, 1);
  settings.saveProperty("helpTabTutorial", 0);
  OsselConfig::hasTutorial = true;
  const auto layer = openSlice(7);
  ASSERT_NE(layer, nullptr);
  settle();
  // The empty slice offers one unsaved tray, the same component that is named and stored further
  // down.
  const auto placeholder = layer->trayDisplayList().front();
  ASSERT_FALSE(placeholder->textInput()->hasFocus()) << "the name waits for the tray tutorial";
  // The user taps the new tray: it opens and asks for the tray tutorial, then for its name.
  tapTray(*placeholder);
  // The test sends the event itself to bring up the tutorial, which must be dismissed before the
  // name field opens.
  model().broadcastAction(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL);
  ASSERT_TRUE(harness->waitUntil([this] {
    if (OsselConfig::hasTriggeredTutorial) harness->tap(stageWidth() / 2, stageHeight() / 2);
    return !OsselConfig::hasTriggeredTutorial;
  }));
  settle();
  ASSERT_TRUE(placeholder->textInput()->hasFocus());
  type("Flights");
  enter();
  ASSERT_TRUE(placeholder->isSaved());
  // The tray was opened by the tap before it had a name. If storing ran through the same toggle as
  // a tap, it would close here.
  EXPECT_TRUE(placeholder->isSelected()) << "storing is no second tap";
  EXPECT_EQ(controllerOf(*layer).getSelectedTray(), placeholder);
  // The open tray is recorded in the view, in the controller and in this shared setting, and the
  // three must agree once the name is known.
  EXPECT_EQ(OsselConfig::currentTrayName, "Flights");
  EXPECT_TRUE(placeholder->plusBtn()->visible());
  // A real second tap closes it, and its plus button goes with the open look.
  tapTray(*placeholder);
  EXPECT_FALSE(placeholder->isSelected());
  EXPECT_FALSE(placeholder->plusBtn()->visible());
  // Closing must clear the controller's selection too, or the item buttons would go on adding to a
  // tray that looks closed.
  EXPECT_EQ(controllerOf(*layer).getSelectedTray(), nullptr);
}

}  // namespace
}  // namespace ossel::traytest
