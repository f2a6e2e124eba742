// What a snippet shows: its fields, its price, its selection and the Settings rows.
#include <cmath>
#include <limits>

#include "ItemsFixture.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/SettingsManager.h"
#include "platform/display/Quad.h"
#include "platform/ui/TextInput.h"
#include "utils/Utils.h"

namespace ossel::itemstest {
namespace {

using SnippetView = ItemsTest;

// One snippet view is filled again for each price, so the cases also show that setData() replaces
// the text and the faintness left by the case before.
TEST_F(SnippetView, ShowsThePriceByThePriceRule) {
  struct Case {
    double price;
    const char* shown;
    double alpha;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero, a negative price and NaN all count as no price and give a faint "$". NaN needs its own
  // case because a comparison such as price <= 0 is false for it. Whole amounts show no decimals,
  // fractions show two, so 12 gives "12" and 12.5 gives "12.50". The short forms drop the rest:
  // 2300000 shows as "2M". 999.5 stays "999.50" and is not rounded up to a thousand.
  const Case cases[] = {{0, "$", 0.3},         {-1, "$", 0.3},      {nan, "$", 0.3},       {12.5, "12.50", 1},
                        {12, "12", 1},         {1234, "1,234", 1},  {23000, "23K", 1},     {2300000, "2M", 1},
                        {0.5, "0.50", 1},      {999.5, "999.50", 1}};
  auto snippet = showSnippet(newRecord(2), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    auto record = newRecord(2);
    record->name = "Milk";
    record->price = c.price;
    snippet->setData(record);
    EXPECT_EQ(snippet->priceInput()->text(), c.shown);
    // A selected snippet without a price shows "$" faintly.
    EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), c.alpha);
    EXPECT_TRUE(snippet->priceInput()->visible());
  }
}

TEST_F(SnippetView, FieldsHaveTheirDesignSizesAtScaleOne) {
  // The sizes below are literal numbers for a scale of one; at another scale they would all be
  // off, so the test stops here instead of failing line by line.
  ASSERT_DOUBLE_EQ(Config::scaleWidth, 1);
  auto row = newRecord(2);
  row->name = "Bread";
  auto snippet = showSnippet(row, true);
  EXPECT_NEAR(snippet->snippetInput()->boxWidth(), 307.55, 1e-6);
  EXPECT_NEAR(snippet->priceInput()->boxWidth(), 132.55, 1e-6);
  // Both fields are nine tenths as high as the snippet: 0.9 * 62.7 = 56.43.
  EXPECT_NEAR(snippet->snippetInput()->boxHeight(), 56.43, 1e-6);
  EXPECT_NEAR(snippet->priceInput()->boxHeight(), 56.43, 1e-6);
  EXPECT_NEAR(snippet->priceInput()->x(), 318.55, 1e-6);
  EXPECT_NEAR(snippet->hiderTop()->width(), 457.5, 1e-6);
  EXPECT_NEAR(snippet->hiderTop()->height(), 62.7, 1e-6);
  EXPECT_NEAR(snippet->height(), 62.7, 1e-6);
  EXPECT_NEAR(snippet->width(), 457.5, 1e-6);
  // The cover lies over everything else and takes the touches.
  EXPECT_EQ(snippet->children().back(), snippet->hiderTop());
  // The point tested is the middle of the text field, yet the cover answers, because the last
  // child lies on top and is hit first.
  EXPECT_EQ(stage().stage().hitTestStage(StageHarness::centerOf(*snippet->snippetInput())), snippet->hiderTop().get());

  // A Settings row: the text takes the price field's room, and no price shows.
  auto settingsRow = newRecord(2);
  settingsRow->domainId = OsselConfig::SETTINGS_DOMAIN;
  settingsRow->name = "Export";
  // The row is given a real price so that the hidden price field below can come from the Settings
  // domain alone, not from a missing price.
  settingsRow->price = 12;
  snippet->setData(settingsRow);
  // The text field grows by exactly the width of the price field: 307.55 + 132.55 = 440.1.
  EXPECT_NEAR(snippet->snippetInput()->boxWidth(), 440.1, 1e-6);
  EXPECT_FALSE(snippet->priceInput()->visible());
  EXPECT_TRUE(snippet->asSettings());
  // Back to an ordinary snippet.
  snippet->setData(row);
  // The same view serves both kinds of row, so setData() has to undo the Settings layout as well
  // as apply it.
  EXPECT_NEAR(snippet->snippetInput()->boxWidth(), 307.55, 1e-6);
  EXPECT_TRUE(snippet->priceInput()->visible());
}

// The record's isEnabled decides the selection. The text's alpha follows the selection alone,
// while the price is at full strength only when the snippet is selected and has a price.
TEST_F(SnippetView, SelectionLooks) {
  struct Case {
    const char* name;
    bool selected;
    double price;
    double textAlpha;
    double priceAlpha;
  };
  const Case cases[] = {{"unselected with price", false, 4, 0.3, 0.3},
                        {"unselected without price", false, 0, 0.3, 0.3},
                        {"selected with price", true, 4, 1, 1},
                        {"selected without price", true, 0, 1, 0.3}};
  auto snippet = showSnippet(newRecord(2), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = newRecord(2);
    record->name = "Eggs";
    record->price = c.price;
    record->isEnabled = c.selected;
    snippet->setData(record);
    EXPECT_EQ(snippet->isSelected(), c.selected);
    EXPECT_DOUBLE_EQ(snippet->snippetInput()->alpha(), c.textAlpha);
    EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), c.priceAlpha);
  }
  // forceUpdateStateChange leaves the price alone when there is none.
  snippet->priceInput()->setAlpha(0.7);
  // The last case left a selected snippet without a price. The 0.7 set before this call matches
  // neither 0.3 nor 1, so finding it again proves that the price was not touched, while the text
  // does drop from 1 to 0.3.
  snippet->forceUpdateStateChange(false);
  EXPECT_FALSE(snippet->isSelected());
  EXPECT_DOUBLE_EQ(snippet->snippetInput()->alpha(), 0.3);
  EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), 0.7);
}

