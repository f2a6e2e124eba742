// A jot as the user works it: written, edited where it is touched, kept to 500
// characters, saved when the edit ends and deleted by a swipe.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QClipboard>
#include <QGuiApplication>

#include "ItemsFixture.h"
#include "classes/CustomTextFieldTextEditor.h"
#include "mvc/controller/JotComponentOsselController.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextCharacters.h"

namespace ossel::itemstest {
namespace {

// Drives a jot through the running application with touches, keys and typed text, then compares
// the view with the rows the real worker stored. Tests start from showJot, either with a fresh
// record, which opens focused for writing, or with a record that storedJot has already saved. An
// edit ends when focus leaves the jot, and the save or delete that follows is answered
// asynchronously, so tests pass through settle or waitForGate before they read results. Failures
// are brought about through the shared fault flags, which the worker's root checks on each data
// request. Events, actions and messages pile up in the fixture's lists until a test clears them.
class JotTest : public ItemsTest {
 protected:
  // Asks the worker directly instead of going through a view, so the row exists before any jot is
  // shown and nothing is added to `events`. Gives null when the worker's answer is null.
  std::shared_ptr<vODataObject> storedJot(const std::string& text) {
    auto record = newRecord(1);
    record->name = text;
    record->content = text;
    return recordOf(query(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(record->toValue())));
  }
  // Counts over the whole test so far, or since the last clear of `events`.
  std::size_t countOf(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
  static std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  }
  // A stage point on the character at `index` of the jot's read text (first line).
  static Point onCharacter(const JotComponentOssel& jot, int index) {
    // Measures the text before the character and the text including it, and aims midway between
    // the two widths. For "Buy a kite for Sam" and index 4 these are the widths of "Buy " and "Buy
    // a", so the point falls on the "a".
    const TextField& read = *jot.readText();
    TextEditor probe(2000, 200);
    probe.setTextFormat(read.format());
    // The index cuts bytes, not characters, so the helper fits only text whose characters before
    // and at the index take one byte each.
    probe.setText(read.text().substr(0, static_cast<std::size_t>(index)));
    const double left = probe.textWidth();
    probe.setText(read.text().substr(0, static_cast<std::size_t>(index) + 1));
    const double right = probe.textWidth();
    // The editor's origin is used because the text starts there; 20 down lies within the first
    // line.
    const Point origin = jot.textEditor()->localToGlobal({0, 20});
    return {origin.x + (left + right) / 2, origin.y};
  }
};

TEST_F(JotTest, ANewJotIsWrittenInPlaceAndStoredWhenTheEditEnds) {
  auto jot = showJot(newRecord(1), false);
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  // The seven selected characters are the whole of "Type...", so the first key typed replaces the
  // prompt.
  EXPECT_EQ(jot->editField()->selectionEndIndex() - jot->editField()->selectionBeginIndex(), 7);
  EXPECT_TRUE(OsselConfig::hasCurrentObjectInFocus);
  type("Call the plumber\nabout the sink");
  tapOutside();
  // The gate is the hasCurrentObjectInFocus flag, which was true during the edit. Reading the row
  // before it falls could come ahead of the worker's answer.
  ASSERT_TRUE(waitForGate());
  ASSERT_TRUE(jot->isSaved());
  // Read back through the worker, so this checks what was stored and not what the view holds.
  const auto row = storedItem(jot->id());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->content, "Call the plumber\nabout the sink");
  EXPECT_EQ(row->name, row->content);
  EXPECT_EQ(row->typeId, 1);
  EXPECT_EQ(row->region, tray->id);
  EXPECT_EQ(jot->readText()->text(), row->content);
  EXPECT_TRUE(jot->readText()->visible());
  EXPECT_FALSE(jot->editField()->visible());
  EXPECT_EQ(events, std::vector<std::string>{ComponentEvents::COMPONENT_SAVED});
  EXPECT_EQ(jot->labelString(), row->name);
  EXPECT_NEAR(jot->getCorrectHeight(), 307.5, 1e-6);
  EXPECT_NEAR(jot->readText()->width(), 445.15, 1e-6);
}

TEST_F(JotTest, ATapEditsWithTheTouchedCharacterSelected) {
  auto jot = showJot(storedJot("Buy a kite for Sam"), true);
  ASSERT_TRUE(jot->readText()->visible());
  tapAt(onCharacter(*jot, 4));  // the "a"
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  EXPECT_EQ(jot->editField()->selectionBeginIndex(), 4);
  EXPECT_EQ(jot->editField()->selectionEndIndex(), 5);
  // While the edit is open the jot's own touch handling is detached, and it must be attached again
  // afterwards, or the second tap below could not open an edit.
  EXPECT_FALSE(jot->jotController()->touchAttached());
  EXPECT_FALSE(jot->readText()->visible());
  // Replaces the selected "a" only, which shows that the selection was real and not just a pair of
  // indices.
  type("the");
  EXPECT_EQ(jot->editField()->text(), "Buy the kite for Sam");
  tapOutside();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(storedItem(jot->id())->content, "Buy the kite for Sam");
  EXPECT_TRUE(jot->jotController()->touchAttached());

  // Below the last line there is no character: the first one is selected.
  const Rectangle card = jot->getBounds(nullptr);
  tapAt({card.x + 40, card.y + card.height - 30});
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  EXPECT_EQ(jot->editField()->selectionBeginIndex(), 0);
  EXPECT_EQ(jot->editField()->selectionEndIndex(), 1);
  tapOutside();
  ASSERT_TRUE(waitForGate());
  // An edit that changes nothing still saves.
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_SAVED), 2U);
}

