// A snippet as the user works it: taps, double taps, long presses and swipes, the
// text, price and quantity editors, and the saves through the worker.
#include <algorithm>

#include "ItemsFixture.h"
#include "classes/CustomTextFieldTextEditor.h"
#include "featuremodule/TutorialModule.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SnippetComponentOsselController.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "utils/MyResource.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"

namespace ossel::itemstest {
namespace {

// Shared helpers for gestures on one snippet. They turn a snippet's fields into stage points, so
// the tests go through real touch input instead of calling the controller, and they read back the
// `events` list that the tests compare or count.
class SnippetGestures : public ItemsTest {
 protected:
  // Stores the row first and then shows it, so the snippet starts with an id and as already saved.
  // It is enabled unless told otherwise, which means the first tap on it deselects.
  std::shared_ptr<SnippetComponentOssel> stored(const std::string& name, double price, bool enabled = true) {
    return showSnippet(storedSnippet(name, price, enabled), true);
  }
  // A point near the left edge of the text, not its middle. A double tap here puts the caret
  // before the first character: typing "s" into "Flour" this way gives "sFlour".
  Point onText(const SnippetComponentOssel& snippet) { return insideLeft(*snippet.snippetInput()); }
  Point onPrice(const SnippetComponentOssel& snippet) { return StageHarness::centerOf(*snippet.priceInput()); }
  SnippetComponentOsselController& controllerOf(const SnippetComponentOssel& snippet) {
    return *snippet.snippetController();
  }
  // Counts exact matches since `events` was last cleared and says nothing about order. Tests that
  // depend on the order compare the whole vector instead.
  std::size_t countOf(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
  // The default of 1.1 seconds is long enough to open the quantity entry, while 0.5 seconds counts
  // as a tap. The closing settle lets the effects of the release arrive before the caller checks
  // anything.
  void longPressAt(const Point& point, double seconds = 1.1) {
    stage().longPress(point.x, point.y, seconds);
    settle();
  }
  // The stage point in the middle of the character at `index` of a one-line field.
  static Point onCharacter(const TextInput& field, int index) {
    // The position is measured, not asked of the field. A scratch editor with the same format
    // gives the width of the text before the character and of the text including it, and the
    // middle of the two is the target. For index 2 of "Milk" these are the widths of "Mi" and
    // "Mil", so the point falls on the "l". The index counts bytes, so the text should hold
    // single-byte characters.
    const TextEditor& editor = *field.textEditor();
    TextEditor probe(2000, 200);
    TextFormat format = editor.textFormat();
    // The margin is taken out of the measurement because the real editor's margin is added once,
    // in the origin below. The widths are then added to a stage coordinate, which presumes that
    // the field is not scaled.
    format.leftMargin = 0;
    format.horizontalAlign = TextAlign::Left;
    probe.setTextFormat(format);
    const std::string text = editor.text();
    probe.setText(text.substr(0, static_cast<std::size_t>(index)));
    const double left = probe.textWidth();
    probe.setText(text.substr(0, static_cast<std::size_t>(index) + 1));
    const double right = probe.textWidth();
    const Point origin = editor.localToGlobal({editor.textFormat().leftMargin, editor.height() / 2});
    return {origin.x + (left + right) / 2, origin.y};
  }
};

TEST_F(SnippetGestures, ATapTogglesTheSelectionAndSavesIt) {
  auto snippet = stored("Milk", 2.5);
  const int id = snippet->id();
  tapAt(onText(*snippet));
  EXPECT_FALSE(snippet->isSelected());
  EXPECT_DOUBLE_EQ(snippet->snippetInput()->alpha(), 0.3);
  EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), 0.3);
  EXPECT_FALSE(storedItem(id)->isEnabled);
  EXPECT_EQ(events, std::vector<std::string>{ComponentEvents::COMPONENT_SNIP_SELECTION});

  harness().advanceSeconds(1);  // not a double tap
  // Tapping the price field toggles the whole snippet just as tapping the text does. The price
  // text must come through both saves unchanged.
  tapAt(onPrice(*snippet));
  EXPECT_TRUE(snippet->isSelected());
  EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), 1);
  EXPECT_TRUE(storedItem(id)->isEnabled);
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_SNIP_SELECTION), 2U);
  EXPECT_EQ(snippet->priceInput()->text(), "2.50");
}

