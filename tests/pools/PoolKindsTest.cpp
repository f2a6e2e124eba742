// What every one of the seven pools does alike: building, order, double returns,
// the place of a reused view and the listeners a return strips.
#include <algorithm>
#include <string>
#include <vector>

#include "PoolFixture.h"
#include "mvc/controller/IComponentController.h"
#include "platform/display/Event.h"
#include "platform/display/Sprite.h"

namespace ossel {
namespace {

// Wraps one pool behind the same static names as the other kind structs here, so that one set of
// typed tests can run against them all. A test takes a view with take(), changes it, hands it back
// with give() and looks at the idle queue through pool(). The differences between the pools sit in
// two traits: SETS_ALPHA decides whether the alpha is checked after reuse, and strippedEvents()
// names the listener types a return has to remove. The pools are a shared singleton, so the tests
// depend on PoolTest emptying them on both sides.
struct LayerKind {
  using View = LayerComponentOssel;
  static std::shared_ptr<View> take() { return pools().getLayer(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnLayer(view); }
  static const auto& pool() { return pools().layerPool(); }
  // False skips the alpha check for layers: the reuse test then requires only x and y to be back
  // at 0.
  static constexpr bool SETS_ALPHA = false;
  // The empty list is a claim too: all ten types attached by the listener test have to survive a
  // layer's return.
  static std::vector<std::string> strippedEvents() { return {}; }
};

struct TrayKind {
  using View = TrayComponent;
  static std::shared_ptr<View> take() { return pools().getTray(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnTray(view); }
  static const auto& pool() { return pools().trayPool(); }
  static constexpr bool SETS_ALPHA = true;
  // The list is checked in both directions, so a change to what returnTray() strips has to be made
  // here as well.
  static std::vector<std::string> strippedEvents() {
    return {"componentDelete", "selected", "componentVerticalChange"};
  }
};

struct SnippetKind {
  using View = SnippetComponentOssel;
  static std::shared_ptr<View> take() { return pools().getSnippet(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnSnippet(view); }
  static const auto& pool() { return pools().snippetPool(); }
  static constexpr bool SETS_ALPHA = true;
  static std::vector<std::string> strippedEvents() {
    return {"componentDelete", "componentSavedPrice", "componentSaved", "snipSelection"};
  }
};

struct JotKind {
  using View = JotComponentOssel;
  static std::shared_ptr<View> take() { return pools().getJot(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnJot(view); }
  static const auto& pool() { return pools().jotPool(); }
  static constexpr bool SETS_ALPHA = true;
  static std::vector<std::string> strippedEvents() { return {"addedToStage", "componentDelete", "componentSaved"}; }
};

struct PixieKind {
  using View = PixieComponentOssel;
  static std::shared_ptr<View> take() { return pools().getPixie(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnPixie(view); }
  static const auto& pool() { return pools().pixiePool(); }
  static constexpr bool SETS_ALPHA = true;
  static std::vector<std::string> strippedEvents() {
    return {"componentSaved", "componentDelete", "componentVerticalChange"};
  }
};

struct ThumbnailKind {
  using View = OsselThumbnailLoader;
  static std::shared_ptr<View> take() { return pools().getImageLoader(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnImageLoader(view); }
  static const auto& pool() { return pools().imageLoaderPool(); }
  static constexpr bool SETS_ALPHA = true;
  static std::vector<std::string> strippedEvents() {
    return {"imageLoaded", "imageLoadedError", "componentVerticalChange", "selected", "componentDelete",
            "componentSaved"};
  }
};

struct PhotoKind {
  using View = OsselILPhoto;
  static std::shared_ptr<View> take() { return pools().getImageLoaderPhoto(); }
  static void give(const std::shared_ptr<View>& view) { pools().returnImageLoaderPhoto(view); }
  static const auto& pool() { return pools().imageLoaderPoolPhoto(); }
  static constexpr bool SETS_ALPHA = true;
  static std::vector<std::string> strippedEvents() {
    // Unlike the thumbnail list, this one leaves out imageLoadedError, so that listener must still
    // be there after a photo page is returned.
    return {"imageLoaded", "componentVerticalChange", "selected", "componentDelete", "componentSaved"};
  }
};

// Every event type that some pool strips, and one that none does.
const std::vector<std::string>& allEventTypes() {
  // Built once and handed out by reference. A type that a kind lists but this vector lacks would
  // never be attached or checked, so a newly stripped type has to be added in both places.
  static const std::vector<std::string> types = {
      "componentDelete", "componentVerticalChange", "componentSaved", "componentSavedPrice", "snipSelection",
      "selected",        "imageLoaded",             "imageLoadedError", "addedToStage",       "parentsOwnEvent"};
  return types;
}

template <typename Kind>
class PoolKind : public PoolTest {};

using Kinds = ::testing::Types<LayerKind, TrayKind, SnippetKind, JotKind, PixieKind, ThumbnailKind, PhotoKind>;
TYPED_TEST_SUITE(PoolKind, Kinds);

TYPED_TEST(PoolKind, TakesFromAnEmptyPoolBuildDistinctViewsWithTheModel) {
  const auto first = TypeParam::take();
  const auto second = TypeParam::take();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // The explicit this-> is needed because the fixture is a template base class, where a plain
  // member name would not be looked up.
  EXPECT_EQ(first->model(), this->model);
  ASSERT_TRUE(first->controller() && second->controller());
  EXPECT_NE(first->controller(), second->controller());
  EXPECT_EQ(first->controller()->view(), first.get());
  // Views in use are not in the queue; it holds idle ones only.
  EXPECT_TRUE(TypeParam::pool().empty());
}

TYPED_TEST(PoolKind, HandsViewsBackFirstInFirstOutWithoutBuildingThemAgain) {
  const auto first = TypeParam::take();
  const auto second = TypeParam::take();
  // Kept from before the return, so that a controller built anew on reuse would show up as a
  // different pointer.
  const auto firstController = first->controller();
  TypeParam::give(first);
  TypeParam::give(second);
  EXPECT_EQ(TypeParam::pool().size(), 2U);

  EXPECT_EQ(TypeParam::take(), first);
  EXPECT_EQ(first->controller(), firstController) << "a reused view is not initialised again";
  EXPECT_EQ(TypeParam::take(), second);
  EXPECT_TRUE(TypeParam::pool().empty());
}

TYPED_TEST(PoolKind, IgnoresASecondReturnOfAnIdleView) {
  const auto view = TypeParam::take();
  TypeParam::give(view);
  TypeParam::give(view);
  // A null return must be ignored as well: the queue still has one entry after three calls.
  TypeParam::give(nullptr);
  EXPECT_EQ(TypeParam::pool().size(), 1U);
  EXPECT_EQ(TypeParam::take(), view);
  // The variable still owns the first view, so a newly built one cannot have the same address.
  EXPECT_NE(TypeParam::take(), view) << "the view was queued once, so the next take builds a new one";
}

TYPED_TEST(PoolKind, PlacesAReusedViewAtTheOrigin) {
  const auto view = TypeParam::take();
  // Values other than the expected 0, 0 and 1, so the checks fail if nothing resets them. They run
  // after the second take, which leaves open whether the return or the take does the reset.
  view->setPosition(40, 70);
  view->setAlpha(0.25);
  TypeParam::give(view);
  ASSERT_EQ(TypeParam::take(), view);
  EXPECT_DOUBLE_EQ(view->x(), 0);
  EXPECT_DOUBLE_EQ(view->y(), 0);
  if (TypeParam::SETS_ALPHA) {
    EXPECT_DOUBLE_EQ(view->alpha(), 1);
  }
}

TYPED_TEST(PoolKind, ReturnStripsExactlyTheListenersThatParentsAttach) {
  const auto view = TypeParam::take();
  for (const auto& type : allEventTypes()) view->addEventListener(type, [](Event&) {});
  TypeParam::give(view);

  const auto stripped = TypeParam::strippedEvents();
  for (const auto& type : allEventTypes()) {
    // Comparing with the negated flag catches both a listener left behind and one removed without
    // need.
    const bool expectStripped = std::find(stripped.begin(), stripped.end(), type) != stripped.end();
    EXPECT_EQ(view->hasEventListener(type), !expectStripped) << type;
  }
}

TYPED_TEST(PoolKind, TakesAViewOffADisplayListItWasLeftOn) {
  const auto parent = std::make_shared<Sprite>();
  const auto view = TypeParam::take();
  // The view goes back while still a child, so the return itself has to detach it, seen from the
  // view and from the parent.
  parent->addChild(view);
  TypeParam::give(view);
  EXPECT_EQ(view->parent(), nullptr);
  EXPECT_EQ(parent->numChildren(), 0);
}

}  // namespace
}  // namespace ossel
