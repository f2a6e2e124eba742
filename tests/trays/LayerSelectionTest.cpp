// The layer controller: one selected tray per layer, the sub-layer, stale children
// answers, deletions and the walk of a search hit down to its tray.
#include "TrayFixture.h"

#include "platform/ui/ScrollContainer.h"

namespace ossel::traytest {
namespace {

// Selects, deselects, deletes and searches trays, and reads the result from the trays and layers
// on screen, the current names and ids in OsselConfig, and the event log. SetUp stores one small
// tree of rows that the tests share. Selecting a tray only starts the work: its children arrive in
// a later answer, so settle() must run before items or sub-layers are read. Where settle() is left
// out between two steps, the second step is meant to overtake the pending answer. A search travels
// through the static searchMode and searchObject, which have to be set before the slice opens.
class LayerSelectionTest : public TrayFixture {
 protected:
  // Slice 2: tray A with sub-trays A1 and A2 (A1 holding a snippet), a snippet of
  // its own; tray B with a jot; tray C empty.
  void SetUp() override {
    TrayFixture::SetUp();
    a = addTrayRow(2, "A");
    b = addTrayRow(2, "B");
    c = addTrayRow(2, "C");
    a1 = addTrayRow(2, "A1", a.id, a.id);
    a2 = addTrayRow(2, "A2", a.id, a.id);
    aSnippet = addRow(2, 2, a.id, a.id, "A's snippet", 3);
    // The parent is A1, but the id after it is still that of A, the top-level tray. For rows
    // directly under A the two are equal.
    a1Snippet = addRow(2, 2, a1.id, a.id, "In A1", 1);
    bJot = addRow(1, 2, b.id, b.id, "B's jot");
    // The kinds of children are written on the tray apart from the rows: 0 for sub-trays, 1 for
    // jots, 2 for snippets. A row of another kind added above needs its number here too.
    setChildTypes(a, Value::array({0, 2}));
    setChildTypes(a1, Value::array({2}));
    setChildTypes(b, Value::array({1}));
  }
  // setSelected(true) acts as a toggle, so calling this on the selected tray deselects it. A
  // failed assertion leaves only this helper, not the test that called it.
  void select(const std::string& name, std::size_t layer = 0) {
    auto tray = trayNamed(name, layer);
    ASSERT_NE(tray, nullptr) << name;
    tray->setSelected(true);
    settle();
  }
  // Null means either that the layer is not open or that none of its trays is selected.
  std::shared_ptr<TrayComponent> selectedOf(std::size_t layer) {
    return layer < layers().size() ? controllerOf(*layers()[layer]).getSelectedTray() : nullptr;
  }
  // Layers left from an earlier search are closed first, so one test can search several times. The
  // hit's domainId picks the slice to open.
  void search(const vODataObject& hit) {
    OsselConfig::searchMode = true;
    OsselConfig::searchObject = hit;
    closeLayers(0);
    openSlice(hit.domainId);
    settle();
  }

