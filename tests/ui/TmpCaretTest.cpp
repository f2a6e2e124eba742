/*
 * Saves a screenshot of a focused one-line input with a long text above an unfocused area with
 * several lines, and expects nothing of it in code.
 */
#include <gtest/gtest.h>
#include "support/StageHarness.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/Quad.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextArea.h"
namespace ossel {
TEST(TmpCaret, Shot) {
  StageHarness h;
  auto input = std::make_shared<TextInput>(300, 80);
  input->setBackgroundSkin(std::make_shared<Quad>(300, 80, 0xeceff1));
  TextFormat f; f.font = FontRegistry::SEMIBOLD; f.size = 44;
  input->setTextFormat(f);
  input->setPosition(20, 20);
  h.stage().addChild(input);
  input->setText("Groceries and more text beyond");
  input->setFocus();
  auto area = std::make_shared<TextArea>(300, 150);
  area->setBackgroundSkin(std::make_shared<Quad>(300, 150, 0xfff8e1));
  area->setTextFormat(f);
  area->setPosition(20, 120);
  area->setText("one two three four five six seven eight nine ten");
  h.stage().addChild(area);
  // One frame runs after the last change, so that the picture shows both fields as laid out.
  h.advanceFrames(1);
  h.screenshot("tmp_caret");
}
}