TEST_F(SnippetGestures, ADragThatScrollsIsNoTap) {
  auto snippet = stored("Milk", 2.5);
  const Point from = onText(*snippet);
  // A purely vertical move of 120, so it can count neither as a tap nor as a swipe to the left.
  // Both the selection and the event list must stay untouched.
  stage().drag(from, {from.x, from.y + 120}, 6);
  settle();
  EXPECT_TRUE(snippet->isSelected());
  EXPECT_TRUE(events.empty());
}

TEST_F(SnippetGestures, ADoubleTapEditsTheTextAtTheTouchedCharacterAndReturnSavesIt) {
  auto snippet = stored("Milk", 2.5, false);
  const int id = snippet->id();
  doubleTapAt(onCharacter(*snippet->snippetInput(), 2));
  // The first tap selected and saved it; the second opened the editor at the "l".
  ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
  EXPECT_TRUE(snippet->data()->isEnabled);
  // Counted from zero, "l" is character 2 of "Milk", so the typed "X" lands between "i" and "l".
  EXPECT_EQ(controllerOf(*snippet).estimateStart(), 2);
  EXPECT_FALSE(snippet->hiderTop()->visible());
  EXPECT_TRUE(OsselConfig::hasCurrentObjectInFocus);
  type("X");
  EXPECT_EQ(snippet->snippetInput()->text(), "MiXlk");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  EXPECT_TRUE(snippet->hiderTop()->visible());
  const auto row = storedItem(id);
  // One edit writes both the name and the content of the row, and it must keep the selection that
  // the first tap saved.
  EXPECT_EQ(row->name, "MiXlk");
  EXPECT_EQ(row->content, "MiXlk");
  EXPECT_EQ(row->region, tray->id);
  EXPECT_TRUE(row->isEnabled);
  EXPECT_EQ(snippet->labelString(), "MiXlk");

  // Leaving the editor without a change still saves, and the snippet stays.
  events.clear();
  // Without this pause the next tap could be joined with the earlier ones, and the double tap
  // would not start afresh.
  harness().advanceSeconds(1);
  doubleTapAt(onText(*snippet));
  ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
  tapOutside();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(storedItem(id)->name, "MiXlk");
  EXPECT_EQ(snippet->parent(), holder.get());
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_DELETE), 0U);
}

TEST_F(SnippetGestures, ADoubleTapBetweenTheFieldsEditsNothingButSelects) {
  auto snippet = stored("Milk", 2.5, false);
  const Rectangle text = snippet->snippetInput()->getBounds(nullptr);
  // Four units to the right of the text field. The assertion below makes sure the point has not
  // slipped into the price field, where a double tap would open an editor.
  const Point between{text.x + text.width + 4, text.y + text.height / 2};
  ASSERT_FALSE(snippet->priceInput()->getBounds(nullptr).contains(between));
  doubleTapAt(between);
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  // The snippet started disabled, so ending enabled shows that exactly one of the two taps toggled
  // it. Two toggles would have cancelled each other out.
  EXPECT_TRUE(snippet->data()->isEnabled);
  EXPECT_TRUE(snippet->isSelected());
}

TEST_F(SnippetGestures, ThePriceEditorShowsThePlainAmountAndSavesWhatIsTyped) {
  auto snippet = stored("Bread", 3);
  const int id = snippet->id();
  doubleTapAt(onPrice(*snippet));
  ASSERT_EQ(FocusManager::focusedEditor(), snippet->priceTextRenderer());
  // While edited, the amount loses its two decimals, and all of it is selected (0 to 1 for "3"),
  // so whatever is typed replaces it instead of being added to it.
  EXPECT_EQ(snippet->priceInput()->text(), "3");
  EXPECT_EQ(snippet->priceInput()->selectionBeginIndex(), 0);
  EXPECT_EQ(snippet->priceInput()->selectionEndIndex(), 1);
  type("3.2$K");  // the editor takes only digits and a point
  EXPECT_EQ(snippet->priceInput()->text(), "3.2");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  EXPECT_DOUBLE_EQ(storedItem(id)->price, 3.2);
  EXPECT_EQ(snippet->priceInput()->text(), "3.20");
  EXPECT_DOUBLE_EQ(snippet->priceInput()->alpha(), 1);
  // The double tap's first tap saved a deselection; the price save selects it again.
  EXPECT_EQ(events, (std::vector<std::string>{ComponentEvents::COMPONENT_SNIP_SELECTION,
                                              ComponentEvents::COMPONENT_SAVED_PRICE,
                                              ComponentEvents::COMPONENT_SNIP_SELECTION}));
  EXPECT_TRUE(snippet->isSelected());
  EXPECT_TRUE(storedItem(id)->isEnabled);
  EXPECT_EQ(snippet->priceInput()->restrict(), std::optional<std::string>(SnippetComponentOssel::PRICE_CHARACTERS));

  // The first tap after a price edit keeps the selection; the next one toggles.
  harness().advanceSeconds(1);
  tapAt(onText(*snippet));
  EXPECT_TRUE(snippet->isSelected());
  harness().advanceSeconds(1);
  tapAt(onText(*snippet));
  EXPECT_FALSE(snippet->isSelected());
}