  vODataObject a, b, c, a1, a2, aSnippet, a1Snippet, bJot;
};

TEST_F(LayerSelectionTest, SelectingATrayWithSubTraysOpensThemAnotherTrayClosesThemASecondSelectionDeselects) {
  openSlice(2);
  select("A");
  ASSERT_EQ(layers().size(), 2U);
  EXPECT_EQ(trayNames(1), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(selectedOf(0), trayNamed("A"));
  EXPECT_EQ(OsselConfig::currentTrayName, "A");
  // A is a primary tray, and -1 says that no sub-tray is chosen.
  EXPECT_EQ(OsselConfig::currentSubTrayId, -1);
  const auto* opened = log.last(ModelEvents::LAYER_ADD_SUB_LAYER);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ((*std::any_cast<Record>(&opened->data))->id, a.id);
  EXPECT_EQ(trayNamed("A")->items().size(), 1U) << "its own snippet, not the sub-tray's";

  select("B");
  EXPECT_EQ(layers().size(), 1U) << "another primary tray closes the sub-layer";
  EXPECT_FALSE(trayNamed("A")->isSelected());
  EXPECT_TRUE(trayNamed("B")->isSelected());
  EXPECT_EQ(trayNamed("B")->items().size(), 1U);

  select("B");
  EXPECT_FALSE(trayNamed("B")->isSelected()) << "a second selection toggles it off";
  EXPECT_EQ(selectedOf(0), nullptr);
  EXPECT_EQ(OsselConfig::currentTrayName, "B") << "deselecting leaves the names as they were";
}

TEST_F(LayerSelectionTest, DeselectingASubTrayLeavesThePrimaryLayerAlone) {
  openSlice(2);
  select("A");
  ASSERT_EQ(layers().size(), 2U);
  select("A1", 1);
  EXPECT_EQ(OsselConfig::currentSubTrayId, a1.id);
  EXPECT_EQ(OsselConfig::currentSubTrayName, "A1");
  EXPECT_EQ(trayNamed("A1", 1)->items().size(), 1U);
  // Counted after A1 is selected, so only the deselection that follows could raise it.
  const int closes = log.count(ModelEvents::LAYER_CLOSE_SUB_LAYER);
  select("A1", 1);
  EXPECT_FALSE(trayNamed("A1", 1)->isSelected());
  EXPECT_EQ(log.count(ModelEvents::LAYER_CLOSE_SUB_LAYER), closes);
  EXPECT_EQ(layers().size(), 2U);
  EXPECT_TRUE(trayNamed("A")->isSelected());
}

TEST_F(LayerSelectionTest, SelectingTheSameTrayAgainNeverDoublesItsItems) {
  openSlice(2);
  const auto tray = trayNamed("B");
  // Two selections in flight at once, then a third after a deselection.
  tray->setSelected(true);
  // The three calls go on, off, on. Two answers carrying B's one jot can therefore arrive for the
  // same selected tray, and the count must still be 1, not 2.
  tray->setSelected(true);
  tray->setSelected(true);
  settle();
  EXPECT_TRUE(tray->isSelected());
  EXPECT_EQ(tray->items().size(), 1U);
  // This pair closes B and opens it again, now with each answer awaited, so the tray has to drop
  // its old jot or recognise it.
  select("B");
  select("B");
  EXPECT_EQ(tray->items().size(), 1U);
}

TEST_F(LayerSelectionTest, AChildrenAnswerForATrayNoLongerSelectedIsDropped) {
  openSlice(2);
  const auto trayA = trayNamed("A");
  const auto trayB = trayNamed("B");
  // A is asked about, then B is chosen before A's answer arrives.
  trayA->setSelected(true);
  // No settle() before this call, or A's answer would arrive in time and open its sub-layer.
  trayB->setSelected(true);
  settle();
  EXPECT_EQ(layers().size(), 1U) << "A's sub-trays do not open for B";
  EXPECT_TRUE(trayA->items().empty());
  EXPECT_EQ(trayB->items().size(), 1U);

  // Deselected before the answer.
  trayB->setSelected(true);
  // B was still selected, so the call above switched it off and the next case starts with no
  // selection.
  settle();
  trayA->setSelected(true);
  trayA->setSelected(true);
  settle();
  EXPECT_FALSE(trayA->isSelected());
  EXPECT_EQ(layers().size(), 1U);
  EXPECT_TRUE(trayA->items().empty());

  // Returned to the pool and reused for another tray before the answer.
  trayA->setSelected(true);
  closeLayers(0);
  // Two records, because a tray alone in its slice opens at once and would load items of its own.
  // With neither selected, an item found below could only come from A's late answer.
  openLayer(slice(2), {std::make_shared<vODataObject>(c), std::make_shared<vODataObject>(b)});
  settle();
  EXPECT_EQ(layers().size(), 1U);
  for (const auto& tray : layers()[0]->trayDisplayList()) EXPECT_TRUE(tray->items().empty()) << tray->trayName();
}

TEST_F(LayerSelectionTest, TheTrayUnderAnOpenTrayOverlapsItByFourPixels) {
  openSlice(2);
  select("B");
  const auto trayB = trayNamed("B");
  const auto trayC = trayNamed("C");
  ASSERT_FALSE(trayB->items().empty());
  // With B at 100 and a minimal height of 250, C stands at 346 instead of 350.
  EXPECT_NEAR(trayC->y(), trayB->y() + trayB->getMinimalHeight() - 4, 1e-6);
  EXPECT_TRUE(trayC->shadowShort()->visible());
  EXPECT_FALSE(trayC->shadowLong()->visible());
  EXPECT_TRUE(trayB->shadowLong()->visible()) << "below a closed tray, the long shadow";
  EXPECT_FALSE(trayNamed("A")->shadowLong()->visible()) << "the first tray has none";
}

TEST_F(LayerSelectionTest, DeletingTheSelectedOrLastTraysClosesTheirLayers) {
  openSlice(2);
  select("A");
  ASSERT_EQ(layers().size(), 2U);
  trayNamed("A")->onDelete();
  EXPECT_EQ(layers().size(), 1U) << "the selected primary tray's sub-layer closes";
  EXPECT_EQ(selectedOf(0), nullptr);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"B", "C"}));

  // A sub-layer put up by hand with a single tray, so that one deletion empties it. The records
  // are shown as given, although A1 is stored under A.
  openLayer(std::make_shared<vODataObject>(b), {std::make_shared<vODataObject>(a1)});
  ASSERT_EQ(layers().size(), 2U);
  layers()[1]->trayDisplayList().front()->onDelete();
  EXPECT_EQ(layers().size(), 1U) << "the sub-layer's last tray";