TEST_F(JotTest, AFingerThatTravelsStartsNoEdit) {
  auto jot = showJot(storedJot("Groceries on Friday"), true);
  const Point start = StageHarness::centerOf(*jot);
  // Travel of 21 along either axis is already too much for a tap, and a drag to the right neither
  // moves the jot nor opens it.
  for (const Point& end : {Point{start.x + 21, start.y}, Point{start.x, start.y + 21}, Point{start.x + 80, start.y}}) {
    stage().drag(start, end, 4);
    settle();
    EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
    EXPECT_EQ(jot->parent(), holder.get());
    EXPECT_DOUBLE_EQ(jot->x(), 0);
  }
  // A short swipe to the left deletes nothing either.
  swipeLeft(*jot, 0.2 * jot->width());
  EXPECT_EQ(jot->parent(), holder.get());
  EXPECT_TRUE(events.empty());
}

TEST_F(JotTest, FiveHundredCharactersAreKeptAndTheFiveHundredAndFirstIsRefused) {
  auto jot = showJot(newRecord(1), false);
  const std::string text500 = repeated("abcdefghij", 50);
  // Ten characters fifty times fill the jot exactly to its limit, so no message may appear yet.
  jot->textEditor()->typeText(text500);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(jot->editField()->visible());
  type("k");
  EXPECT_EQ(messages, std::vector<std::string>{"You have reached\nthe maximum characters for this Jot."});
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_max_jots"});
  EXPECT_TRUE(app().popupManager()->hasPopup());
  EXPECT_FALSE(jot->editField()->visible()) << "the card goes bare";
  // The refused "k" leaves the text as it was, although the field is hidden behind the message.
  EXPECT_EQ(jot->editField()->text(), text500);
  harness().advanceSeconds(1);
  EXPECT_FALSE(harness().screenshot("items_message_max_jots").empty());
  // Ends the edit without a touch, as the message is still open. The 500 characters must be saved
  // all the same.
  FocusManager::clearFocus();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(storedItem(jot->id())->content, text500);
  EXPECT_EQ(jot->readText()->text(), text500);
  EXPECT_TRUE(jot->readText()->visible());
  // The read text grew to hold it all, and scrolls.
  EXPECT_GE(jot->readText()->height(), jot->readText()->textHeight());
  EXPECT_GT(jot->readScroller()->maxVerticalScrollPosition(), 0);
}