TEST_F(SnippetGestures, LeavingThePriceEditorOfAnAbbreviatedAmountUntouchedKeepsThePrice) {
  // Both amounts are shown in a form that differs from the stored value. Saving from the shown
  // text would turn 1234.5 into 1235 and could not read "12K" as 12000, so the editor has to work
  // from the plain amount.
  for (const auto& [price, shown, plain] : {std::tuple{1234.5, "1,235", "1234.5"}, std::tuple{12000.0, "12K", "12000"}}) {
    SCOPED_TRACE(shown);
    auto snippet = stored("Rent", price);
    EXPECT_EQ(snippet->priceInput()->text(), shown);
    doubleTapAt(onPrice(*snippet));
    ASSERT_EQ(FocusManager::focusedEditor(), snippet->priceTextRenderer());
    EXPECT_EQ(snippet->priceInput()->text(), plain);
    tapOutside();
    ASSERT_TRUE(waitForGate());
    EXPECT_DOUBLE_EQ(snippet->data()->price, price);
    EXPECT_DOUBLE_EQ(storedItem(snippet->id())->price, price);
    EXPECT_EQ(snippet->priceInput()->text(), shown);
    harness().advanceSeconds(1);
  }
}

// A price of 0 or an emptied field clears the price and sends nothing; what is no
// number (a lone point) leaves the price as it was and says so.
TEST_F(SnippetGestures, PriceEntriesOfNoAmountClearThePriceAndNoNumberKeepsIt) {
  struct Case {
    const char* typed;
    double price;  // in memory after the edit
    const char* shown;
    // The price in the row after the edit. It differs from the price in memory for "0" and for the
    // empty entry: memory drops to 0 while the row keeps 4, because nothing was sent.
    double stored;
    bool told;
  };
  const Case cases[] = {
      {"12.", 12, "12", 12, false}, {"0", 0, "$", 4, false}, {".", 4, "4", 4, true}, {"", 0, "$", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    messagePictures.clear();
    auto snippet = stored("Tea", 4);
    doubleTapAt(onPrice(*snippet));
    ASSERT_EQ(FocusManager::focusedEditor(), snippet->priceTextRenderer());
    // Opening the price editor selects the whole amount, so one backspace empties it. That makes
    // the last case, which types nothing, a truly empty field.
    stage().pressKey(StageHarness::KEY_BACKSPACE);
    type(c.typed);
    tapOutside();
    ASSERT_TRUE(waitForGate());
    EXPECT_DOUBLE_EQ(snippet->data()->price, c.price);
    EXPECT_EQ(snippet->priceInput()->text(), c.shown);
    EXPECT_DOUBLE_EQ(storedItem(snippet->id())->price, c.stored);
    EXPECT_EQ(messagePictures, c.told ? std::vector<std::string>{SnippetComponentOsselController::NOT_A_NUMBER_TEXTURE}
                                      : std::vector<std::string>{});
    if (c.told) closeMessage();
    harness().advanceSeconds(1);
  }
}

TEST_F(SnippetGestures, ALongPressAsksHowManyAndMultipliesThePrice) {
  auto snippet = stored("Milk", 2.5);
  const int id = snippet->id();
  longPressAt(onText(*snippet));
  // The name field doubles as the quantity field in this mode. The prompt takes the place of the
  // name, and the controller's multiply mode decides how the entry is read when the edit ends.
  ASSERT_TRUE(controllerOf(*snippet).multiplyMode());
  ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
  EXPECT_EQ(snippet->snippetInput()->text(), "How many?");
  // "How many?" has nine characters, so this says the whole prompt is selected and the first digit
  // typed replaces it.
  EXPECT_EQ(snippet->snippetInput()->selectionEndIndex() - snippet->snippetInput()->selectionBeginIndex(), 9);
  EXPECT_EQ(snippet->snippetInput()->softKeyboardType(), "number");
  EXPECT_TRUE(snippet->isSelected()) << "lifting the finger is no tap";
  type("3");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(snippet->snippetInput()->text(), "Milk");
  // The stored price itself is multiplied, 3 times 2.5 giving 7.5, and no quantity is kept apart
  // from it. A second long press would therefore start from 7.5.
  EXPECT_DOUBLE_EQ(storedItem(id)->price, 7.5);
  EXPECT_EQ(snippet->priceInput()->text(), "7.50");
  EXPECT_EQ(storedItem(id)->name, "Milk");
  EXPECT_EQ(events, (std::vector<std::string>{ComponentEvents::COMPONENT_SAVED_PRICE,
                                              ComponentEvents::COMPONENT_SNIP_SELECTION}));
  // The field has to return to its normal keyboard and lose its restriction, or the next edit of
  // the name would still be limited to what a quantity allows.
  EXPECT_EQ(snippet->snippetInput()->softKeyboardType(), "default");
  EXPECT_FALSE(snippet->snippetInput()->restrict().has_value());

  // A quantity of 0 clears the price.
  longPressAt(onText(*snippet));
  type("0");
  tapOutside();
  ASSERT_TRUE(waitForGate());
  // Here the zero reaches the row, unlike a "0" typed in the price editor, which clears the price
  // only in memory. The "$" is what the price field shows when there is no amount.
  EXPECT_DOUBLE_EQ(storedItem(id)->price, 0);
  EXPECT_EQ(snippet->priceInput()->text(), "$");
}

TEST_F(SnippetGestures, AQuantityThatIsNoNumberLeavesThePrice) {
  auto snippet = stored("Milk", 2.5);
  const int id = snippet->id();
  // Four entries on the same snippet. The empty string stands for leaving the prompt untouched,
  // and "\b" is only a marker that the loop turns into a backspace key. Since the snippet is
  // reused, the price of 2.5 must survive all four in a row.
  for (const std::string& typed : {std::string(), std::string("\b"), std::string("1.2.3"), std::string(".")}) {
    SCOPED_TRACE(typed);
    messagePictures.clear();
    longPressAt(onText(*snippet));
    ASSERT_TRUE(controllerOf(*snippet).multiplyMode());
    if (typed == "\b") {
      stage().pressKey(StageHarness::KEY_BACKSPACE);  // the prompt emptied
    } else if (!typed.empty()) {
      type(typed);
    }
    tapOutside();
    ASSERT_TRUE(waitForGate());
    EXPECT_FALSE(controllerOf(*snippet).multiplyMode());
    EXPECT_EQ(snippet->snippetInput()->text(), "Milk");
    EXPECT_DOUBLE_EQ(snippet->data()->price, 2.5);
    EXPECT_DOUBLE_EQ(storedItem(id)->price, 2.5);
    // Something typed that is no number is told; an entry left empty or as its prompt is not.
    const bool typedSomething = typed == "1.2.3" || typed == ".";
    EXPECT_EQ(messagePictures, typedSomething
                                   ? std::vector<std::string>{SnippetComponentOsselController::NOT_A_NUMBER_TEXTURE}
                                   : std::vector<std::string>{});
    if (typedSomething) closeMessage();
    harness().advanceSeconds(1);
  }
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_SAVED_PRICE), 0U);
}

