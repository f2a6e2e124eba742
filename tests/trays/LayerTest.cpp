// The tray layer: filling its list, the placeholder of an empty slice, the add bar,
// the sort toggle and the height bookkeeping.
#include "TrayFixture.h"

#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

// Opens layers on records or stored rows and checks their trays, add bar, order and measured
// heights. openSlice shows what is stored for a slice, while openLayer takes its records directly,
// so fakeTray can supply top-level trays that exist only in memory. Closed layers go back to a
// pool and the same object is handed out again, which is why several tests close and reopen to see
// that nothing of the earlier use remains. Heights are worked out again from the trays' own sizes
// instead of being fixed numbers.
Record fakeTray(int id, const std::string& name, int domain = 2) {
  auto record = std::make_shared<vODataObject>();
  record->id = id;
  record->typeId = 0;
  record->domainId = domain;
  record->parentId = 0;
  record->region = 0;
  record->name = name;
  return record;
}

using LayerTest = TrayFixture;

TEST_F(LayerTest, TraysShowInTheGivenOrderNoneSelectedStackedFromTheTop) {
  const auto one = addTrayRow(2, "One");
  const auto two = addTrayRow(2, "Two");
  const auto three = addTrayRow(2, "Three");
  // This is neither the order of storing (One, Two, Three) nor that of names (One, Three, Two), so
  // a layer that sorted by itself would show here.
  const auto layer = openLayer(slice(2), {std::make_shared<vODataObject>(three), std::make_shared<vODataObject>(one),
                                          std::make_shared<vODataObject>(two)});
  settle();
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Three", "One", "Two"}));
  // Each tray must start where the minimal heights of those above it add up to.
  double y = 0;
  for (const auto& tray : layer->trayDisplayList()) {
    EXPECT_FALSE(tray->isSelected()) << tray->trayName();
    EXPECT_TRUE(tray->isSaved());
    EXPECT_FALSE(tray->sleep()) << "the layer wakes the trays it shows";
    EXPECT_EQ(tray->bgSkin(), "tray_1");
    EXPECT_DOUBLE_EQ(tray->y(), y);
    y += tray->getMinimalHeight();
  }
  EXPECT_EQ(controllerOf(*layer).getSelectedTray(), nullptr);
  // The first tray is drawn over the ones below it.
  const auto& container = layer->childContainer();
  // A higher child index is drawn later and so lies on top.
  EXPECT_GT(container->getChildIndex(trayNamed("Three").get()), container->getChildIndex(trayNamed("Two").get()));
  EXPECT_TRUE(layer->hasAddBar());
}

TEST_F(LayerTest, AnEmptySliceShowsOneFocusedTypeTrayAndASubLayerParentsItUnderItsTray) {
  // Nothing is stored in slice 3, so the layer supplies a tray of its own, ready to be named.
  const auto layer = openSlice(3);
  settle();
  ASSERT_EQ(layer->trayDisplayList().size(), 1U);
  const auto tray = layer->trayDisplayList().front();
  EXPECT_EQ(tray->textInput()->text(), "Type...");
  EXPECT_FALSE(tray->isSaved());
  EXPECT_TRUE(tray->textInput()->hasFocus());
  EXPECT_TRUE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_EQ(tray->data()->parentId, 0);
  EXPECT_EQ(tray->data()->domainId, 3);
  // Losing focus ends the naming. The text is unchanged, so the tray goes, and the layer, now
  // empty, closes with it.
  tray->textInput()->clearFocus();
  settle();
  EXPECT_TRUE(layer->trayDisplayList().empty()) << "left as \"Type...\" it goes without a request";
  EXPECT_EQ(log.count(ModelEvents::LAYER_CLOSE), 1);

  // On a sub-layer the placeholder belongs to the selected tray.
  auto parent = addTrayRow(3, "Parent");
  openLayer(slice(3), {std::make_shared<vODataObject>(parent)});
  settle();
  // An empty list again brings up a placeholder, this time with the open tray of the layer above
  // as its parent.
  const auto sub = openLayer(std::make_shared<vODataObject>(parent), {});
  settle();
  ASSERT_EQ(sub->trayDisplayList().size(), 1U);
  const auto placeholder = sub->trayDisplayList().front();
  EXPECT_EQ(placeholder->data()->parentId, parent.id);
  EXPECT_EQ(placeholder->regionId(), parent.id);
  EXPECT_TRUE(placeholder->asSubTray());

  // Touching the wheel while it is being named closes both layers and ends the edit.
  ASSERT_TRUE(placeholder->textInput()->hasFocus());
  model().broadcastAction(ModelEvents::RURARUD_WHEEL_ACTIVATED);
  settle();
  EXPECT_TRUE(layers().empty());
  // The focus flag is shared by the whole application, so it must not outlive the field that set
  // it.
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
}