TEST_F(JotTest, TheLimitCountsCharactersNotBytes) {
  struct Case {
    const char* name;
    std::string piece;  // one character
  };
  // Each piece is one character to the user but several bytes: 4, 2, 3 and 8. The last two are
  // also two code points each, so counting code points would refuse them after 250.
  const Case cases[] = {{"emoji", "\xF0\x9F\x98\x80"},            // U+1F600
                        {"accented letter", "\xC3\xA9"},           // U+00E9
                        {"letter with a combining accent", "e" "\xCC\x81"},
                        {"emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list carries over from one case to the next, and the checks below expect it to start
    // empty.
    messages.clear();
    auto jot = showJot(newRecord(1), false, 0);
    // Checks the premise first: if the counter saw a piece as two characters, the limits below
    // would mean nothing.
    ASSERT_EQ(TextCharacters::count(c.piece), 1);
    // 500 of them are kept whole.
    jot->textEditor()->typeText(repeated(c.piece, 500));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(jot->textEditor()->characterCount(), 500);
    // A paste of 501 over them keeps exactly the first 500.
    jot->editField()->selectAll();
    // The 500 selected characters are replaced, so the count starts from zero and only the last of
    // the 501 is cut. One message is shown for the whole paste, not one for each character.
    jot->textEditor()->typeText(repeated(c.piece, 501));
    EXPECT_EQ(messages.size(), 1U);
    EXPECT_EQ(jot->editField()->text(), repeated(c.piece, 500));
    FocusManager::clearFocus();
    ASSERT_TRUE(waitForGate());
    EXPECT_EQ(storedItem(jot->id())->content, repeated(c.piece, 500));
    // Takes the jot off the stage so that the next one, placed at the same spot, does not lie over
    // it.
    jot->removeFromParent();
  }
}

TEST_F(JotTest, APasteFromTheClipboardKeepsTheFirstFiveHundred) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) GTEST_SKIP() << "no clipboard on this platform";
  const std::string text501 = repeated("\xC3\xA9", 501);
  clipboard->setText(QString::fromStdString(text501));
  // Reads the text back because a platform may offer a clipboard that does not hold what is set;
  // the test is then skipped and does not fail.
  if (clipboard->text().toStdString() != text501) GTEST_SKIP() << "the platform's clipboard keeps nothing";
  auto jot = showJot(newRecord(1), false);
  // Takes the keyboard's paste path, where the other limit tests hand the text to the editor
  // directly.
  stage().pressKey('V', "", false, true);
  settle();
  EXPECT_EQ(jot->editField()->text(), repeated("\xC3\xA9", 500));
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_max_jots"});
}

TEST_F(JotTest, ASecondEditBeforeTheFirstSaveIsAnsweredMakesNoSecondRow) {
  auto jot = showJot(newRecord(1), false);
  // Uses the stage's own calls here, not type() and tapOutside(): those settle, which would let
  // the worker answer and close the gap this test is about.
  stage().typeText("Pack");
  stage().tap(20, 1800);  // the edit ends: "addUnit" goes out, unanswered
  ASSERT_EQ(worker()->waitingResults(OsselWorker::DATA_QUERY), 1U);
  ASSERT_FALSE(jot->isSaved());
  stage().advanceSeconds(0.5);
  stage().tap(StageHarness::centerOf(*jot));  // a jot takes taps while a save is on its way
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  // The tap that opened the edit left a character selected. End drops that selection and puts the
  // caret after "Pack", so the new words are added and replace nothing.
  stage().pressKey(StageHarness::KEY_END);
  stage().typeText(" the tent");
  stage().tap(20, 1800);
  EXPECT_EQ(worker()->waitingResults(OsselWorker::DATA_QUERY), 1U) << "the second save waits for the id";
  ASSERT_TRUE(waitForGate());
  settle();
  // If the second save had gone out as another add, there would be two rows here. One row with the
  // full text shows that it updated the row made by the first.
  const auto rows = storedItems();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].content, "Pack the tent");
  EXPECT_EQ(jot->id(), rows[0].id);
  EXPECT_TRUE(jot->isSaved());
  EXPECT_EQ(jot->readText()->text(), "Pack the tent");
  // Two edits but one saved event, as the second ended before the first was answered.
  EXPECT_EQ(countOf(ComponentEvents::COMPONENT_SAVED), 1U);
}

