// The add bar as a user works it on the running application: a tray named in place,
// snippets with prices, a long press that multiplies, a full jot, and what a restart
// on the same storage folder shows.
#include <filesystem>
#include <fstream>

#include "TrayFixture.h"
#include "classes/CustomTextFieldTextEditor.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/display/Button.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextInput.h"
#include "workers/OsselWorker.h"

namespace ossel::traytest {
namespace {

constexpr int PLUS = 0;
constexpr int SNIPPET = 1;
constexpr int JOT = 2;

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class AddBar : public TrayFixture {
 protected:
  // The master export of the latest start, of that type (".xml" or ".json").
  std::string masterExport(const std::string& type) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(harness->storage() / "ossel" / "ossel_data")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Ossel_Master_", 0) != 0 || entry.path().extension() != type) continue;
      std::ifstream file(entry.path());
      text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
  }
  void press(const LayerComponentOssel& layer, int button) {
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
  std::vector<std::shared_ptr<SnippetComponentOssel>> snippetsOf(const TrayComponent& tray) {
    std::vector<std::shared_ptr<SnippetComponentOssel>> found;
    for (const auto& item : tray.items()) {
      if (auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item)) found.push_back(snippet);
    }
    return found;
  }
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
    EXPECT_TRUE(tray->textInput()->hasFocus());
    type(name);
    enter();
    return tray;
  }
  // A new snippet of the tray, named and priced as a user does.
  std::shared_ptr<SnippetComponentOssel> addSnippet(const LayerComponentOssel& layer, const TrayComponent& tray,
                                                    const std::string& name, const std::string& price) {
    const auto before = snippetsOf(tray).size();
    press(layer, SNIPPET);
    const auto snippets = snippetsOf(tray);
    EXPECT_EQ(snippets.size(), before + 1);
    if (snippets.size() != before + 1) return nullptr;
    std::shared_ptr<SnippetComponentOssel> snippet;
    for (const auto& candidate : snippets) {
      if (candidate->data()->id < 0) snippet = candidate;
    }
    EXPECT_NE(snippet, nullptr);
    if (!snippet) return nullptr;
    EXPECT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
    type(name);
    enter();
    harness->advanceSeconds(1);
    const Point onPrice = StageHarness::centerOf(*snippet->priceInput());
    stage().doubleTap(onPrice.x, onPrice.y);
    settle();
    EXPECT_EQ(FocusManager::focusedEditor(), snippet->priceTextRenderer());
    type(price);
    enter();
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
  EXPECT_EQ(groceries->priceText()->text(), "5.70");

  const Point onMilk = StageHarness::centerOf(*milk->snippetInput());
  stage().longPress(onMilk.x, onMilk.y, 1.1);
  settle();
  EXPECT_EQ(milk->snippetInput()->text(), "How many?");
  type("3");
  enter();
  EXPECT_EQ(milk->priceInput()->text(), "7.50");
  EXPECT_EQ(groceries->priceText()->text(), "10.70");

  press(*layer, JOT);
  const auto jot = jotOf(*groceries);
  ASSERT_NE(jot, nullptr);
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  const std::string note = repeated("Buy more! ", 50);
  type(note + "and more");  // the jot stops at 500 characters
  const Point onBar = barPoint(*groceries);
  harness->tap(onBar.x, onBar.y);  // a touch elsewhere ends the edit
  settle(1);
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  EXPECT_EQ(jot->data()->content, note);
  EXPECT_TRUE(groceries->isSelected()) << "ending the edit is no tap on the tray";
  const int groceriesId = groceries->data()->id;

  restart();
  tapSlice(3);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Household", "Groceries"}));
  const auto again = trayNamed("Groceries");
  EXPECT_EQ(again->data()->id, groceriesId);
  EXPECT_EQ(again->priceText()->text(), "10.70") << "the stored tally while closed";
  tapTray(*again);
  settle();
  const auto snippets = snippetsOf(*again);
  ASSERT_EQ(snippets.size(), 2U);
  EXPECT_EQ(snippets[0]->data()->name, "Milk");
  EXPECT_DOUBLE_EQ(snippets[0]->data()->price, 7.5);
  EXPECT_EQ(snippets[1]->data()->name, "Bread");
  EXPECT_DOUBLE_EQ(snippets[1]->data()->price, 3.2);
  for (const auto& snippet : snippets) EXPECT_TRUE(snippet->data()->isEnabled) << snippet->data()->name;
  EXPECT_EQ(again->priceText()->text(), "10.70");
  ASSERT_NE(jotOf(*again), nullptr);
  EXPECT_EQ(jotOf(*again)->data()->content, note);
  EXPECT_EQ(again->items().size(), 3U);

  // The export written at the start holds them.
  EXPECT_TRUE(harness->waitUntil([this] { return worker().waitingResults(OsselWorker::EXPORT_FILES) == 0; }));
  const std::string exported = masterExport(".xml");
  for (const std::string& text : {std::string("Groceries"), std::string("Milk"), std::string("Bread"), note}) {
    EXPECT_NE(exported.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ossel::traytest