TEST_F(SnippetGestures, NoQuantityEntryWithoutAPriceOnADisabledSnippetOrForAShortPress) {
  auto unpriced = stored("Salt", 0);
  longPressAt(onText(*unpriced));
  EXPECT_FALSE(controllerOf(*unpriced).multiplyMode());
  // With no price there is nothing to multiply, so the long press falls back to a tap and
  // deselects the snippet.
  EXPECT_FALSE(unpriced->isSelected()) << "the release was a tap";

  auto disabled = showSnippet(storedSnippet("Jam", 4, false), true, 100);
  longPressAt(onText(*disabled));
  EXPECT_FALSE(controllerOf(*disabled).multiplyMode());

  auto shortPress = showSnippet(storedSnippet("Oil", 4), true, 200);
  // Half a second on a snippet that is enabled and has a price, so only the length of the press
  // can keep the quantity entry closed. It ends as an ordinary tap.
  longPressAt(onText(*shortPress), 0.5);
  EXPECT_FALSE(controllerOf(*shortPress).multiplyMode());
  EXPECT_FALSE(shortPress->isSelected());
}

TEST_F(SnippetGestures, TypingStopsPastNineTenthsOfTheFieldUntilTheEditEnds) {
  auto snippet = stored("A", 1);
  doubleTapAt(onText(*snippet));
  ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
  auto& editor = *snippet->snipTextRenderer();
  // Far more letters than fit. Typing has to stop by itself once the text is wider than nine
  // tenths of the box.
  for (int i = 0; i < 40; ++i) type("W");
  const std::string full = snippet->snippetInput()->text();
  EXPECT_LT(full.size(), 30U);
  EXPECT_GT(editor.textWidth(), 0.9 * snippet->snippetInput()->boxWidth());
  // The limit is one less than the characters already there. If typing stopped at n characters,
  // the limit is n - 1: two backspaces leave n - 2, and of the "ii" typed next only one letter is
  // accepted, although both are narrow enough to fit.
  const int limit = editor.maxChars();
  EXPECT_EQ(limit, static_cast<int>(full.size()) - 1);
  // Deleting makes room only up to the limit set then.
  stage().pressKey(StageHarness::KEY_BACKSPACE);
  stage().pressKey(StageHarness::KEY_BACKSPACE);
  type("ii");
  EXPECT_EQ(editor.characterCount(), limit);
  tapOutside();
  ASSERT_TRUE(waitForGate());
  // The limit belongs to the edit, not to the field, and must be back at 0 afterwards, or a later
  // and narrower text would be cut short for no reason.
  EXPECT_EQ(editor.maxChars(), 0);
}

