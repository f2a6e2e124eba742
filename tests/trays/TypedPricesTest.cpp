// Prices and quantities typed as a user types them, with a decimal comma or digits
// grouped in threes: the stored price and the tally follow; what is no number leaves
// the price as it was and says so.
#include "TrayFixture.h"
#include "classes/CustomTextFieldTextEditor.h"
#include "mvc/controller/SnippetComponentOsselController.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

// The helpers type through the stage as a user would. The fields milk and tray are filled by
// openMilk(), so it has to run before a test uses them.
class TypedPrices : public TrayFixture {
 protected:
  // Groceries in Shopping, open, with the one snippet Milk at 4.
  std::shared_ptr<SnippetComponentOssel> openMilk() {
    auto groceries = addTrayRow(3, "Groceries");
    milk = addRow(2, 3, groceries.id, groceries.id, "Milk", 4);
    setChildTypes(groceries, Value::array({2}));
    tapSlice(3);
    tray = trayNamed("Groceries");
    // Returns null unless the tray opened by itself with exactly one item, so a test must check
    // the result before using the snippet.
    if (!tray || !tray->isSelected() || tray->items().size() != 1) return nullptr;
    return std::dynamic_pointer_cast<SnippetComponentOssel>(tray->items().front());
  }
  void typePrice(const SnippetComponentOssel& snippet, const std::string& text) {
    // The pause keeps this double tap apart from the touches made before it.
    harness->advanceSeconds(1);
    const Point onPrice = StageHarness::centerOf(*snippet.priceInput());
    stage().doubleTap(onPrice.x, onPrice.y);
    settle();
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // the call still run.
    ASSERT_EQ(FocusManager::focusedEditor(), snippet.priceTextRenderer());
    stage().typeText(text);
    stage().pressKey(StageHarness::KEY_RETURN, "\r");
    settle();
    harness->advanceSeconds(1);
  }
  void typeQuantity(const SnippetComponentOssel& snippet, const std::string& text) {
    harness->advanceSeconds(1);
    const Point onName = StageHarness::centerOf(*snippet.snippetInput());
    // A press held on the name opens the quantity editor in the name's own field, which then shows
    // the prompt in place of the name.
    stage().longPress(onName.x, onName.y, 1.1);
    settle();
    ASSERT_EQ(snippet.snippetInput()->text(), SnippetComponentOsselController::QUANTITY_PROMPT);
    stage().typeText(text);
    stage().pressKey(StageHarness::KEY_RETURN, "\r");
    settle();
    harness->advanceSeconds(1);
  }

  // The record as it was first added. Its price stays at 4 here, so tests use its id to read the
  // current row.
  vODataObject milk;
  std::shared_ptr<TrayComponent> tray;
};

TEST_F(TypedPrices, ACommaBeforeOneOrTwoDigitsIsTheDecimalSeparatorAndGroupsOfThreeAreThousands) {
  const auto snippet = openMilk();
  ASSERT_NE(snippet, nullptr);
  struct Case {
    const char* typed;
    double price;
    const char* shown;
    const char* tally;
  };
  // Three digits after a comma make 1,235 a whole number, while 2,50 is two and a half. Display
  // and storage differ for 1,234.50: 1234.5 is stored, but 1,235 is shown.
  const Case cases[] = {
      {"2,50", 2.5, "2.50", "2.50"},
      {"1,235", 1235, "1,235", "1,235"},
      {"0,5", 0.5, "0.50", "0.50"},
      {"1,234.50", 1234.5, "1,235", "1,235"},
  };
  // All the cases edit the same snippet in turn, so the price left at the end is 1234.5, which the
  // quantity below multiplies.
  for (const Case& price : cases) {
    SCOPED_TRACE(price.typed);
    typePrice(*snippet, price.typed);
    EXPECT_DOUBLE_EQ(row(milk.id)->price, price.price);
    EXPECT_EQ(snippet->priceInput()->text(), price.shown);
    EXPECT_EQ(tray->priceText()->text(), price.tally);
  }
  EXPECT_TRUE(log.messagePictures().empty());

  // The quantity editor reads the same way: 2,5 times 1234.5.
  typeQuantity(*snippet, "2,5");
  // 2.5 times 1234.5 is 3086.25; the quantity itself is not kept in the name, which reads Milk
  // again.
  EXPECT_DOUBLE_EQ(row(milk.id)->price, 3086.25);
  EXPECT_EQ(snippet->snippetInput()->text(), "Milk");
}

TEST_F(TypedPrices, WhatIsNoNumberLeavesThePriceAndSaysSo) {
  const auto snippet = openMilk();
  ASSERT_NE(snippet, nullptr);
  // The four inputs fail for different reasons: two decimal points, no digit, four digits after
  // the comma, and groups of two digits.
  for (const char* typed : {"1.2.3", ".", "1,2345", "12,34,56"}) {
    SCOPED_TRACE(typed);
    // Clearing the log in each pass lets the check below demand exactly one message per input.
    log.clear();
    typePrice(*snippet, typed);
    EXPECT_DOUBLE_EQ(row(milk.id)->price, 4) << "the stored price stays";
    EXPECT_DOUBLE_EQ(snippet->data()->price, 4);
    EXPECT_EQ(snippet->priceInput()->text(), "4");
    EXPECT_EQ(tray->priceText()->text(), "4");
    EXPECT_EQ(log.messagePictures(), std::vector<std::string>{SnippetComponentOsselController::NOT_A_NUMBER_TEXTURE});
    // The message has to be closed before the next pass, whose taps are meant for the snippet
    // beneath it.
    EXPECT_TRUE(harness->back()) << "the message closes";
    settle();
  }
  log.clear();
  typeQuantity(*snippet, "1..5");
  EXPECT_DOUBLE_EQ(row(milk.id)->price, 4);
  EXPECT_EQ(snippet->snippetInput()->text(), "Milk");
  EXPECT_EQ(log.messagePictures(), std::vector<std::string>{SnippetComponentOsselController::NOT_A_NUMBER_TEXTURE});
  harness->back();
  settle();

  // An emptied price still clears it, and a quantity left as its prompt says nothing.
  log.clear();
  // Typing nothing and pressing Return leaves the prompt in the field, which counts as no
  // quantity: the price stays at 4.
  typeQuantity(*snippet, "");
  EXPECT_DOUBLE_EQ(row(milk.id)->price, 4);
  harness->advanceSeconds(1);
  // The steps of typePrice() are done by hand here, because the field has to be emptied with a
  // backspace instead of being typed into.
  const Point onPrice = StageHarness::centerOf(*snippet->priceInput());
  stage().doubleTap(onPrice.x, onPrice.y);
  settle();
  stage().pressKey(StageHarness::KEY_BACKSPACE);
  stage().pressKey(StageHarness::KEY_RETURN, "\r");
  settle();
  // A cleared price shows as a bare $ and, unlike a bad number, brings up no message.
  EXPECT_EQ(snippet->priceInput()->text(), "$");
  EXPECT_TRUE(log.messagePictures().empty());
}

}  // namespace
}  // namespace ossel::traytest
