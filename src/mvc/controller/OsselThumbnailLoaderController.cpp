/*
 * Loads a thumbnail through the worker and handles its touches: a tap selects the picture, and a
 * drag far enough to the left deletes it. A touch is tracked from press to release, and
 * _inTransition blocks further touches while the view slides or a deletion awaits its answer.
 * Deletion runs from the drag through a fade-out to the worker, and the shared picture lists
 * change only after the worker confirms; otherwise the view slides home. Callbacks that come later
 * check a weak alive flag before using the controller.
 */
#include "mvc/controller/OsselThumbnailLoaderController.h"

#include <algorithm>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "mvc/controller/ModelWorker.h"
#include "mvc/model/IModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "platform/MessageCodec.h"
#include "platform/display/Touch.h"
#include "platform/display/TouchEvent.h"
#include "utils/DebugLog.h"
#include "workers/OsselWorker.h"

namespace ossel {
namespace {

constexpr const char* EASE_OUT = "easeOut";

// The position of the view's picture in the lists: its path in the list of its
// class, looked up where the view stands first and elsewhere after that.
std::optional<std::size_t> positionOf(const PixieObject& lists, int sizeClass, const std::string& path, int index) {
  const auto& list = sizeClass == OsselConfig::INDEX_PHOTO_MEDIUM ? lists.largeThumbnailURL : lists.smallThumbnailURL;
  // A view without a picture, or one showing the placeholder, has no place in the lists.
  if (path.empty() || path == OsselConfig::THUMB_DUMMY) return std::nullopt;
  // The view's own slot is tried first, so of two equal paths the one it stands for is found.
  // After other deletions the index can be stale or out of range, and the search below takes over.
  if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[index] == path) {
    return static_cast<std::size_t>(index);
  }
  const auto found = std::find(list.begin(), list.end(), path);
  if (found == list.end()) return std::nullopt;
  return static_cast<std::size_t>(found - list.begin());
}

void erase(std::vector<std::string>& list, std::size_t position) {
  // The three lists may differ in length, so a position past the end of one leaves that list as it
  // is.
  if (position < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
}

}  // namespace

OsselThumbnailLoaderController::OsselThumbnailLoaderController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

// The touch listener captures this controller, so it has to come off the view before the
// controller goes.
OsselThumbnailLoaderController::~OsselThumbnailLoaderController() { removeListeners(); }

OsselThumbnailLoader* OsselThumbnailLoaderController::loader() const {
  return dynamic_cast<OsselThumbnailLoader*>(view());
}

void OsselThumbnailLoaderController::reset() {
  _inTransition = false;
  _tracking = false;
}

void OsselThumbnailLoaderController::changeConfiguration(int sizeClass) {
  // Removing the old listener first keeps repeated calls from stacking handlers; a class that is
  // neither small nor medium ends up with no touch handling.
  removeListeners();
  if (view() == nullptr) return;
  if (sizeClass != OsselConfig::INDEX_PHOTO_SMALL && sizeClass != OsselConfig::INDEX_PHOTO_MEDIUM) return;
  _touchListener = view()->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
}

void OsselThumbnailLoaderController::removeListeners() {
  // An id of 0 means that nothing is hooked, which makes repeated calls harmless.
  if (view() == nullptr || _touchListener == 0) return;
  view()->removeEventListener(Event::TOUCH, _touchListener);
  _touchListener = 0;
}

// ---- loading ----

void OsselThumbnailLoaderController::loadImage(const std::string& path) {
  auto* view = loader();
  const auto worker = runningWorkerOf(model());
  if (view == nullptr || !worker) {
    DebugLog::log("thumbnail: the worker is not running; the placeholder stays");
    return;
  }
  const std::weak_ptr<bool> alive = _alive;
  worker->command(
      OsselWorker::LOAD_PIXIES,
      [this, alive](const Value& values) {
        // The flag is tested first, since loader() may be called only while the controller lives.
        if (alive.expired() || loader() == nullptr) return;
        loader()->onLoadProgress(values.is_array() && !values.empty() && values[0].is_number() ? values[0].get<double>()
                                                                                                 : 0);
      },
      [this, alive](const Value& values) {
        if (alive.expired()) return;
        // A picture, or a failure (no bitmap), goes to the view with the answer's tag.
        if (model()) {
          model()->broadcastAction(ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED, "", PixieLoadedData::fromReply(values));
        }
      },
      path, true, Config::scaleWidth, OsselConfig::addPixelsWidth, OsselConfig::addPixelsHeight, view->uniqueId());
}

// ---- touches ----

bool OsselThumbnailLoaderController::parentScrolls() const {
  const auto* view = loader();
  return view != nullptr && view->pix() != nullptr && view->pix()->hasParentScroll();
}

void OsselThumbnailLoaderController::onTouch(TouchEvent& event) {
  auto* view = loader();
  if (view == nullptr || sleep()) return;
  // Swallowing touches here keeps a second gesture from starting during a slide or a pending
  // deletion.
  if (_inTransition) {
    event.stopPropagation();
    return;
  }
  if (const Touch* began = event.getTouch(*view, TouchPhase::Began)) {
    onBegan(began->globalX, began->globalY);
  } else if (const Touch* moved = event.getTouch(*view, TouchPhase::Moved)) {
    onMoved(event, moved->globalX);
  } else if (const Touch* ended = event.getTouch(*view, TouchPhase::Ended)) {
    onEnded(ended->globalX);
  }
}

void OsselThumbnailLoaderController::onBegan(double x, double /*y*/) {
  // A press while the parent scrolls belongs to the scroll; leaving it untracked makes its later
  // moves and release do nothing here.
  if (parentScrolls()) {
    _tracking = false;
    return;
  }
  _tracking = true;
  _startX = x;
  // Filling the history with the start position makes the first movement step zero instead of a
  // jump.
  _moves = {x, x, x};
  _homeX = loader()->x();
  _homeY = loader()->y();
}

void OsselThumbnailLoaderController::onMoved(TouchEvent& event, double x) {
  if (!_tracking || parentScrolls()) return;
  // The history is updated even for moves too small to drag, so the following step is measured
  // from recent positions.
  _moves = {_moves[1], _moves[2], x};
  // Only a drag to the left of the start by at least MAX_MOVE moves the view; a drag to the right
  // does not.
  if (x > _startX - MAX_MOVE) return;
  auto* view = loader();
  // The view follows the finger one move behind. From a start at 300, a move to 280 gives the
  // history 300, 300, 280 and no shift; a move to 260 gives 300, 280, 260 and a shift of -20 times
  // FOLLOW_FACTOR.
  view->setX(view->x() + FOLLOW_FACTOR * (_moves[1] - _moves[0]));
  // Past this share of the width the deletion begins during the drag, without waiting for the
  // release.
  if (x >= _startX - DELETE_SHARE * view->width()) return;
  event.stopPropagation();
  // With tracking off, the release that follows neither selects the picture nor slides the view
  // home.
  _tracking = false;
  _inTransition = true;
  // A false answer stops the deletion here and lets touches through again.
  if (!view->hasDeleteTutorial(_homeX, _homeY)) {
    _inTransition = false;
    return;
  }
  startDelete();
}

void OsselThumbnailLoaderController::onEnded(double x) {
  if (!_tracking) return;
  _tracking = false;
  auto* view = loader();
  const bool scrolling = parentScrolls();
  // Distance is measured both ways, so a release close to the start counts as a tap, unless the
  // parent has begun to scroll.
  if (std::abs(x - _startX) <= MAX_MOVE && !scrolling) view->onSelect();
  if (view->x() != view->area().x) slideHome();
}

void OsselThumbnailLoaderController::slideHome() {
  auto* view = loader();
  _inTransition = true;
  const std::weak_ptr<bool> alive = _alive;
  // Alpha goes back to 1 because the view may come here already faded out by startDelete.
  QuorAnimator::justTween(view, {{"x", view->area().x}, {"alpha", 1}}, SLIDE_SECONDS, EASE_OUT,
                          [this, alive](DisplayObject*) {
                            if (!alive.expired()) _inTransition = false;
                          });
}

void OsselThumbnailLoaderController::startDelete() {
  auto* view = loader();
  const std::weak_ptr<bool> alive = _alive;
  // The view fades while sliding half its width past the left edge, to x = -100 for a width of
  // 200. _inTransition is still set from onMoved and stays so until the deletion is settled.
  QuorAnimator::justTween(view, {{"x", -0.5 * view->width()}, {"alpha", 0}}, SLIDE_SECONDS, EASE_OUT,
                          [this, alive](DisplayObject*) {
                            if (!alive.expired()) deletePicture();
                          });
}

// The lists change only once the worker has stored the group without the picture.
void OsselThumbnailLoaderController::deletePicture() {
  auto* view = loader();
  if (view == nullptr) return;
  auto group = view->pix() != nullptr ? view->pix()->data() : nullptr;
  const auto worker = runningWorkerOf(model());
  const auto position = group && group->pixieObject
                            ? positionOf(*group->pixieObject, view->typeSize(), view->path(), view->index())
                            : std::nullopt;
  if (!worker || !position) {
    // Nothing to delete (a picture still being stored, or no worker): it comes back.
    _inTransition = false;
    return slideHome();
  }
  const PixieObject& lists = *group->pixieObject;
  // The position was found in one list only, so it is checked against each of the others; a list
  // too short gives an empty URL instead of a read out of range.
  const std::string smallUrl = *position < lists.smallThumbnailURL.size() ? lists.smallThumbnailURL[*position] : "";
  const std::string pictureUrl = *position < lists.maxPictureURL.size() ? lists.maxPictureURL[*position] : "";
  vODataObject without = group->clone();
  // The copy gets its own lists, so erasing from them leaves the displayed group untouched until
  // the worker has answered.
  without.pixieObject = std::make_shared<PixieObject>(lists);
  // Entries at the same position belong to the same picture, so all three lists lose that
  // position: deleting 1 of 0, 1, 2 keeps 0 and 2 in each.
  for (auto* list : {&without.pixieObject->smallThumbnailURL, &without.pixieObject->largeThumbnailURL,
                     &without.pixieObject->maxPictureURL}) {
    erase(*list, *position);
  }
  // Path and class are copied now so that the answer is matched to the picture that was dragged
  // away, whatever the view holds by then.
  const std::string path = view->path();
  const int sizeClass = view->typeSize();
  const std::weak_ptr<bool> alive = _alive;
  worker->command(
      OsselWorker::DELETE_PIXIES, nullptr,
      [this, alive, group, path, sizeClass](const Value& values) {
        if (alive.expired() || loader() == nullptr) return;
        // Only an answer whose first value decodes as a message counts as stored; an empty or
        // unreadable one is a refusal.
        const bool stored = values.is_array() && !values.empty() && MessageCodec::fromByteArray(values[0]).has_value();
        if (!stored) {
          DebugLog::log("thumbnail: the worker kept the picture; it stays");
          _inTransition = false;
          return slideHome();
        }
        // The lists are shared by the group and all its views: all see the change.
        if (group->pixieObject) {
          // The position is looked up afresh because the lists may have changed since the request:
          // a picture sent from position 2 may now stand at 1, and one already gone is left alone.
          if (const auto at = positionOf(*group->pixieObject, sizeClass, path, loader()->index())) {
            for (auto* list : {&group->pixieObject->smallThumbnailURL, &group->pixieObject->largeThumbnailURL,
                               &group->pixieObject->maxPictureURL}) {
              erase(*list, *at);
            }
          }
        }
        // The view receives the shortened group and touches are unblocked before onDelete runs, so
        // that call finds the new state.
        loader()->setData(group);
        _inTransition = false;
        loader()->onDelete();
      },
      MessageCodec::toByteArray(without.toValue()), smallUrl, pictureUrl);
}

}  // namespace ossel
