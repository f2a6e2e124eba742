// Long labels drawn inside their boxes: smaller first, then shortened at a whole
// character with an ellipsis, while the text an input holds stays whole.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/FontRegistry.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextCharacters.h"
#include "platform/ui/TextInput.h"
#include "support/StageHarness.h"
#include "utils/DisplayUtils.h"

namespace ossel {
namespace {

constexpr double FULL_SIZE = 50;
constexpr const char* ELLIPSIS = "\u2026";

TextFormat semibold() {
  TextFormat format;
  format.font = FontRegistry::SEMIBOLD;
  format.size = FULL_SIZE;
  return format;
}

double widthAtFullSize(const std::string& text) {
  TextField probe(5000, 100, text, semibold());
  probe.setWordWrap(false);
  return probe.textWidth();
}

// Inside the box with room to spare at both ends, so that no letter is cut.
void expectInside(const TextField& label) {
  const double room = label.width() - label.format().leftMargin - label.format().rightMargin;
  EXPECT_LT(label.textWidth(), room) << label.text();
  EXPECT_GE(label.format().size, DisplayUtils::SMALLEST_LABEL_SHARE * FULL_SIZE - 1e-9);
}

class LabelFit : public ::testing::Test {
 protected:
  // A label exactly as wide as `share` of the text's width at the full size.
  std::shared_ptr<TextField> labelFor(const std::string& text, double share) {
    auto label = std::make_shared<TextField>(share * widthAtFullSize(text), 100, "", semibold());
    label->setWordWrap(false);
    return label;
  }

  StageHarness harness;
};

TEST_F(LabelFit, AShortTextStaysWholeALongerOneShrinksTheLongestLosesItsEnd) {
  const std::string text = "Accept Notifications";
  struct Case {
    double boxShare;  // the box's width as a share of the text's at the full size
    bool smaller;
    bool shortened;
  };
  for (const Case& c : {Case{1.5, false, false}, Case{0.85, true, false}, Case{0.4, true, true}}) {
    SCOPED_TRACE(c.boxShare);
    const auto label = labelFor(text, c.boxShare);
    DisplayUtils::fitLabel(*label, text, FULL_SIZE);
    expectInside(*label);
    EXPECT_EQ(label->format().size < FULL_SIZE, c.smaller);
    EXPECT_EQ(label->text() != text, c.shortened) << label->text();
    if (!c.shortened) continue;
    EXPECT_TRUE(label->text().ends_with(ELLIPSIS)) << label->text();
    const std::string kept = label->text().substr(0, label->text().size() - std::string(ELLIPSIS).size());
    EXPECT_EQ(text.rfind(kept, 0), 0U) << "the start stays: " << label->text();
    EXPECT_NE(kept.back(), ' ') << "no blank before the ellipsis";
  }
}

TEST_F(LabelFit, ACutNeverSplitsACharacterAndAFittedLabelIsFittedAgainFromTheFullSize) {
  // Accented letters written as a letter and a combining mark, and emoji with a modifier.
  const std::string text = "Cafe\u0301 Ve\u0301lo \U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD ma\u0308rz";
  const auto label = labelFor(text, 0.3);
  DisplayUtils::fitLabel(*label, text, FULL_SIZE);
  expectInside(*label);
  const std::string kept = label->text().substr(0, label->text().size() - std::string(ELLIPSIS).size());
  const int characters = TextCharacters::count(kept);
  EXPECT_EQ(TextCharacters::left(text, characters), kept) << "whole characters only";

  // A short text in the same label: back at the full size.
  DisplayUtils::fitLabel(*label, "Cafe", FULL_SIZE);
  EXPECT_EQ(label->text(), "Cafe");
  EXPECT_EQ(label->format().size, FULL_SIZE);
}

TEST_F(LabelFit, AMiddleCutKeepsBothEndsAndMarginsCountAgainstTheRoom) {
  const std::string name = "Infobase_of_the_family_holiday_planning_2026.xml";
  const auto label = labelFor(name, 0.45);
  TextFormat format = label->format();
  format.leftMargin = 0.1 * label->width();
  label->setFormat(format);
  DisplayUtils::fitLabel(*label, name, FULL_SIZE, DisplayUtils::LabelCut::Middle);
  expectInside(*label);
  EXPECT_EQ(label->text().rfind("Info", 0), 0U) << label->text();
  EXPECT_TRUE(label->text().ends_with(".xml")) << label->text();
  EXPECT_NE(label->text().find(ELLIPSIS), std::string::npos);
}

TEST_F(LabelFit, AnInputShowsItsLongTextFittedWhileRestingAndWholeWhileEdited) {
  const std::string text = "Lawn mower, hedge trimmer and the garden hose";
  auto input = std::make_shared<TextInput>(0.5 * widthAtFullSize(text), 80);
  input->setTextFormat(semibold());
  harness.stage().addChild(input);
  DisplayUtils::fitWhileResting(*input);
  input->setText(text);

  ASSERT_TRUE(input->showsRestingLabel());
  EXPECT_EQ(input->text(), text) << "the input's text is not touched";
  expectInside(*input->restingLabel());
  EXPECT_EQ(input->textEditor()->alpha(), 0);

  input->setFocus();
  EXPECT_FALSE(input->showsRestingLabel()) << "an edit shows the whole text";
  EXPECT_EQ(input->textEditor()->alpha(), 1);
  harness.typeText(" at home");
  input->clearFocus();
  EXPECT_EQ(input->text(), text + " at home");
  ASSERT_TRUE(input->showsRestingLabel());
  expectInside(*input->restingLabel());

  input->setText("Mower");
  EXPECT_FALSE(input->showsRestingLabel()) << "a text that fits is drawn by the editor";
  EXPECT_EQ(input->textEditor()->alpha(), 1);

  // Made narrower, the input fits its text again.
  input->setSize(0.6 * widthAtFullSize("Mower"), 80);
  EXPECT_TRUE(input->showsRestingLabel());
  expectInside(*input->restingLabel());
}

}  // namespace
}  // namespace ossel