// A save the worker could not make for want of room says so with its own picture.
TEST_F(JotTest, AFailedSaveOnAFullStorageSaysTheStorageIsFull) {
  // Both flags are needed: failSaves makes the worker refuse, while storageFull only adds the
  // reason to that refusal.
  faults->failSaves = true;
  faults->storageFull = true;
  auto jot = showJot(newRecord(1), false);
  type("Passport");
  tapOutside();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_storage_full"});
  EXPECT_FALSE(jot->isSaved());
  EXPECT_EQ(jot->readText()->text(), "Passport");
  harness().advanceSeconds(1);
  EXPECT_FALSE(harness().screenshot("items_message_storage_full").empty());
}

TEST_F(JotTest, AFailedSaveIsToldAndTheNoteStaysOnTheCard) {
  faults->failSaves = true;
  auto jot = showJot(newRecord(1), false);
  type("Passport");
  tapOutside();
  ASSERT_TRUE(waitForGate());
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_save_failed"});
  EXPECT_FALSE(jot->isSaved());
  EXPECT_EQ(jot->readText()->text(), "Passport");
  // Only saves and deletes are made to fail, so this query still reaches the real worker.
  EXPECT_TRUE(storedItems().empty());
  harness().advanceSeconds(1);
  EXPECT_FALSE(harness().screenshot("items_message_save_failed").empty());
  closeMessage();
  // The next edit tries again, and is stored.
  faults->failSaves = false;
  harness().advanceSeconds(1);
  // Opening and leaving the edit without typing is enough to send the save again.
  tapAt(StageHarness::centerOf(*jot));
  tapOutside();
  ASSERT_TRUE(waitForGate());
  // Exactly one row: the refused save left nothing behind, and the retry added the note once.
  ASSERT_EQ(storedItems().size(), 1U);
  EXPECT_EQ(storedItems()[0].content, "Passport");
}

TEST_F(JotTest, LeftEmptyAJotGoesAndItsRowWithIt) {
  // The untouched prompt counts as empty, so the jot is removed although it never had a row.
  auto fresh = showJot(newRecord(1), false);
  tapOutside();  // left as "Type..."
  EXPECT_EQ(fresh->parent(), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{ComponentEvents::COMPONENT_DELETE});

  events.clear();
  // The fixture's delete handler gave the first jot back to the pool, so this may be the same
  // object again. `fresh` must not be used from here on.
  auto jot = showJot(storedJot("Old note"), true);
  tapAt(StageHarness::centerOf(*jot));
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  jot->editField()->selectAll();
  stage().pressKey(StageHarness::KEY_BACKSPACE);
  tapOutside();
  EXPECT_EQ(jot->parent(), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{ComponentEvents::COMPONENT_DELETE});
  EXPECT_TRUE(storedItems().empty());
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
}

TEST_F(JotTest, ASwipeDeletesAndAFailedDeleteBringsTheJotBack) {
  auto jot = showJot(storedJot("Tickets"), true);
  faults->failDeletes = true;
  // Long enough to delete. The refusal must bring the jot back to its place at full opacity, with
  // its row still stored.
  swipeLeft(*jot, 0.3 * jot->width());
  EXPECT_EQ(jot->parent(), holder.get());
  EXPECT_DOUBLE_EQ(jot->x(), 0);
  EXPECT_DOUBLE_EQ(jot->alpha(), 1);
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_delete_failed"});
  EXPECT_TRUE(storedItem(jot->id()));
  closeMessage();

  // An emptied jot whose delete fails keeps its text.
  harness().advanceSeconds(1);
  tapAt(StageHarness::centerOf(*jot));
  jot->editField()->selectAll();
  stage().pressKey(StageHarness::KEY_BACKSPACE);
  tapOutside();
  EXPECT_EQ(jot->parent(), holder.get());
  // The card returns to the last stored text, not to the emptied field.
  EXPECT_EQ(jot->readText()->text(), "Tickets");
  // The list still holds the message from the swipe, so two means this failure was told once more.
  EXPECT_EQ(messagePictures.size(), 2U);
  closeMessage();

  faults->failDeletes = false;
  harness().advanceSeconds(1);
  swipeLeft(*jot, 0.3 * jot->width());
  EXPECT_EQ(jot->parent(), nullptr);
  EXPECT_TRUE(storedItems().empty());
}