TEST_F(SnippetGestures, ANewSnippetIsStoredOnceTypedAndRemovedWhenLeftEmpty) {
  auto snippet = showSnippet(newRecord(2), false);
  // A snippet shown for a new record opens its text editor without any tap, and it has no row
  // until that first edit is saved.
  ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
  type("Butter");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  ASSERT_TRUE(snippet->isSaved());
  const auto row = storedItem(snippet->id());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "Butter");
  EXPECT_EQ(row->parentId, tray->id);
  EXPECT_EQ(row->region, tray->id);
  EXPECT_EQ(row->typeId, 2);
  // The first save announces the new row before the selection. Later saves of the text or the
  // selection do not send COMPONENT_SAVED again.
  EXPECT_EQ(events, (std::vector<std::string>{ComponentEvents::COMPONENT_SAVED,
                                              ComponentEvents::COMPONENT_SNIP_SELECTION}));

  // Left as "Type..." or emptied: the snippet goes and nothing is stored.
  for (const bool empty : {false, true}) {
    events.clear();
    auto fresh = showSnippet(newRecord(2), false, 100);
    ASSERT_EQ(FocusManager::focusedEditor(), fresh->snipTextRenderer());
    if (empty) stage().pressKey(StageHarness::KEY_BACKSPACE);
    tapOutside();
    // The snippet goes at once, with no answer to wait for, since it has no row to delete. The
    // focus flag must be released too, because the other snippets ignore touches while it is set.
    EXPECT_EQ(events, std::vector<std::string>{ComponentEvents::COMPONENT_DELETE});
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  }
  EXPECT_EQ(storedItems().size(), 1U);
}

TEST_F(SnippetGestures, TheFirstSaveAsksForTheTallyTutorialWhileItIsUnseen) {
  OsselConfig::hasTutorial = true;
  // Marks the delete tutorial as already seen, so the one request counted below can only be for
  // the other tutorial.
  SettingsManager::getInstance().saveProperty("deleteHelp", 1);
  auto snippet = showSnippet(newRecord(2), false);
  type("Rice");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(std::count(actions.begin(), actions.end(), ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
  // Later saves do not ask again.
  OsselConfig::hasTriggeredTutorial = false;
  harness().advanceSeconds(1);
  tapAt(onText(*snippet));
  EXPECT_EQ(std::count(actions.begin(), actions.end(), ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
}

TEST_F(SnippetGestures, APriceTypedBeforeTheFirstSaveIsAnsweredMakesNoSecondRow) {
  auto snippet = showSnippet(newRecord(2), false);
  // These steps go straight to the stage with no settle between them, so the price is entered
  // while the snippet still has no id from its first save.
  stage().typeText("Cheese");
  // The text field's edit ends on the price field, before the worker has answered.
  stage().tap(StageHarness::centerOf(*snippet->priceInput()));
  snippet->priceInput()->setFocus();
  stage().typeText("6");
  snippet->priceInput()->clearFocus();
  ASSERT_TRUE(waitForGate());
  settle();
  const auto items = storedItems();
  // If the price save had gone out as that of a new record, there would be two rows. The name and
  // the price must end up in one row, and the snippet must carry that row's id.
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items[0].name, "Cheese");
  EXPECT_DOUBLE_EQ(items[0].price, 6);
  EXPECT_EQ(snippet->id(), items[0].id);
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_SAVED), 1U);
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_SAVED_PRICE), 1U);
}

