// The back key while a field is being edited: as on a phone it first puts the
// keyboard away, which ends the edit as leaving the field does, and does nothing
// else; the next press goes on in the start scene's order.
#include <functional>

#include "TrayFixture.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

class BackKey : public TrayFixture {
 protected:
  // Leisure (domain 9): the lone tray Alpha opens at once with its sub-tray Beta beside
  // it, and holds a priced snippet and a jot.
  void storeLeisure() {
    alpha = addTrayRow(9, "Alpha");
    addTrayRow(9, "Beta", alpha.id, alpha.id);
    milk = addRow(2, 9, alpha.id, alpha.id, "Milk", 4);
    note = addRow(1, 9, alpha.id, alpha.id, "Note");
    setChildTypes(alpha, Value::array({0, 2, 1}));
  }
  bool openLeisure() {
    tapSlice(9);
    settle();
    return layers().size() == 2 && alphaTray() && alphaTray()->isSelected();
  }
  std::shared_ptr<TrayComponent> alphaTray() {
    for (const auto& tray : layers().front()->trayDisplayList()) {
      if (tray->data() && tray->data()->id == alpha.id) return tray;
    }
    return nullptr;
  }
  std::shared_ptr<SnippetComponentOssel> snippet() {
    for (const auto& item : alphaTray()->items()) {
      if (auto found = std::dynamic_pointer_cast<SnippetComponentOssel>(item)) return found;
    }
    return nullptr;
  }
  std::shared_ptr<JotComponentOssel> jot() {
    for (const auto& item : alphaTray()->items()) {
      if (auto found = std::dynamic_pointer_cast<JotComponentOssel>(item)) return found;
    }
    return nullptr;
  }
  void doubleTapAt(const Point& point) {
    harness->advanceSeconds(1);  // no tap before it counts
    stage().doubleTap(point.x, point.y);
    settle();
  }
  bool popupShown() { return app().popupManager()->hasPopup(); }

  vODataObject alpha;
  vODataObject milk;
  vODataObject note;
};

TEST_F(BackKey, WhileAFieldIsEditedItOnlyEndsTheEditByThatFieldsRule) {
  storeLeisure();
  auto& search = *scene().searchBar();
  struct Case {
    const char* field;
    std::function<void()> startEditing;
    const char* typed;
    std::function<void()> expectEnded;
  };
  const auto onName = [&] { return StageHarness::centerOf(*snippet()->snippetInput()); };
  const std::vector<Case> cases = {
      {"tray name", [&] { doubleTapAt(barPoint(*alphaTray())); }, "Pantry",
       [&] { EXPECT_EQ(row(alpha.id)->name, "Pantry"); }},
      {"snippet name",
       [&] {
         doubleTapAt(onName());
         stage().pressKey(StageHarness::KEY_END);
       },
       "shake", [&] { EXPECT_EQ(row(milk.id)->name, "Milkshake"); }},
      {"snippet price", [&] { doubleTapAt(StageHarness::centerOf(*snippet()->priceInput())); }, "6",
       [&] { EXPECT_DOUBLE_EQ(row(milk.id)->price, 6); }},
      {"quantity",
       [&] {
         stage().longPress(onName().x, onName().y, 1.1);
         settle();
         ASSERT_EQ(snippet()->snippetInput()->text(), "How many?");
       },
       "3",
       [&] {
         EXPECT_DOUBLE_EQ(row(milk.id)->price, 18);
         EXPECT_EQ(snippet()->snippetInput()->text(), "Milkshake");
       }},
      {"jot",
       [&] {
         harness->tap(*jot()->readText());
         settle();
         stage().pressKey(StageHarness::KEY_HOME);
       },
       "Call ", [&] { EXPECT_EQ(row(note.id)->content, "Call Note"); }},
  };
  for (const auto& edit : cases) {
    SCOPED_TRACE(edit.field);
    ASSERT_TRUE(openLeisure());
    edit.startEditing();
    ASSERT_NE(FocusManager::focusedEditor(), nullptr) << "the field is edited";
    stage().typeText(edit.typed);
    EXPECT_TRUE(harness->back());
    settle();
    EXPECT_EQ(FocusManager::focusedEditor(), nullptr) << "the keyboard is put away";
    EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
    edit.expectEnded();
    EXPECT_EQ(layers().size(), 2U) << "no layer closed";
    EXPECT_FALSE(popupShown());

    harness->back();  // the next press closes the top layer
    settle();
    EXPECT_EQ(layers().size(), 1U);
  }

  // The slice label, with no layer open: the edit ends and Ossel does not ask to close.
  closeLayers(0);
  const Point leisure = slicePoint(8);
  stage().longPress(leisure.x, leisure.y, 1.1);
  harness->pump();
  const auto& label = scene().wheel()->hitters()[8]->userLabel();
  ASSERT_TRUE(label->hasFocus());
  stage().typeText(" Fun");
  EXPECT_TRUE(harness->back());
  settle();
  EXPECT_FALSE(label->hasFocus());
  EXPECT_EQ(row(9)->name, "Leisure Fun");
  EXPECT_FALSE(popupShown()) << "no exit question";
  harness->back();
  settle();
  EXPECT_TRUE(popupShown()) << "now the exit question";
  harness->back();
  settle();
  ASSERT_FALSE(popupShown());

  // The search field: the keyword is looked up as on leaving the field; the bar stays.
  harness->tap(*search.eye());
  harness->advanceSeconds(0.6);
  ASSERT_TRUE(search.isSearchOn());
  harness->tap(*search.textInput());
  ASSERT_TRUE(search.textInput()->hasFocus());
  stage().typeText("nothing like it");
  EXPECT_TRUE(harness->back());
  ASSERT_TRUE(harness->waitUntil([this] { return worker().waitingResults("search") == 0; }, 5));
  settle();
  EXPECT_FALSE(search.textInput()->hasFocus());
  EXPECT_TRUE(search.isSearchOn());
  EXPECT_EQ(search.notFoundText()->text(), "Not Found!");
  harness->back();
  settle();
  EXPECT_FALSE(search.isSearchOn());
}

}  // namespace
}  // namespace ossel::traytest