TEST_F(LayerTest, TheSettingsSliceHasNoAddBarAndTheReusedLayerShowsItAgain) {
  // Settings come first on purpose: the layer has to enter the pool with its add bar hidden for
  // the second half to mean anything.
  const auto settings = openSlice(5);
  settle();
  ASSERT_FALSE(settings->trayDisplayList().empty());
  EXPECT_FALSE(settings->hasAddBar());
  for (const auto& tray : settings->trayDisplayList()) {
    EXPECT_TRUE(tray->asSettings());
    EXPECT_TRUE(tray->priceText()->text().empty());
    EXPECT_FALSE(tray->plusBtn()->visible());
  }
  closeLayers(0);

  addTrayRow(1, "Work");
  const auto reused = openSlice(1);
  EXPECT_EQ(reused, settings) << "the pool hands the same layer out again";
  EXPECT_TRUE(reused->hasAddBar());
  for (const auto& button : reused->addButtons()) EXPECT_TRUE(button->visible());
}

TEST_F(LayerTest, ALoneTrayOpensAtOnceAndItsChildrenLoad) {
  auto tray = addTrayRow(4, "Bills");
  addRow(2, 4, tray.id, tray.id, "Rent", 500);
  addRow(1, 4, tray.id, tray.id, "Due on the first");
  setChildTypes(tray, Value::array({2, 1}));
  const auto layer = openSlice(4);
  ASSERT_EQ(layer->trayDisplayList().size(), 1U);
  const auto shown = layer->trayDisplayList().front();
  // Read before settle(): the selection is immediate, while the items need the children answer and
  // are read after it.
  EXPECT_TRUE(shown->isSelected());
  EXPECT_EQ(controllerOf(*layer).getSelectedTray(), shown);
  settle();
  ASSERT_EQ(shown->items().size(), 2U);
  EXPECT_EQ(shown->items()[0]->type(), 2) << "snippets come before jots";
  EXPECT_EQ(OsselConfig::currentTrayName, "Bills");
  // The child types hold no 0, so there are no sub-trays and no second layer.
  EXPECT_EQ(log.count(ModelEvents::LAYER_ADD_SUB_LAYER), 0);
}

TEST_F(LayerTest, SortAlternatesNumericIdOrderAndNameOrderAndAReusedLayerStartsWithIds) {
  // Compared as text the ids would run 100, 7, 99, and as numbers 7, 99, 100, so the first sort
  // tells the two apart.
  const UnitList trays = {fakeTray(100, "beta"), fakeTray(99, "Alpha"), fakeTray(7, "gamma")};
  auto layer = openLayer(slice(2), trays);
  layer->sortTray();
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"gamma", "Alpha", "beta"})) << "7, 99, 100";
  layer->sortTray();
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Alpha", "beta", "gamma"})) << "by name, capitals first";
  layer->sortTray();
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"gamma", "Alpha", "beta"}));
  // Sorting must also restack the trays, not just reorder the list.
  double y = 0;
  for (const auto& tray : layer->trayDisplayList()) {
    EXPECT_DOUBLE_EQ(tray->y(), y);
    y += tray->getMinimalHeight();
  }

  closeLayers(0);
  layer = openLayer(slice(2), trays);
  // After three sorts the next one would be by name and put Alpha first. Getting gamma shows that
  // the toggle starts over with the layer.
  layer->sortTray();
  EXPECT_EQ(trayNames().front(), "gamma");
}