TEST_F(SnippetView, ToggleRowsNameTheirStateAndKeepTheStoredName) {
  const auto help = storeTray("Help", OsselConfig::SETTINGS_DOMAIN);
  // A row is tied to the Help tray by its parentId and lies in the Settings domain; the cases vary
  // just its name and its state.
  auto makeRow = [&](const std::string& name, bool enabled) {
    auto row = newRecord(2);
    row->domainId = OsselConfig::SETTINGS_DOMAIN;
    row->parentId = help->id;
    row->name = name;
    row->isEnabled = enabled;
    return row;
  };
  struct Case {
    const char* name;
    bool enabled;
    const char* shown;
    double alpha;
  };
  // "Enabled" changes its word with its state, whereas "Tutorial" keeps its word and shows the
  // state by alpha alone.
  const Case cases[] = {{"Enabled", false, "Disabled", 0.3},
                        {"Enabled", true, "Enabled", 1},
                        {"Tutorial", false, "Tutorial", 0.3},
                        {"Tutorial", true, "Tutorial", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.enabled ? " on" : " off"));
    const auto row = makeRow(c.name, c.enabled);
    // The cases make sense only for rows that count as toggles under this tray, so a row that does
    // not stops the test before its looks are compared.
    ASSERT_TRUE(Utils::checkIsToggleSnippet(*help, *row));
    auto snippet = showSnippet(row, true, 0, true);
    EXPECT_EQ(snippet->snippetInput()->text(), c.shown);
    EXPECT_DOUBLE_EQ(snippet->snippetInput()->alpha(), c.alpha);
    // The word shown may be "Disabled", but the record must still be called "Enabled"; writing the
    // shown word back would change the stored name.
    EXPECT_EQ(snippet->data()->name, c.name);
    EXPECT_FALSE(snippet->priceInput()->visible());
    EXPECT_TRUE(snippet->isSaved());
    // The view leaves its parent before it goes back to the pool, because the pool may hand the
    // same object out again for the next case.
    snippet->removeFromParent();
    OsselPoolManager::getInstance().returnSnippet(snippet);
  }
  // Any other Settings row keeps its look.
  auto other = showSnippet(makeRow("Restore to Factory", false), true);
  // This row is disabled too, yet it stands at full alpha: among Settings rows the state dims the
  // toggles, not the ordinary entries.
  EXPECT_EQ(other->snippetInput()->text(), "Restore to Factory");
  EXPECT_DOUBLE_EQ(other->snippetInput()->alpha(), 1);
}