TEST_F(SnippetGestures, ASwipeToTheLeftDeletesAndAFailedDeleteKeepsTheSnippet) {
  auto kept = stored("Flour", 1);
  const double width = kept->width();
  // Exactly a fifth of the width is not enough; the distance has to be greater. Doing it twice
  // shows that two short swipes do not add up, and the long drag to the right shows that distance
  // alone does not delete.
  swipeLeft(*kept, 0.2 * width);  // not more than a fifth of the width
  swipeLeft(*kept, 0.2 * width);
  EXPECT_EQ(kept->parent(), holder.get());
  const Point from = onText(*kept);
  stage().drag(from, {from.x + 0.6 * width, from.y}, 6);
  settle();
  EXPECT_EQ(kept->parent(), holder.get());
  EXPECT_TRUE(storedItem(kept->id()));

  // The worker fails the delete: the snippet comes back and the user is told.
  faults->failDeletes = true;
  swipeLeft(*kept, 0.3 * width);
  EXPECT_EQ(kept->parent(), holder.get());
  // The view has slid and faded by the time the worker refuses, so position, opacity and the
  // transition flag all have to be put back. With the flag left set, the later successful swipe
  // could not be relied on to start.
  EXPECT_DOUBLE_EQ(kept->x(), 0);
  EXPECT_DOUBLE_EQ(kept->alpha(), 1);
  EXPECT_FALSE(controllerOf(*kept).inTransition());
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_delete_failed"});
  EXPECT_TRUE(storedItem(kept->id()));
  harness().advanceSeconds(1);
  EXPECT_FALSE(harness().screenshot("items_message_delete_failed").empty());
  closeMessage();

  faults->failDeletes = false;
  swipeLeft(*kept, 0.3 * width);
  EXPECT_EQ(kept->parent(), nullptr);
  // One event after two attempts: the failed delete announced nothing, so listeners hear of a
  // delete only when the row is really gone.
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_DELETE), 1U);
  EXPECT_TRUE(storedItems().empty());
}

TEST_F(SnippetGestures, NoDeleteIsSentWhileTheWorkerIsNotRunning) {
  auto snippet = stored("Flour", 1);
  worker()->stop();
  // Stopping takes a moment, so the swipe has to wait until the worker has really ended. Otherwise
  // the delete could still be accepted.
  ASSERT_TRUE(harness().waitUntil([&] { return !worker()->isRunning(); }, 5));
  swipeLeft(*snippet, 0.3 * snippet->width());
  EXPECT_EQ(snippet->parent(), holder.get());
  EXPECT_DOUBLE_EQ(snippet->alpha(), 1);
  // Nothing may be left waiting for an answer that cannot come; the failure is reported straight
  // away instead.
  EXPECT_EQ(worker()->waitingResults(OsselWorker::DATA_QUERY), 0U);
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_delete_failed"});
  closeMessage();
  // A tap cannot be saved either, and says so.
  harness().advanceSeconds(1);
  tapAt(onText(*snippet));
  EXPECT_EQ(messagePictures.back(), "Messages/message_save_failed");
}

TEST_F(SnippetGestures, TheDeleteTutorialComesFirstAndTheSnippetKeepsAnswering) {
  OsselConfig::hasTutorial = true;
  // The tutorial module shows only tutorials whose picture it has.
  if (!MyResource::assetStore()->getTexture("Help/delete")) {
    MyResource::assetStore()->addTexture("Help/delete", Texture::fromColor(600, 300, 0xFFFFFFFF));
  }
  auto snippet = stored("Flour", 1);
  // The same distance deletes a snippet elsewhere. Here the first swipe is spent on the tutorial,
  // and the snippet returns to its place.
  swipeLeft(*snippet, 0.3 * snippet->width());
  EXPECT_NE(std::find(actions.begin(), actions.end(), ModelEvents::GLOBAL_SHOW_TUTORIAL), actions.end());
  EXPECT_EQ(snippet->parent(), holder.get());
  EXPECT_DOUBLE_EQ(snippet->x(), 0);
  ASSERT_TRUE(OsselConfig::hasTriggeredTutorial);
  // The tutorial is tapped away once its picture has opened; then the snippet
  // answers taps and swipes again.
  ASSERT_TRUE(harness().waitUntil([this] { return app().tutorialModule()->canClick(); }, 5));
  stage().tap(540, 960);
  ASSERT_TRUE(harness().waitUntil([] { return !OsselConfig::hasTriggeredTutorial; }, 5));
  // Closing the tutorial records it as seen, which is why the same swipe further down deletes the
  // snippet instead of asking again.
  EXPECT_EQ(SettingsManager::getInstance().getProperty("deleteHelp", 0), 1);
  harness().advanceSeconds(1);
  tapAt(onText(*snippet));
  EXPECT_FALSE(snippet->isSelected());
  swipeLeft(*snippet, 0.3 * snippet->width());
  EXPECT_EQ(snippet->parent(), nullptr);
}