TEST_F(JotTest, NoDeleteIsSentWhileTheWorkerIsNotRunning) {
  auto jot = showJot(storedJot("Tickets"), true);
  // The jot must be stored before this, since storing needs the worker. The swipe can still settle
  // afterwards, because waitForWorker does not wait for a worker that is not running.
  worker()->stop();
  ASSERT_TRUE(harness().waitUntil([&] { return !worker()->isRunning(); }, 5));
  swipeLeft(*jot, 0.3 * jot->width());
  EXPECT_EQ(jot->parent(), holder.get());
  EXPECT_DOUBLE_EQ(jot->alpha(), 1);
  // A delete that cannot be sent is told with the same picture as one the worker refused.
  EXPECT_EQ(messagePictures, std::vector<std::string>{"Messages/message_delete_failed"});
}

TEST_F(JotTest, TheDeleteTutorialComesFirst) {
  // Set after SetUp, which turns the tutorial off. The flag is static, and the next test's
  // prepareStage clears it again.
  OsselConfig::hasTutorial = true;
  auto jot = showJot(storedJot("Tickets"), true);
  swipeLeft(*jot, 0.3 * jot->width());
  // This swipe would otherwise delete; here it only asks for the tutorial, once, and the row
  // stays.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
  EXPECT_EQ(jot->parent(), holder.get());
  EXPECT_DOUBLE_EQ(jot->alpha(), 1);
  EXPECT_TRUE(storedItem(jot->id()));
}

TEST_F(JotTest, WhileItsTextScrollsTheJotTakesNoTapOrSwipe) {
  // 17 characters 25 times make 425: under the limit of 500, yet more than the card can show, so
  // the text scrolls.
  auto jot = showJot(storedJot(repeated("A line of words. ", 25)), true);
  ASSERT_GT(jot->readScroller()->maxVerticalScrollPosition(), 0);
  const Point middle = StageHarness::centerOf(*jot);
  // The finger stays down after the drag, so the sideways move below belongs to the same touch.
  stage().drag(middle, {middle.x, middle.y - 150}, 8, false);
  EXPECT_TRUE(jot->readScroller()->isScrolling());
  // 0.4 of the width is further than the swipes that delete elsewhere, so only the scroll already
  // under way keeps the jot.
  stage().touchMove(middle.x - 0.4 * jot->width(), middle.y - 150);
  stage().advanceFrames(1);
  stage().touchUp(middle.x - 0.4 * jot->width(), middle.y - 150);
  settle();
  EXPECT_EQ(jot->parent(), holder.get());
  EXPECT_EQ(FocusManager::focusedEditor(), nullptr);
  EXPECT_GT(jot->readScroller()->verticalScrollPosition(), 0);
}

TEST_F(JotTest, ALowJotLiftsTheSceneWhileItIsEdited) {
  std::vector<double> lifts;
  // The fixture's listener records the names of actions but not their amounts, so this one
  // collects the lifts.
  model()->signal().add([&lifts](const std::string& action, const std::string&, const std::any& data) {
    if (action == ModelEvents::GLOBAL_LIFT_YPOS_SCENE) lifts.push_back(std::any_cast<double>(data));
  });
  auto high = showJot(newRecord(1), false, 0);  // its field ends at 400 + 301.35
  EXPECT_TRUE(lifts.empty());
  // The jot still holds only its prompt, so ending the edit also removes it and frees the pool's
  // object for the next one.
  FocusManager::clearFocus();
  settle();
  auto low = showJot(newRecord(1), false, 500);  // ... at 900 + 301.35, below 0.6 of the stage
  ASSERT_EQ(lifts.size(), 1U);
  // The field ends at 400 + 500 + 301.35 = 1201.35, and the lift brings that end up to 960:
  // 241.35.
  EXPECT_NEAR(lifts[0], 900 + 0.98 * 307.5 - 960, 1e-6);
  EXPECT_TRUE(low->jotController()->hasAdjust());
  // Cleared so that the count below covers only what ending this edit sends.
  actions.clear();
  FocusManager::clearFocus();
  EXPECT_GE(std::count(actions.begin(), actions.end(), ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE), 1);
  EXPECT_FALSE(low->jotController()->hasAdjust());
}