TEST_F(LayerTest, TheListCapsAtItsLimitAndTheAddBarSitsOnItsBottomEdge) {
  UnitList few = {fakeTray(1, "a"), fakeTray(2, "b")};
  auto layer = openLayer(slice(2), few);
  const auto& list = *layer->scrollContainer();
  const double bar = layer->addButtonHeight();
  EXPECT_EQ(list.verticalScrollPolicy(), ScrollPolicy::Off);
  const double tray = layer->trayDisplayList().front()->trayHeight();
  // Two closed trays plus spare room of 35 % of the tray area's height. With trays of 100 and an
  // area 100 high that makes 235.
  const double content = 2 * tray + 0.35 * OsselConfig::actualTrayArea->height;
  EXPECT_NEAR(list.viewHeight(), content, 1e-6);
  // For a content height of 235 and a bar of 50, the bar starts at 224, 11 above the list's end.
  EXPECT_NEAR(layer->bottomContainer()->y(), content - 0.22 * bar, 1e-6) << "the bar overlaps the list by 22 %";
  EXPECT_NEAR(layer->getScopedHeight(), layer->bottomContainer()->y() + layer->bottomContainer()->height(), 1e-6);
  EXPECT_NEAR(layer->protector()->quadHeight(), list.viewHeight(), 1e-6);

  // Many trays: the list scrolls and is exactly as high as the limit.
  closeLayers(0);
  UnitList many;
  for (int id = 1; id <= 40; ++id) many.push_back(fakeTray(id, "tray " + std::to_string(id)));
  layer = openLayer(slice(2), many);
  // The gallery button's height is taken off the layer's maximum, and forty trays are enough to
  // reach what is left.
  const double limit = layer->maxContainerHeight() - layer->galleryButtonHeight();
  EXPECT_EQ(layer->scrollContainer()->verticalScrollPolicy(), ScrollPolicy::On);
  EXPECT_NEAR(layer->scrollBg()->quadHeight(), limit, 1e-6);
  EXPECT_LE(layer->y() + layer->height(), stageHeight() + 1e-6);
}

TEST_F(LayerTest, EveryArrangementReportsTheLayersHeight) {
  // The pool's one layer, listened to before the scene takes it.
  auto layer = OsselPoolManager::getInstance().getLayer();
  // Handed straight back so that openLayer receives this very object. The listener must be on it
  // before then, as reports are sent while the layer opens.
  OsselPoolManager::getInstance().returnLayer(layer);
  std::vector<Value> reports;
  layer->addEventListener(ComponentEvents::LAYER_VERTICAL_CHANGE,
                          [&reports](Event& event) { reports.push_back(event.data()); });
  ASSERT_EQ(openLayer(slice(2), {fakeTray(1, "a"), fakeTray(2, "b"), fakeTray(3, "c")}), layer);
  ASSERT_FALSE(reports.empty());
  // Earlier reports may describe a layer still being filled, so only the last is compared with the
  // finished one.
  const Value& last = reports.back();
  EXPECT_EQ(last["index"], 0);
  EXPECT_EQ(last["trayList"], 3);
  EXPECT_NEAR(last["height"].get<double>(), layer->height(), 1e-6);
  // The reported scroll height leaves out the 35 % of spare room that the view includes.
  EXPECT_NEAR(last["scrollHeight"].get<double>(), layer->scrollContainer()->viewHeight() - 0.35 * OsselConfig::actualTrayArea->height, 1e-6);
}

TEST_F(LayerTest, ALayerThatWouldReachBelowTheStageIsCutAndScrollsToItsSelectedTray) {
  UnitList many;
  // Stored rows this time, because the tray selected below must have a child that can be loaded.
  for (int index = 1; index <= 40; ++index) {
    many.push_back(std::make_shared<vODataObject>(addTrayRow(6, "tray " + std::to_string(index))));
  }
  const auto deepRecord = many[30];
  addRow(2, 6, deepRecord->id, deepRecord->id, "Chalk", 2);
  auto layer = openLayer(slice(6), many);
  layer->setY(300);  // lower than the aligner would put it
  layer->updateGlobalSpecs();
  // With a maximum of 800, a bottom container of 60 and an add button of 40, the list is cut to
  // 800 - 60 - 2 = 738.
  const double cut = OsselConfig::maxLayerHeight - layer->bottomContainer()->height() - 0.05 * layer->addButtonHeight();
  EXPECT_NEAR(layer->scrollContainer()->viewHeight(), cut, 1e-6);
  EXPECT_NEAR(layer->bottomContainer()->y(), cut, 1e-6) << "the bar right under the list";

  // A tray selected far down is scrolled to the top of the view once its children are in.
  const auto deep = layer->trayDisplayList()[30];
  deep->setSelected(true);
  settle();
  ASSERT_EQ(deep->items().size(), 1U);
  const auto& list = *layer->scrollContainer();
  EXPECT_GT(list.verticalScrollPosition(), 0);
  // A tray near the end cannot always reach the top: at y 3000 with a maximum scroll of 2600, the
  // list stops at 2600.
  EXPECT_NEAR(list.verticalScrollPosition(), std::min(deep->y(), list.maxVerticalScrollPosition()), 1e-6);
}

}  // namespace
}  // namespace ossel::traytest
