// How the pooled views behave on their way through the pools: sleep, children,
// model actions and the texts of a blank view.
#include <any>
#include <memory>
#include <string>

#include "PoolFixture.h"
#include "configurations/ModelEvents.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "mvc/controller/OsselThumbnailLoaderController.h"
#include "mvc/model/PixieObject.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "mvc/view/components/PixieLoadProgress.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextInput.h"

namespace ossel {
namespace {

// Takes views from the pools, puts them to use, returns them and takes them again, checking what
// is cleared, what is kept and when a view listens. The two helpers build the input: a photo group
// record and a small bitmap addressed to one loader by its unique id. Model actions are broadcast
// on the fixture's model, which the pooled views share, so each view has to decide by record id or
// unique id whether an action concerns it. Nested views matter as well: returning a tray, layer or
// photo group sends its children to their own pools.
std::shared_ptr<vODataObject> photoGroup(int id, std::vector<std::string> smallThumbnails) {
  auto record = std::make_shared<vODataObject>();
  record->id = id;
  // Type 3 is what makes a tray build a PixieComponentOssel for this record.
  record->typeId = 3;
  record->pixieObject = std::make_shared<PixieObject>();
  record->pixieObject->smallThumbnailURL = smallThumbnails;
  record->pixieObject->largeThumbnailURL = smallThumbnails;
  // Only the last assignment may move the list; the two before it still need its contents to copy.
  record->pixieObject->maxPictureURL = std::move(smallThumbnails);
  return record;
}

PixieLoadedData pixelsFor(const std::string& uniqueId) {
  auto bitmap = std::make_shared<BitmapData>();
  bitmap->width = 2;
  bitmap->height = 2;
  // One value for each of the 2 x 2 pixels. The width of 2 is read back later from the texture
  // that is shown.
  bitmap->pixels.assign(4, 0xFF336699);
  return {bitmap, uniqueId};
}

using PooledViews = PoolTest;

TEST_F(PooledViews, TrayStaysAsleepFromThePoolUntilItsCallerWakesIt) {
  const auto tray = pools().getTray();
  EXPECT_TRUE(tray->sleep());
  // View and controller each report a sleep state, and the two must change together.
  EXPECT_TRUE(tray->controller()->sleep());

  tray->setSleep(false);
  EXPECT_FALSE(tray->sleep());
  EXPECT_FALSE(tray->controller()->sleep());

  pools().returnTray(tray);
  EXPECT_TRUE(tray->sleep()) << "a returned tray sleeps in the pool";
  ASSERT_EQ(pools().getTray(), tray);
  EXPECT_TRUE(tray->sleep()) << "a reused tray is not woken by the take";
}

TEST_F(PooledViews, ReusedTrayHoldsNothingFromItsEarlierUse) {
  const auto tray = pools().getTray();
  auto record = std::make_shared<vODataObject>();
  record->id = 42;
  record->name = "Groceries";
  tray->setData(record);
  tray->textInput()->setText("Groceries");
  tray->priceText()->setText("12.50");
  tray->setAsSubTray(true);
  // Index 0 is a real position, so the later check for -1 shows that the return cleared it.
  tray->setLayerIndex(0);

  // Builds a record under parent 42, the id of the tray's own record. The type selects the view: 2
  // gives a snippet and 1 a jot.
  const auto child = [](int id, int type) {
    auto item = std::make_shared<vODataObject>();
    item->id = id;
    item->typeId = type;
    item->parentId = 42;
    return item;
  };
  tray->addChildren(child(7, 2));
  tray->addChildren(child(8, 1));
  auto group = photoGroup(9, {"a_smallThumb.png"});
  group->parentId = 42;
  tray->addChildren(group);
  ASSERT_EQ(tray->items().size(), 3U);
  const auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(tray->items()[0]);
  const auto jot = std::dynamic_pointer_cast<JotComponentOssel>(tray->items()[1]);
  const auto pixie = std::dynamic_pointer_cast<PixieComponentOssel>(tray->items()[2]);
  // A cast to the wrong class gives null, so this checks both the type of each child view and that
  // the items keep the order in which they were added.
  ASSERT_TRUE(snippet && jot && pixie);
  EXPECT_TRUE(snippet->isSaved());

  pools().returnTray(tray);
  ASSERT_EQ(pools().getTray(), tray);
  EXPECT_TRUE(tray->items().empty());
  EXPECT_TRUE(tray->childIds().empty());
  EXPECT_EQ(tray->data(), nullptr);
  EXPECT_EQ(tray->textInput()->text(), "Type...");
  EXPECT_EQ(tray->priceText()->text(), "");
  EXPECT_FALSE(tray->asSubTray());
  EXPECT_EQ(tray->layerIndex(), -1);

  // Each child went back to its own pool, reset and off the tray.
  ASSERT_EQ(pools().snippetPool().size(), 1U);
  EXPECT_EQ(pools().snippetPool().front(), snippet);
  // The record's id was 7; 10000 is what a reset view reports when it has no record.
  EXPECT_EQ(snippet->id(), 10000);
  EXPECT_FALSE(snippet->isSaved());
  EXPECT_EQ(snippet->parent(), nullptr);
  ASSERT_EQ(pools().jotPool().size(), 1U);
  EXPECT_EQ(pools().jotPool().front(), jot);
  ASSERT_EQ(pools().pixiePool().size(), 1U);
  EXPECT_EQ(pools().pixiePool().front(), pixie);
  EXPECT_TRUE(pixie->loaders().empty());
  // The group's record names one small thumbnail, so exactly one loader was taken and must come
  // back. It gets here through two returns: the tray hands back the group, and the group its
  // loader.
  EXPECT_EQ(pools().imageLoaderPool().size(), 1U) << "the photo group handed its thumbnail back";
}

TEST_F(PooledViews, ReturnedLayerSleepsAndHandsItsTraysBack) {
  const auto layer = pools().getLayer();
  // hasButtonListeners() is reached through the concrete controller. The borrowed pointer is used
  // again after the return and the second take, which relies on the layer keeping the same
  // controller.
  auto* const controller = dynamic_cast<LayerComponentOsselController*>(layer->controller().get());
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->hasButtonListeners()) << "a new layer is awake";

