/*
 * Drives one-line and multi-line text fields through taps, typed text and keys, and checks the
 * text, selection, focus and events that follow. Expected positions are not constants: a second
 * editor measures the same text in the same format, so the tests hold for whatever widths the
 * fonts give. The fixture puts its inputs on the harness's stage and collects their events, each
 * under a tag, in one shared list, which lets the order across two inputs be compared.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/StageHarness.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/Quad.h"
#include "platform/ui/SoftKeyboard.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextInput.h"

namespace ossel {
namespace {

// A measured width matches a field only if both use the same face and size, so tests build one
// format and give it to both.
TextFormat formatIn(const std::string& face, double size = 50) {
  TextFormat format;
  format.font = face;
  format.size = size;
  return format;
}

// Width of the first `count` characters of `text` as the editor lays them out.
double prefixWidth(const std::string& text, int count, const TextFormat& format) {
  // The probe is 2000 wide so that the short texts measured here stay on one line.
  TextEditor probe(2000, 200);
  probe.setTextFormat(format);
  // substr counts bytes. That equals characters for the plain ASCII texts passed in; a longer
  // encoding could be cut in the middle.
  probe.setText(text.substr(0, static_cast<std::size_t>(count)));
  return probe.textWidth();
}

class TextInputTest : public ::testing::Test {
 protected:
  // The stage and the caller share the input, so it stays usable after a test takes it off the
  // stage.
  std::shared_ptr<TextInput> addInput(double x, double y, double width = 600, double height = 80) {
    auto input = std::make_shared<TextInput>(width, height);
    input->setTextFormat(formatIn(FontRegistry::SEMIBOLD));
    input->setPosition(x, y);
    harness.stage().addChild(input);
    return input;
  }

  // Records the order of the input's events.
  void record(TextInput& input, const std::string& tag) {
    for (const char* type : {TextEditor::FOCUS_IN, TextEditor::FOCUS_OUT, TextEditor::SOFT_KEYBOARD_ACTIVATE,
                             TextEditor::SOFT_KEYBOARD_DEACTIVATE}) {
      // The tag is captured by value because the listener outlives this call.
      input.addEventListener(type, [this, tag](Event& event) {
        events.push_back(tag + ":" + event.type());
        // The keyboard events carry an object with a height and the focus events do not, so one
        // focus and blur adds four events but two heights.
        if (event.data().is_object()) keyboardHeights.push_back(event.data()["height"].get<double>());
      });
    }
  }

  StageHarness harness;
  std::vector<std::string> events;
  std::vector<double> keyboardHeights;
};

TEST_F(TextInputTest, CharacterIndexAtAPointInsideTheFourthCharacterIsThree) {
  for (const std::string face : {FontRegistry::REGULAR, FontRegistry::SEMIBOLD}) {
    SCOPED_TRACE(face);
    const TextFormat format = formatIn(face);
    const std::string text = "Wheel of ten";
    TextEditor editor(1000, 100);
    editor.setTextFormat(format);
    editor.setText(text);
    // The widths of the first three and the first four letters are the left and right edges of the
    // letter at index 3, the second "e" of "Wheel".
    const double left = prefixWidth(text, 3, format);
    const double right = prefixWidth(text, 4, format);
    // Without a width of its own the letter would have no middle to test.
    ASSERT_LT(left, right);
    const double middleY = editor.measuredHeight() / 2;
    EXPECT_EQ(editor.getCharIndexAtPoint((left + right) / 2, middleY), 3);
    // Half a point inside either edge still gives the same index: the lookup names the character
    // under the point, not the nearest gap as a caret would.
    EXPECT_EQ(editor.getCharIndexAtPoint(left + 0.5, middleY), 3);
    EXPECT_EQ(editor.getCharIndexAtPoint(right - 0.5, middleY), 3);
    // No character: past the end of the line, below the text, or in an empty editor.
    EXPECT_EQ(editor.getCharIndexAtPoint(editor.textWidth() + 5, middleY), -1);
    EXPECT_EQ(editor.getCharIndexAtPoint(10, editor.measuredHeight() + 5), -1);
    TextEditor empty(1000, 100);
    EXPECT_EQ(empty.getCharIndexAtPoint(1, 1), -1);
  }
}

TEST_F(TextInputTest, CharacterIndexOnLaterLinesCountsFromTheWholeText) {
  const TextFormat format = formatIn(FontRegistry::REGULAR);
  auto area = std::make_shared<TextArea>(400, 600);
  area->setTextFormat(format);
  area->setText("first line\nsecond");
  const TextEditor& editor = *area->textEditor();
  // The line height below is the measured height halved, which is right only for exactly two
  // lines.
  ASSERT_EQ(editor.numLines(), 2);
  // Times 1.5 this gives the middle of the second line.
  const double lineHeight = editor.measuredHeight() / 2;
  // "second" starts at index 11, after "first line" and the break.
  EXPECT_EQ(area->getCharIndexAtPoint(prefixWidth("second", 1, format) / 2, lineHeight * 1.5), 11);
  // Past the end of the second line there is no character, even though the first line reaches
  // further to the right.
  EXPECT_EQ(area->getCharIndexAtPoint(prefixWidth("second", 6, format) + 4, lineHeight * 1.5), -1);

  // A wrapped line goes on with the next word.
  const std::string text = "alpha beta gamma delta";
  // At 260 wide the four words no longer fit on one line. The format is unchanged, so the line
  // height measured above still holds.
  area->setSize(260, 600);
  area->setText(text);
  ASSERT_GE(editor.numLines(), 2);
  const int index = area->getCharIndexAtPoint(2, lineHeight * 1.5);
  // An index of 0 or -1 would make the subtraction below leave the string.
  ASSERT_GT(index, 0);
  // The test does not fix at which word the line breaks. It asks only that the second line starts
  // right after a space, which shows that the space at the break still counts in the index.
  EXPECT_EQ(text[static_cast<std::size_t>(index) - 1], ' ');
}

TEST_F(TextInputTest, TypingKeepsToTheLimitAndTheAllowedSet) {
  struct Case {
    const char* name;
    // 0 means no limit.
    int maxChars;
    // Without a value every character is allowed. A set lists characters and ranges; a leading ^
    // turns it round and a backslash makes a dash an ordinary character.
    std::optional<std::string> restrict;
    bool multiline;
    std::string typed;
    std::string expected;
  };
  // Sets tell upper from lower case: "$12ab.5k,K" loses "a", "b" and the small "k" and leaves
  // "$12.5,K". Refused characters are dropped one by one and the rest goes in. The emoji case is
  // 10 bytes long but three characters, so only the "x" is refused; "e" with its combining accent
  // is two code points but counts once.
  const std::vector<Case> cases = {
      {"limit of twelve", 12, std::nullopt, false, "Personal finances", "Personal fin"},
      {"no limit", 0, std::nullopt, false, "Personal finances", "Personal finances"},
      {"price characters", 0, "0-9.$KMBT,", false, "$12ab.5k,K", "$12.5,K"},
      {"digits and point", 0, "0-9.", false, "3 x 2.5", "32.5"},
      {"everything but digits", 0, "^0-9", false, "a1b2c3", "abc"},
      {"escaped dash", 0, "0-9\\-", false, "-12-a", "-12-"},
      {"empty set accepts nothing", 0, "", false, "abc", ""},
      {"one line has no breaks", 0, std::nullopt, false, "a\nb", "ab"},
      {"several lines keep breaks", 0, std::nullopt, true, "a\nb", "a\nb"},
      {"limit counts breaks", 3, std::nullopt, true, "a\nbc", "a\nb"},
      {"limit counts characters, not bytes", 3, std::nullopt, false, "\xF0\x9F\x98\x80\xC3\xA9\xF0\x9F\x98\x80x",
       "\xF0\x9F\x98\x80\xC3\xA9\xF0\x9F\x98\x80"},
      {"a letter with its accent is one character", 2, std::nullopt, false, "e\xCC\x81" "e\xCC\x81" "x",
       "e\xCC\x81" "e\xCC\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<TextInput> input =
        c.multiline ? std::make_shared<TextArea>(600, 300) : std::make_shared<TextInput>(600, 80);
    harness.stage().addChild(input);
    input->setMaxChars(c.maxChars);
    input->setRestrict(c.restrict);
    // Typed text goes to the focused field, so the focus comes before the typing.
    input->setFocus();
    harness.typeText(c.typed);
    EXPECT_EQ(input->text(), c.expected);
    // The field leaves the stage so that the next case starts without it.
    input->removeFromParent();
  }
}

TEST_F(TextInputTest, TheLimitBindsTypingOnly) {
  auto input = addInput(0, 0);
  input->setMaxChars(5);
  input->setText("A longer name from a record");
  EXPECT_EQ(input->text(), "A longer name from a record");  // shown whole
  input->setFocus();
  harness.typeText("x");
  // The text has 27 characters against a limit of 5, so the key is refused, but nothing is cut
  // off.
  EXPECT_EQ(input->text(), "A longer name from a record");
  // Replacing a selection makes room: the whole text selected takes five new characters.
  input->selectAll();
  harness.typeText("abcdefg");
  // "a" replaces the whole selection, "b" to "e" fill up to five, and "f" and "g" are refused.
  EXPECT_EQ(input->text(), "abcde");
  harness.pressKey(StageHarness::KEY_BACKSPACE);
  // Backspace left four characters, which makes room for exactly one.
  harness.typeText("Z");
  EXPECT_EQ(input->text(), "abcdZ");
}

TEST_F(TextInputTest, EditingKeysMoveTheCaretAndReplaceTheSelection) {
  auto input = addInput(0, 0);
  input->setText("Tray");
  input->setFocus();
  // The end index is not included: indexes 1 and 2 are selected, and typing "o" over them turns
  // "Tray" into "Toy".
  input->selectRange(1, 3);  // "ra"
  harness.typeText("o");
  EXPECT_EQ(input->text(), "Toy");
  harness.pressKey(StageHarness::KEY_HOME);
  // With the caret at the start, Delete takes the character after it, leaving "oy"; "s" then goes
  // in at the end.
  harness.pressKey(StageHarness::KEY_DELETE);
  harness.pressKey(StageHarness::KEY_END);
  harness.typeText("s");
  EXPECT_EQ(input->text(), "oys");
  harness.pressKey(StageHarness::KEY_LEFT);
  // The caret stands at 2 after the first Left. Extending moves it to 1 and selects "y", and the
  // begin index is the smaller one although the selection grew leftwards.
  harness.pressKey(StageHarness::KEY_LEFT, {}, true);  // shift: extend to the left
  EXPECT_EQ(input->selectionBeginIndex(), 1);
  EXPECT_EQ(input->selectionEndIndex(), 2);
  // With a selection, Backspace removes just that and not the character before it as well.
  harness.pressKey(StageHarness::KEY_BACKSPACE);
  EXPECT_EQ(input->text(), "os");
  // Return in a one-line input sends "enter" and types nothing.
  int enters = 0;
  input->addEventListener(TextEditor::ENTER, [&](Event&) { ++enters; });
  harness.typeText("\n");
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(input->text(), "os");
}

TEST_F(TextInputTest, ChangeIsSentForTypingAndForTextSetFromCode) {
  auto input = addInput(0, 0);
  std::vector<std::string> seen;
  // The listener reads the text when the event arrives, so the list also shows that the new text
  // is already in place by then.
  input->addEventListener(Event::CHANGE, [&](Event&) { seen.push_back(input->text()); });
  input->setText("Type...");
  input->setText("Type...");  // the same text is no change
  input->setFocus();
  input->selectAll();
  harness.typeText("ab");
  input->setRestrict("0-9");
  harness.typeText("x");  // refused: no change
  // Typing over the selection is one change, straight from "Type..." to "a" with no empty text
  // between. Setting a new allowed set neither filters the "ab" already there nor sends an event.
  EXPECT_EQ(seen, (std::vector<std::string>{"Type...", "a", "ab"}));
}

TEST_F(TextInputTest, FocusEventsComeInOrder) {
  auto first = addInput(0, 0);
  auto second = addInput(0, 200);
  record(*first, "first");
  record(*second, "second");

  first->setFocus();
  first->setFocus();  // already focused: nothing more
  EXPECT_EQ(events, (std::vector<std::string>{"first:focusIn", "first:softKeyboardActivate"}));
  EXPECT_TRUE(SoftKeyboard::isOpen());

  events.clear();
  second->setFocus();
  // The first input ends its edit completely, keyboard event included, before the second begins.
  EXPECT_EQ(events, (std::vector<std::string>{"first:focusOut", "first:softKeyboardDeactivate", "second:focusIn",
                                              "second:softKeyboardActivate"}));
  EXPECT_FALSE(first->hasFocus());
  EXPECT_TRUE(second->hasFocus());

  events.clear();
  second->clearFocus();
  second->clearFocus();
  EXPECT_EQ(events, (std::vector<std::string>{"second:focusOut", "second:softKeyboardDeactivate"}));
  EXPECT_FALSE(SoftKeyboard::isOpen());
  // A desktop has no keyboard on the screen: every keyboard event said 0.
  EXPECT_EQ(keyboardHeights, (std::vector<double>(4, 0.0)));
}

TEST_F(TextInputTest, TheKeyboardHeightSetByATestReachesTheEvents) {
  // Set before the focus, so that the activate and the deactivate event both report it.
  SoftKeyboard::setHeight(640);
  auto input = addInput(0, 0);
  record(*input, "input");
  input->setFocus();
  input->clearFocus();
  EXPECT_EQ(keyboardHeights, (std::vector<double>{640, 640}));
}

TEST_F(TextInputTest, ATapFocusesAtTheTouchedCharacterAndATapOutsideEndsTheEdit) {
  auto input = addInput(100, 100);
  input->setText("Snippet");
  record(*input, "input");
  auto backdrop = std::make_shared<Quad>(200, 200, 0x336699);
  backdrop->setPosition(100, 600);
  harness.stage().addChild(backdrop);

  const TextFormat format = input->textFormat();
  // Prefixes of two and three letters are the edges of the letter at index 2. One point past its
  // middle the right edge is nearer, so the caret goes to 3. The 100 is the input's own x.
  const double x = 100 + (prefixWidth("Snippet", 2, format) + prefixWidth("Snippet", 3, format)) / 2 + 1;
  harness.tap(x, 140);
  ASSERT_TRUE(input->hasFocus());
  // Equal begin and end mean a bare caret: the tap selects nothing.
  EXPECT_EQ(input->selectionBeginIndex(), input->selectionEndIndex());
  EXPECT_EQ(input->selectionBeginIndex(), 3);  // the caret after the nearer edge of "p"

  harness.tap(150, 650);  // on the backdrop
  EXPECT_FALSE(input->hasFocus());
  EXPECT_EQ(events, (std::vector<std::string>{"input:focusIn", "input:softKeyboardActivate", "input:focusOut",
                                              "input:softKeyboardDeactivate"}));
}

TEST_F(TextInputTest, LeavingTheStageEndsTheEdit) {
  auto input = addInput(0, 0);
  record(*input, "input");
  input->setFocus();
  input->removeFromParent();
  EXPECT_FALSE(input->hasFocus());
  // The harness must agree that no editor has the focus, or later typing would still go to the
  // removed input.
  EXPECT_EQ(harness.focusedEditor(), nullptr);
  EXPECT_EQ(events.back(), "input:softKeyboardDeactivate");
}

TEST_F(TextInputTest, AReplacedEditorKeepsTheTextAndTheEvents) {
  auto input = addInput(0, 0);
  input->setText("Kept");
  input->setMaxChars(6);
  std::shared_ptr<TextEditor> custom;
  input->setTextEditorFactory([&custom] {
    custom = std::make_shared<TextEditor>();
    return custom;
  });
  // The factory runs at once when it is set, not at the next layout or focus.
  ASSERT_EQ(input->textEditor(), custom);
  EXPECT_EQ(custom->text(), "Kept");
  int changes = 0;
  // The listener sits on the input, not on the editor, so changes in the new editor have to be
  // passed on.
  input->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
  input->setFocus();
  harness.typeText("abcd");
  // The limit of 6 was set on the earlier editor and still holds: "Kept" has four characters, so
  // "a" and "b" go in and "c" and "d" are refused without an event.
  EXPECT_EQ(input->text(), "Keptab");
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace ossel