TEST_F(SnippetGestures, WhileAnotherFieldIsEditedTheSnippetIgnoresTouches) {
  auto snippet = stored("Flour", 1);
  // Set by hand to stand for an edit going on in some other field. It is shared by the whole
  // program, so it is put back at the end of the test.
  OsselConfig::hasCurrentObjectInFocus = true;
  tapAt(onText(*snippet));
  longPressAt(onText(*snippet));
  swipeLeft(*snippet, 0.3 * snippet->width());
  EXPECT_TRUE(snippet->isSelected());
  EXPECT_FALSE(controllerOf(*snippet).multiplyMode());
  EXPECT_EQ(snippet->parent(), holder.get());
  EXPECT_TRUE(events.empty());
  OsselConfig::hasCurrentObjectInFocus = false;
}

TEST_F(SnippetGestures, AFailedSaveIsToldAndReleasesTheOtherItems) {
  auto snippet = stored("Flour", 1);
  faults->failSaves = true;
  // Saves already fail at this point, so the selection save of the first tap fails as well as the
  // text save. That is why only the last message is compared and not the whole list.
  doubleTapAt(onText(*snippet));
  type("s");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(messagePictures.back(), "Messages/message_save_failed");
  EXPECT_EQ(storedItem(snippet->id())->name, "Flour");
  EXPECT_EQ(snippet->data()->name, "sFlour") << "the edit is kept for the next save";
}

TEST_F(SnippetGestures, AnswersReachOnlyTheUseOfTheViewThatAskedForThem) {
  auto snippet = stored("Milk", 2);
  const int milkId = snippet->id();
  // Both records are stored before the swipe, so the single waiting result counted below can only
  // be the delete.
  const auto eggs = storedSnippet("Eggs", 3);
  const auto honey = storedSnippet("Honey", 5);
  auto& pools = OsselPoolManager::getInstance();
  // A delete is on its way when the tray gives its snippets back and the pool hands
  // the same view out for another record.
  const Point from = onText(*snippet);
  stage().drag(from, {from.x - 0.3 * snippet->width(), from.y}, 6);
  stage().advanceSeconds(0.4);  // the slide ends and the delete goes out, unanswered
  ASSERT_EQ(worker()->waitingResults(OsselWorker::DATA_QUERY), 1U);
  snippet->removeFromParent();
  pools.returnSnippet(snippet);
  events.clear();
  auto reused = showSnippet(eggs, true);
  // The test depends on the pool returning the very same object. With a different view, an old
  // answer could not reach the new record and the checks below would prove nothing.
  ASSERT_EQ(reused, snippet);
  settle();
  EXPECT_EQ(reused->parent(), holder.get()) << "the answer to the old delete removes nothing";
  EXPECT_TRUE(events.empty());
  // The answer is ignored by the view, but the delete still takes effect in the store: the row for
  // "Milk" is gone.
  EXPECT_EQ(storedItem(milkId), nullptr);
  EXPECT_EQ(reused->snippetInput()->text(), "Eggs");

  // A tap's save is on its way when the view is handed out again: its answer does not
  // paint the old record over the new one.
  stage().tap(onText(*reused));
  ASSERT_EQ(worker()->waitingResults(OsselWorker::DATA_QUERY), 1U);
  reused->removeFromParent();
  pools.returnSnippet(reused);
  auto again = showSnippet(honey, true);
  ASSERT_EQ(again, snippet);
  settle();
  EXPECT_EQ(again->snippetInput()->text(), "Honey");
  // The tap saved "Eggs" as disabled, while "Honey" was stored enabled. If the late answer were
  // applied to this view, it would show the wrong text and be deselected.
  EXPECT_TRUE(again->isSelected());
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(storedItem(eggs->id)->isEnabled) << "the save itself went through";
}

