// Names of nothing but spaces, typed as a user does: they count as empty, so every
// field applies its rule for an empty name instead of storing a blank row.
#include "TrayFixture.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/display/Button.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

constexpr int SNIPPET_BUTTON = 1;
constexpr int JOT_BUTTON = 2;
// Plain, no-break and wide spaces, and a tab.
const std::string BLANK = "  \u00A0\u3000\t ";

class BlankNames : public TrayFixture {
 protected:
  void enter(const std::string& text) {
    stage().typeText(text);
    stage().pressKey(StageHarness::KEY_RETURN, "\r");
    settle();
  }
  void press(const LayerComponentOssel& layer, int button) {
    harness->tap(*layer.addButtons().at(static_cast<std::size_t>(button)));
    settle();
  }
  std::size_t itemCount(const TrayComponent& tray) { return tray.items().size(); }
};

TEST_F(BlankNames, ABlankTraySubTraySnippetOrJotIsGivenUpAndAStoredTrayKeepsItsName) {
  const std::size_t before = rows().size();

  // A new tray in an empty slice, named with spaces: given up, the layer closes.
  openSlice(6);
  ASSERT_TRUE(layers()[0]->trayDisplayList().front()->textInput()->hasFocus());
  enter(BLANK);
  EXPECT_TRUE(layers().empty());
  EXPECT_EQ(rows().size(), before) << "no blank tray stored";

  // A stored tray renamed to spaces keeps its name.
  closeLayers(0);
  auto school = addTrayRow(6, "Homework");
  openSlice(6);
  const auto tray = trayNamed("Homework");
  ASSERT_NE(tray, nullptr);
  ASSERT_TRUE(tray->isSelected()) << "the only tray opens at once";
  doubleTapTray(*tray);
  ASSERT_TRUE(tray->textInput()->hasFocus());
  enter(BLANK);
  EXPECT_EQ(tray->textInput()->text(), "Homework");
  EXPECT_EQ(row(school.id)->name, "Homework");

  // A first sub-tray named with spaces: given up, the parent shows no sub-tray dot.
  harness->tap(*tray->plusBtn());
  settle();
  ASSERT_EQ(layers().size(), 2U);
  ASSERT_TRUE(layers()[1]->trayDisplayList().front()->textInput()->hasFocus());
  enter(BLANK);
  EXPECT_EQ(layers().size(), 1U);
  EXPECT_FALSE(tray->subTabDot()->visible());

  // A snippet and a jot of spaces leave the tray again.
  const auto layer = layers()[0];
  press(*layer, SNIPPET_BUTTON);
  ASSERT_EQ(itemCount(*tray), 1U);
  enter(BLANK);
  EXPECT_EQ(itemCount(*tray), 0U);
  press(*layer, JOT_BUTTON);
  ASSERT_EQ(itemCount(*tray), 1U);
  stage().typeText(BLANK + "\n" + BLANK);
  harness->back();  // the keyboard goes away, the edit ends
  settle();
  EXPECT_EQ(itemCount(*tray), 0U);
  EXPECT_EQ(rows().size(), before + 1) << "only Homework was stored";

  restart();
  openSlice(6);
  EXPECT_EQ(trayNames(), std::vector<std::string>{"Homework"});
  EXPECT_EQ(itemCount(*trayNamed("Homework")), 0U);
}

TEST_F(BlankNames, ASliceLabelOfSpacesIsStoredEmptyAndTheSliceAsksForAName) {
  tapSlice(9);
  closeLayers(0);
  const Point leisure = slicePoint(8);
  stage().longPress(leisure.x, leisure.y, 1.1);
  harness->pump();
  const auto& label = scene().wheel()->hitters()[8]->userLabel();
  ASSERT_TRUE(label->hasFocus());
  stage().pressKey('A', "a", false, true);
  enter(BLANK);
  EXPECT_EQ(row(9)->name, "");

  // Tapping the nameless slice opens its label for a name instead of its trays.
  harness->advanceSeconds(1);
  harness->tap(leisure.x, leisure.y);
  settle(1);
  EXPECT_TRUE(layers().empty());
  EXPECT_TRUE(label->hasFocus());
  enter("Hobbies");
  EXPECT_EQ(row(9)->name, "Hobbies");

  // A keyword of spaces is no search: the field rests again, nothing is "Not Found!".
  auto& search = *scene().searchBar();
  harness->tap(*search.eye());
  harness->advanceSeconds(0.6);
  harness->tap(*search.textInput());
  ASSERT_TRUE(search.textInput()->hasFocus());
  enter(BLANK);
  EXPECT_EQ(search.textInput()->text(), OsselSearchComponent::RESTING_TEXT);
  EXPECT_EQ(search.notFoundText()->text(), "");
}

}  // namespace
}  // namespace ossel::traytest