TEST_F(JotTest, ItsCardTakesTheSliceColour) {
  auto record = newRecord(1);
  record->domainId = 7;
  auto jot = showJot(record, false);
  // showJot names the skin after the slice number less one, so slice 7 gives 6.
  EXPECT_EQ(jot->bgSkin(), "jot_light_6");
  auto& pools = OsselPoolManager::getInstance();
  // Ending the untouched edit deletes the jot, and the fixture's handler returns it to the pool.
  FocusManager::clearFocus();
  settle();
  ASSERT_EQ(jot->parent(), nullptr);
  // prepareStage had drained the pool, so the jot just returned is the one handed out. The checks
  // below show that it carries nothing over from its last use.
  ASSERT_EQ(pools.getJot(), jot);
  EXPECT_EQ(jot->editField()->text(), "Type...");
  EXPECT_TRUE(jot->editField()->visible());
  EXPECT_EQ(jot->readText()->text(), "");
  EXPECT_EQ(jot->id(), Component::DEFAULT_ID);
}

// Snippets priced, selected and multiplied, and a full jot, all made through the
// views, are there again after a restart and in the master export.
TEST_F(JotTest, EverythingMadeIsThereAfterARestart) {
  auto milk = showSnippet(newRecord(2), false, 0);
  type("Milk");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  harness().advanceSeconds(1);
  // Two taps with no settling between them count as a double tap, which opens the price editor.
  stage().tap(StageHarness::centerOf(*milk->priceInput()));
  stage().tap(StageHarness::centerOf(*milk->priceInput()));
  settle();
  type("2.50");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  auto bread = showSnippet(newRecord(2), false, 62.7);
  type("Bread");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  harness().advanceSeconds(1);
  stage().tap(StageHarness::centerOf(*bread->priceInput()));
  stage().tap(StageHarness::centerOf(*bread->priceInput()));
  settle();
  type("3.2");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  const Point onMilk = StageHarness::centerOf(*milk->snippetInput());
  // A press of 1.1 seconds asks for a quantity. The 3 typed next multiplies the price, 2.50 x 3 =
  // 7.5, which is the price expected after the restart.
  stage().longPress(onMilk.x, onMilk.y, 1.1);
  settle();
  type("3");
  pressReturn();
  ASSERT_TRUE(waitForGate());
  auto jot = showJot(newRecord(1), false, 140);
  jot->textEditor()->typeText(repeated("0123456789", 50));
  FocusManager::clearFocus();
  ASSERT_TRUE(waitForGate());
  // Everything must be answered before the restart, which ends the worker along with the
  // application.
  settle();

  restart();
  // `tray` still holds the record from before the restart; its id stays good because the storage
  // folder is the same. The views made above belong to the ended application and are not used
  // again.
  const auto items = storedItems();
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[0].name, "Milk");
  EXPECT_DOUBLE_EQ(items[0].price, 7.5);
  EXPECT_TRUE(items[0].isEnabled);
  EXPECT_EQ(items[1].name, "Bread");
  EXPECT_DOUBLE_EQ(items[1].price, 3.2);
  EXPECT_TRUE(items[1].isEnabled);
  EXPECT_EQ(items[2].typeId, 1);
  EXPECT_EQ(items[2].content, repeated("0123456789", 50));

  // The export written at the start holds them.
  ASSERT_TRUE(harness().waitUntil([&] { return worker()->waitingResults(OsselWorker::EXPORT_FILES) == 0; }, 10));
  std::string exported;
  for (const auto& entry : std::filesystem::directory_iterator(storage / "ossel" / "ossel_data")) {
    // Takes only the XML files whose names begin with the master prefix; the texts of all that
    // match are joined, so the checks do not depend on how many there are.
    if (entry.path().filename().string().rfind("Ossel_Master_", 0) != 0 || entry.path().extension() != ".xml") continue;
    std::ifstream file(entry.path());
    exported.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Tells an export that is missing or empty apart from one that lacks an item.
  ASSERT_FALSE(exported.empty());
  EXPECT_NE(exported.find("Milk"), std::string::npos);
  EXPECT_NE(exported.find("Bread"), std::string::npos);
  EXPECT_NE(exported.find(repeated("0123456789", 50)), std::string::npos);
}

}  // namespace
}  // namespace ossel::itemstest