  layer->setLayerIndex(1);
  layer->setAsSubLayer(true);
  // Each tray is put in both places the layer keeps it, the display container and the tray list,
  // because the return has to empty both. The trays are woken and given a listener so that their
  // own reset can be seen too.
  for (int index = 0; index < 2; ++index) {
    auto tray = pools().getTray();
    tray->setSleep(false);
    tray->addEventListener("selected", [](Event&) {});
    layer->childContainer()->addChild(tray);
    layer->trayDisplayList().push_back(tray);
  }

  pools().returnLayer(layer);
  EXPECT_TRUE(layer->sleep());
  EXPECT_FALSE(controller->hasButtonListeners());
  EXPECT_EQ(layer->childContainer()->numChildren(), 0);
  EXPECT_TRUE(layer->trayDisplayList().empty());
  EXPECT_EQ(layer->layerIndex(), -1);
  EXPECT_FALSE(layer->asSubLayer());
  ASSERT_EQ(pools().trayPool().size(), 2U);
  // Looks at the trays while they are still queued, so the state seen is the one the return left,
  // not one set by a later take.
  for (const auto& tray : pools().trayPool()) {
    EXPECT_TRUE(tray->sleep());
    EXPECT_FALSE(tray->hasEventListener("selected"));
  }

  ASSERT_EQ(pools().getLayer(), layer);
  // Unlike a tray, a layer is woken by the take, and its button listeners come back with it.
  EXPECT_FALSE(layer->sleep());
  EXPECT_TRUE(controller->hasButtonListeners());
}

TEST_F(PooledViews, ReturnedThumbnailLoaderIgnoresModelActionsUntilTakenAgain) {
  const auto loader = pools().getImageLoader();
  loader->setData(photoGroup(5, {"a", "b"}));
  // The id 5 matches the loader's current record, which is why the loader adopts this one.
  auto update = photoGroup(5, {"b"});
  model->broadcastAction(ModelEvents::LOADER_DATA_UPDATE, "", update);
  EXPECT_EQ(loader->data(), update) << "an awake loader follows its group's record";

  const auto group = pools().getPixie();
  loader->setPix(group.get());
  pools().returnImageLoader(loader);
  EXPECT_EQ(loader->pix(), nullptr);
  EXPECT_TRUE(loader->sleep());

  // Both actions would fit this loader, one by record id and the other by unique id, so only its
  // sleep can explain why they have no effect.
  model->broadcastAction(ModelEvents::LOADER_DATA_UPDATE, "", photoGroup(5, {}));
  model->broadcastAction(ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED, "", pixelsFor(loader->uniqueId()));
  // The return clears the link to the group but not the record, so a loader taken again still
  // carries its old data until it is given new data.
  EXPECT_EQ(loader->data(), update) << "the record stays while the loader is pooled";
  EXPECT_NE(loader->shown(), OsselThumbnailLoader::Shown::Thumbnail);

  ASSERT_EQ(pools().getImageLoader(), loader);
  // The same action that was ignored in the pool now takes effect, which shows that the take
  // connects the loader again.
  model->broadcastAction(ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED, "", pixelsFor(loader->uniqueId()));
  EXPECT_EQ(loader->shown(), OsselThumbnailLoader::Shown::Thumbnail);
  EXPECT_EQ(loader->picture()->texture()->nativeWidth(), 2);
}

TEST_F(PooledViews, ThumbnailPixelsGoOnlyToTheLoaderThatAskedForThem) {
  const auto asking = pools().getImageLoader();
  const auto other = pools().getImageLoader();
  ASSERT_NE(asking->uniqueId(), other->uniqueId());
  // Both loaders are awake and share the model, so the unique id alone decides which one shows the
  // pixels.
  model->broadcastAction(ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED, "", pixelsFor(asking->uniqueId()));
  EXPECT_EQ(asking->shown(), OsselThumbnailLoader::Shown::Thumbnail);
  EXPECT_NE(other->shown(), OsselThumbnailLoader::Shown::Thumbnail);
}

TEST_F(PooledViews, PhotoGroupShowsOneThumbnailPerPictureAndKeepsItsRecordOnNull) {
  const auto group = pools().getPixie();
  const auto record = photoGroup(3, {"a_smallThumb.png", "b_smallThumb.png"});
  group->addData(record);
  group->populateImages();
  ASSERT_EQ(group->loaders().size(), 2U);
  EXPECT_EQ(group->loaders()[0]->index(), 0);
  EXPECT_EQ(group->loaders()[1]->index(), 1);
  EXPECT_EQ(group->loaders()[0]->pix(), group.get());
  EXPECT_NE(group->loaders()[0]->x(), group->loaders()[1]->x());

  // Null is ignored here rather than clearing the group: the record and both loaders stay.
  // Emptying a group takes reset().
  group->setData(nullptr);
  EXPECT_EQ(group->data(), record);
  EXPECT_EQ(group->loaders().size(), 2U);

  // A copy of the list, so the loaders can still be examined after reset() has emptied the group's
  // own.
  const auto loaders = group->loaders();
  group->reset();
  EXPECT_TRUE(group->loaders().empty());
  EXPECT_EQ(pools().imageLoaderPool().size(), 2U);
  for (const auto& loader : loaders) {
    EXPECT_EQ(loader->parent(), nullptr);
    EXPECT_EQ(loader->pix(), nullptr);
    EXPECT_TRUE(loader->sleep());
  }
}

TEST_F(PooledViews, PhotoPageTakesOnlyItsOwnPictureAndStartsAfreshFromThePool) {
  const auto page = pools().getImageLoaderPhoto();
  page->setUniqueId("Kitchen-57-0-0-2");
  int heightReports = 0;
  page->addEventListener(OsselILPhoto::HEIGHT_CHANGE, [&heightReports](Event&) { ++heightReports; });

  model->broadcastAction(ModelEvents::PIXIE_LARGE_PROCESS_LOADING, "", PixieLoadProgress{0.5, page->uniqueId()});
  // Progress for another id must be dropped, so the ratio stays at 0.5 and does not become 0.7.
  model->broadcastAction(ModelEvents::PIXIE_LARGE_PROCESS_LOADING, "", PixieLoadProgress{0.7, "someone-else"});
  EXPECT_DOUBLE_EQ(page->ratio(), 0.5);
  model->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", pixelsFor("someone-else"));
  EXPECT_EQ(page->picture(), nullptr);
  model->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", pixelsFor(page->uniqueId()));
  ASSERT_NE(page->picture(), nullptr);
  // The picture meant for someone else must not have reported a height; only the page's own
  // picture counts.
  EXPECT_EQ(heightReports, 1);
  // The square picture, drawn as wide as the screen, fixes the page's slot.
  EXPECT_DOUBLE_EQ(page->getPreloaderHeight(), Config::appBounds.width);

  page->destroy();
  pools().returnImageLoaderPhoto(page);
  EXPECT_FALSE(page->hasEventListener(OsselILPhoto::HEIGHT_CHANGE) &&
               page->hasEventListener(ComponentEvents::COMPONENT_IMAGE_LOADED));
  // Sent under the page's own id, so a mismatch of ids cannot be the reason why the picture stays
  // null.
  model->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", pixelsFor(page->uniqueId()));
  EXPECT_EQ(page->picture(), nullptr) << "a pooled page is off the model signal";

  ASSERT_EQ(pools().getImageLoaderPhoto(), page);
  EXPECT_EQ(page->index(), -1);
  EXPECT_FALSE(page->loaded());
  // The slot was as high as the screen is wide while the square picture was loaded; reuse must
  // bring back the full height.
  EXPECT_DOUBLE_EQ(page->getPreloaderHeight(), Config::appBounds.height) << "a reused page has the stage's slot again";
}

TEST_F(PooledViews, BlankJotAndSnippetComeBackFromThePool) {
  const auto jot = pools().getJot();
  auto note = std::make_shared<vODataObject>();
  note->id = 12;
  note->name = "Ideas";
  note->content = "Buy a kite";
  jot->setData(note);
  EXPECT_EQ(jot->id(), 12);
  EXPECT_EQ(jot->readText()->text(), "Buy a kite");
  pools().returnJot(jot);
  ASSERT_EQ(pools().getJot(), jot);
  // The edit field returns to its prompt while the read text becomes empty, so a blank jot offers
  // editing first.
  EXPECT_EQ(jot->editField()->text(), "Type...");
  EXPECT_TRUE(jot->editField()->visible());
  EXPECT_EQ(jot->readText()->text(), "");
  EXPECT_EQ(jot->id(), 10000);
  EXPECT_EQ(jot->data(), nullptr);

  const auto snippet = pools().getSnippet();
  auto row = std::make_shared<vODataObject>();
  row->id = 30;
  row->name = "Milk";
  row->price = 1.5;
  snippet->setData(row);
  EXPECT_EQ(snippet->nameField()->text(), "Milk");
  // The price is shown with two decimals, so 1.5 becomes 1.50.
  EXPECT_EQ(snippet->priceText()->text(), "1.50");
  snippet->setAsSettings(true);
  snippet->setSelected(true);
  snippet->setToggle(true);
  pools().returnSnippet(snippet);
  ASSERT_EQ(pools().getSnippet(), snippet);
  // Joined with "or", so a single flag left over from the earlier use fails the check.
  EXPECT_FALSE(snippet->asSettings() || snippet->isSelected() || snippet->isToggle() || snippet->isSaved());
  EXPECT_EQ(snippet->id(), 10000);
  EXPECT_EQ(snippet->data(), nullptr);
}

}  // namespace
}  // namespace ossel
