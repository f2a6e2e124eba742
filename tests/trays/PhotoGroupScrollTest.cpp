// A photo group ignores touches on its pictures only while its tray's list really
// scrolls: a list placed by the app, a scroll ended or cut short, a closed layer and
// a pooled group never leave it thinking the list still scrolls.
#include <functional>

#include "TrayFixture.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "platform/ui/ScrollContainer.h"
#include "viewer/ViewerAppFixture.h"

namespace ossel::traytest {
namespace {

class PhotoGroupScroll : public TrayFixture {
 protected:
  // Home with 24 trays; the last, Kitchen, holds a group of four pictures.
  void storeHome() {
    for (int index = 0; index < 24; ++index) addTrayRow(2, "Room " + std::to_string(index));
    kitchen = addTrayRow(2, "Kitchen");
    viewertest::storeGroupIn(*harness, worker(), kitchen, "Kitchen",
                             viewertest::writeLandscapes(harness->storage() / "Pictures", "shelf", 4, 800, 600));
    setChildTypes(kitchen, Value::array({3}));
  }
  ScrollContainer& list() { return *layers().front()->scrollContainer(); }
  // A drag up the list, let go at rest: a real scroll that ends.
  void scrollListBy(double distance) {
    const Rectangle box = list().getBounds(nullptr);
    const Point from{box.x + box.width / 2, list().localToGlobal({0, list().viewHeight() - 40}).y};
    stage().drag(from, {from.x, from.y - distance}, 20);
    ASSERT_TRUE(harness->waitUntil([this] { return !list().isScrolling(); }, 5));
  }
  std::shared_ptr<TrayComponent> openKitchen() {
    scrollListBy(2000);
    const auto tray = trayNamed("Kitchen");
    if (!tray) return nullptr;
    tapTray(*tray);
    settle();
    const auto pix = tray->getPix();
    if (!pix || !harness->waitUntil([&] { return allShown(*tray, pix->data()->pixieObject->smallThumbnailURL.size()); })) {
      return nullptr;
    }
    return tray;
  }
  void swipeLeft(const OsselThumbnailLoader& view) {
    const Point centre = StageHarness::centerOf(view);
    stage().drag(centre, {centre.x - 320, centre.y}, 8);
    harness->pump();
    settle(1);
  }

  vODataObject kitchen;
};

TEST_F(PhotoGroupScroll, APictureSwipesAwayOnceTheListRestsHoweverItCameToRest) {
  storeHome();
  struct Case {
    const char* how;
    std::function<void()> before;  // what the user did with the list before the swipe
  };
  const std::vector<Case> cases = {
      // Opening Kitchen, the app places the list on it: no scroll of the user's.
      {"placed by the app", [] {}},
      // A drag that begins on a picture and takes it out of sight and back before the
      // finger lifts: the list still hears the lift through it.
      {"a drag over a picture that left the view",
       [&] {
         const Point from = StageHarness::centerOf(*views(*trayNamed("Kitchen")).front());
         stage().touchDown(from.x, from.y);
         for (int step = 1; step <= 20; ++step) stage().touchMove(from.x, from.y + 40 * step);
         for (int step = 19; step >= 0; --step) stage().touchMove(from.x, from.y + 40 * step);
         stage().touchUp(from.x, from.y);
         ASSERT_TRUE(harness->waitUntil([this] { return !list().isScrolling(); }, 5)) << "the list heard the lift";
       }},
      // A throw cut short by the back key closing the layer; Home opened again takes
      // the same layer, trays and photo group from the pools.
      {"a layer closed while its list flew",
       [&] {
         const Rectangle box = list().getBounds(nullptr);
         const Point from{box.x + box.width / 2, list().localToGlobal({0, 200}).y};
         stage().swipe(from, {from.x, from.y + 600}, 3);
         ASSERT_TRUE(list().isScrolling());
         ASSERT_TRUE(harness->back());
         settle();
         ASSERT_TRUE(layers().empty());
         tapSlice(2);
         ASSERT_NE(openKitchen(), nullptr);
       }},
  };
  tapSlice(2);
  auto tray = openKitchen();
  ASSERT_NE(tray, nullptr);
  std::size_t pictures = 4;
  for (const auto& step : cases) {
    SCOPED_TRACE(step.how);
    step.before();
    tray = trayNamed("Kitchen");
    ASSERT_NE(tray, nullptr);
    ASSERT_FALSE(list().isScrolling());
    EXPECT_FALSE(tray->getPix()->hasParentScroll()) << "the group knows the list rests";
    swipeLeft(*views(*tray).back());
    ASSERT_TRUE(harness->waitUntil([&] { return views(*tray).size() == pictures - 1; }, 5)) << "the picture went";
    --pictures;
  }
}

}  // namespace
}  // namespace ossel::traytest