TEST_F(SnippetGestures, AFieldLowOnTheStageLiftsTheSceneWhileItIsEdited) {
  // The limit is six tenths of the stage height, rounded down. On a stage 1920 high that is 1152:
  // a field ending at 1152 stays where it is, and one ending at 1153 lifts the scene.
  const double threshold = std::floor(0.6 * stage().stageHeight());
  for (const auto& [bottom, lifts] : {std::pair{threshold, false}, std::pair{threshold + 1, true}}) {
    SCOPED_TRACE(bottom);
    actions.clear();
    auto snippet = stored("Pepper", 1);
    // Works back from the wanted bottom edge. Taking away the height of the field and the offset
    // TOP gives the y at which the text box ends exactly at `bottom`.
    snippet->relocate(0, bottom - snippet->snippetInput()->boxHeight() - TOP);
    doubleTapAt(onText(*snippet));
    ASSERT_EQ(FocusManager::focusedEditor(), snippet->snipTextRenderer());
    EXPECT_EQ(std::count(actions.begin(), actions.end(), ModelEvents::GLOBAL_LIFT_YPOS_SCENE), lifts ? 1 : 0);
    EXPECT_EQ(controllerOf(*snippet).hasAdjust(), lifts);
    tapOutside();
    ASSERT_TRUE(waitForGate());
    // Hiding the keyboard always puts the scene back.
    EXPECT_GE(std::count(actions.begin(), actions.end(), ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE), 1);
    harness().advanceSeconds(1);
    snippet->removeFromParent();
  }
}

TEST_F(SnippetGestures, SettingsRowsActThroughTheRouterAndOnlyTogglesStoreTheirState) {
  std::vector<std::string> routed;
  DebugLog::setCanDebug(true);
  // Keeps only the router's calls and cuts off whatever the log puts in front of them, so the
  // lines can be compared as a whole at the end.
  DebugLog::setSink([&routed](const std::string& line) {
    if (line.find("executeWithParams") != std::string::npos) routed.push_back(line.substr(line.find("executeWithParams")));
  });
  const auto help = storeTray("Help", OsselConfig::SETTINGS_DOMAIN);
  // Adds the row through the worker and returns the record built from its answer, so the id used
  // in the expected log lines is the stored one.
  auto settingsRow = [&](const std::string& name, bool enabled) {
    auto row = newRecord(2);
    row->domainId = OsselConfig::SETTINGS_DOMAIN;
    row->parentId = help->id;
    row->region = help->id;
    row->name = name;
    row->isEnabled = enabled;
    return recordOf(query(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(row->toValue())));
  };
  auto toggle = showSnippet(settingsRow("Tutorial", true), true, 0, true);
  auto restore = showSnippet(settingsRow("Restore to Factory", true), true, 100, false);

  // A double tap on a toggle toggles it once, and the change is stored.
  doubleTapAt(onText(*toggle));
  EXPECT_FALSE(toggle->data()->isEnabled);
  EXPECT_DOUBLE_EQ(toggle->snippetInput()->alpha(), 0.3);
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  const auto storedToggle = storedItem(toggle->id(), help);
  ASSERT_TRUE(storedToggle);
  EXPECT_FALSE(storedToggle->isEnabled);

  // Any other row only acts: it neither dims nor stores a flipped flag.
  for (int tap = 0; tap < 2; ++tap) {
    harness().advanceSeconds(1);
    tapAt(onText(*restore));
    EXPECT_TRUE(restore->data()->isEnabled);
    EXPECT_DOUBLE_EQ(restore->snippetInput()->alpha(), 1);
  }
  EXPECT_TRUE(storedItem(restore->id(), help)->isEnabled);
  // Twice the fifth of the width that an ordinary snippet must pass, so the row stays because of
  // what it is and not because the swipe was too short.
  swipeLeft(*restore, 0.4 * restore->width());
  EXPECT_EQ(restore->parent(), holder.get()) << "a Settings row is never swiped away";
  // The sink holds a reference to the local `routed`, so it has to be removed before the test
  // returns.
  DebugLog::setSink({});
  DebugLog::setCanDebug(false);
  const std::string restoreCall = "executeWithParams " + std::to_string(restore->id()) + " \"Restore to Factory\" 2 true";
  // Three calls for four taps: the double tap on the toggle is routed once, with its new state
  // false, and each separate tap on the other row is routed with its flag still true.
  EXPECT_EQ(routed, (std::vector<std::string>{"executeWithParams " + std::to_string(toggle->id()) + " \"Tutorial\" 2 false",
                                              restoreCall, restoreCall}));
}

}  // namespace
}  // namespace ossel::itemstest