  // C remains, so this deletion must not close the layer.
  trayNamed("B")->onDelete();
  ASSERT_EQ(layers().size(), 1U);
  const int closes = log.count(ModelEvents::LAYER_CLOSE);
  trayNamed("C")->onDelete();
  EXPECT_EQ(log.count(ModelEvents::LAYER_CLOSE), closes + 1) << "the primary layer's last tray";
  EXPECT_TRUE(layers().empty());
}

TEST_F(LayerSelectionTest, ASearchHitInASubTrayIsWalkedDownToItsSubTray) {
  search(a1Snippet);
  ASSERT_EQ(layers().size(), 2U);
  EXPECT_TRUE(trayNamed("A")->isSelected());
  EXPECT_TRUE(trayNamed("A1", 1)->isSelected());
  EXPECT_FALSE(trayNamed("A2", 1)->isSelected());
  EXPECT_FALSE(OsselConfig::searchMode);
  EXPECT_EQ(trayNamed("A1", 1)->items().size(), 1U);
}

TEST_F(LayerSelectionTest, SearchHitsOfTraysSubTraysAndItems) {
  // A sub-tray: its parent is selected and the sub-layer lists it unselected.
  search(a2);
  ASSERT_EQ(layers().size(), 2U);
  EXPECT_TRUE(trayNamed("A")->isSelected());
  // The walk ends at the parent when the hit is itself a sub-tray. Only a hit inside a sub-tray
  // selects on the second layer.
  EXPECT_FALSE(trayNamed("A2", 1)->isSelected());
  EXPECT_FALSE(OsselConfig::searchMode);

  // An item of a top-level tray.
  search(bJot);
  EXPECT_TRUE(trayNamed("B")->isSelected());
  EXPECT_FALSE(trayNamed("A")->isSelected());
  EXPECT_FALSE(OsselConfig::searchMode);

  // The only tray of a slice.
  const auto lone = addTrayRow(7, "Passports");
  // Here the hit itself ends up selected, unlike A2 above, as it is the only tray in its slice.
  search(lone);
  EXPECT_TRUE(trayNamed("Passports")->isSelected());
  EXPECT_FALSE(OsselConfig::searchMode);
}

TEST_F(LayerSelectionTest, ASearchForAnItemWhoseParentIsGoneEndsWithTheTraysDeselected) {
  vODataObject orphan = aSnippet;
  orphan.id = 9999;
  // Only the id and the parent change, so the hit still opens slice 2 but no tray there matches
  // its parent.
  orphan.parentId = 8888;
  search(orphan);
  EXPECT_FALSE(OsselConfig::searchMode);
  for (const auto& tray : layers()[0]->trayDisplayList()) EXPECT_FALSE(tray->isSelected()) << tray->trayName();
}

TEST_F(LayerSelectionTest, TheSearchEndsWhenTheLayerItWaitsForWillNotOpen) {
  // The hit lies in A's sub-tray: the descent selects A and waits for A's sub-layer.
  // The user chooses B before A's answer comes: that layer will not open.
  OsselConfig::searchMode = true;
  OsselConfig::searchObject = a1Snippet;
  openSlice(2);
  // Waits just until A is selected. A full settle() would let the sub-layer open and leave nothing
  // to interrupt.
  ASSERT_TRUE(harness->waitUntil([this] { return trayNamed("A")->isSelected(); }));
  trayNamed("B")->setSelected(true);
  settle();
  EXPECT_FALSE(OsselConfig::searchMode);
  EXPECT_EQ(layers().size(), 1U);
  EXPECT_TRUE(trayNamed("B")->isSelected());

  // A descent waiting for its layer ends when the wheel is touched.
  closeLayers(0);
  OsselConfig::searchMode = true;
  // searchObject still holds A1's snippet from the first half, so the same descent starts again.
  openSlice(2);
  ASSERT_TRUE(harness->waitUntil([this] { return trayNamed("A")->isSelected(); }));
  model().broadcastAction(ModelEvents::RURARUD_WHEEL_ACTIVATED);
  // Read before settle(), since the wheel must end the search at once. The second check shows that
  // A's late answer does not revive it.
  EXPECT_FALSE(OsselConfig::searchMode);
  settle();
  EXPECT_FALSE(OsselConfig::searchMode);
  EXPECT_TRUE(layers().empty());
}

TEST_F(LayerSelectionTest, TheSelectedTrayKnowsWhenItsListScrolls) {
  // Enough trays to make the list longer than its view, or it could not scroll by 300.
  for (int index = 0; index < 30; ++index) addTrayRow(2, "More " + std::to_string(index));
  openSlice(2);
  select("B");
  const auto trayB = trayNamed("B");
  auto& list = *layers()[0]->scrollContainer();
  list.scrollToPosition(0, 300, 0.2);
  // Two frames fall inside the 0.2 second scroll, and the half second below runs well past its
  // end.
  harness->advanceFrames(2);
  EXPECT_TRUE(trayB->isScrolling());
  harness->advanceSeconds(0.5);
  EXPECT_FALSE(trayB->isScrolling());
}

}  // namespace
}  // namespace ossel::traytest