TEST_F(SnippetView, AutoFocusWaitsForTheStageOnceAndNeverOpensASettingsRow) {
  auto snippet = OsselPoolManager::getInstance().getSnippet();
  snippet->setData(newRecord(2));
  hear(*snippet);
  // The snippet is not on the stage yet, so both requests are held back; the focus arrives when it
  // is added to the holder.
  snippet->autoFocus();
  snippet->autoFocus();
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  holder->addChild(snippet);
  EXPECT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
  EXPECT_EQ(snippet->snippetInput()->selectionEndIndex() - snippet->snippetInput()->selectionBeginIndex(), 7)
      << "the placeholder is selected so that the first key replaces it";
  // Leaving the field with nothing typed asks for the empty snippet to be deleted. Comparing the
  // whole event list also shows that the doubled autoFocus() did not lead to a second request.
  FocusManager::clearFocus();
  settle();
  EXPECT_EQ(events, std::vector<std::string>{ComponentEvents::COMPONENT_DELETE});

  auto row = newRecord(2);
  row->domainId = OsselConfig::SETTINGS_DOMAIN;
  row->name = "About";
  auto settingsRow = showSnippet(row, true);
  // This row is already on the stage and the focus was cleared above, so a missing editor here
  // means that the request was refused and not merely postponed.
  settingsRow->autoFocus();
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
}

TEST_F(SnippetView, TheTallyTutorialAsksWithThePictureOfTheTutorialTable) {
  OsselConfig::hasTutorial = true;
  // With tutorials switched on, a stored 0 marks this one as not seen yet, which lets savedData()
  // ask for it.
  SettingsManager::getInstance().saveProperty("tallyTutorial", 0);
  auto snippet = showSnippet(newRecord(2), true);
  std::vector<TutorialRequest> asked;
  // The listener has to be in place before savedData() runs. The pointer form of any_cast gives
  // null for data of another type, so other signals are passed over without an exception.
  const auto listening = model()->signal().add([&](const std::string& action, const std::string&, const std::any& data) {
    if (const auto* request = std::any_cast<TutorialRequest>(&data); request && action == ModelEvents::GLOBAL_SHOW_TUTORIAL) {
      asked.push_back(*request);
    }
  });
  snippet->savedData();
  // The listener holds a reference to the local list, so it is removed before that list goes out
  // of scope.
  model()->signal().remove(listening);
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].id, OsselConfig::TUTORIAL_ID_TALLY);
  EXPECT_EQ(asked[0].texturename, "Help/tally");
}

TEST_F(SnippetView, ResetForTheNextUseKeepsTheTextsButClearsTheFlags) {
  auto snippet = showSnippet(storedSnippet("Milk", 2.5), true);
  // Both flags are set by hand so that the checks for cleared flags below have something to clear.
  snippet->setToggle(true);
  snippet->setAsSettings(true);
  snippet->removeFromParent();
  auto& pools = OsselPoolManager::getInstance();
  pools.returnSnippet(snippet);
  // The pool must hand back the very same object; with another one the checks below would say
  // nothing about the reset.
  ASSERT_EQ(pools.getSnippet(), snippet);
  EXPECT_FALSE(snippet->isSaved() || snippet->isSelected() || snippet->isToggle() || snippet->asSettings());
  EXPECT_EQ(snippet->id(), Component::DEFAULT_ID);
  EXPECT_EQ(snippet->data(), nullptr);
  // The record is gone but its text is still in the field, so a view fresh from the pool shows old
  // words until setData() is called.
  EXPECT_EQ(snippet->snippetInput()->text(), "Milk");
  EXPECT_TRUE(snippet->priceInput()->visible());
  // The reset leaves the price at 0.2, which is neither of the alphas that setData() gives it, 0.3
  // and 1.
  EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), 0.2);
  EXPECT_TRUE(snippet->hiderTop()->visible());
}

}  // namespace
}  // namespace ossel::itemstest
