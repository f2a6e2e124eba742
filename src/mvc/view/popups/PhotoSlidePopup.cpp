/*
 * Shows a record's pictures as pooled pages stacked in a scrolling list, and runs the viewer's
 * opening, closing, lazy loading, touches and pinching. setData stores the request and a copy of
 * its record; show then returns the old pages to the pool and takes a new one for each picture
 * address. While it is open, onUpdate and the scroll events decide from each page's top edge
 * whether it is shown or hidden. The ways out meet in cleanUp, reached through the closing tween
 * or directly from forceClose. The flags _isClosed, _inTransition and _paused, with the base's
 * animating state, decide which touches and events are still acted on. initialize must run before
 * setData or show, because both use the parts it builds.
 */
#include "mvc/view/popups/PhotoSlidePopup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "manager/OsselPoolManager.h"
#include "mvc/controller/ModelWorker.h"
#include "mvc/controller/PhotoSlideAddFlow.h"
#include "mvc/controller/TouchBackPhotoController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/popups/PhotoSlideButtons.h"
#include "mvc/view/popups/PhotoSlideHeading.h"
#include "platform/display/Button.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollContainer.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "utils/Utils.h"
#include "workers/OsselWorker.h"

namespace ossel {
namespace {

constexpr const char* EASE_OUT = "easeOut";
constexpr const char* BACKGROUND_TEXTURE = "background_app";
constexpr const char* NAME_SEPARATOR = "::";
constexpr double PINCH_GLOW_ALPHA = 0.9;
constexpr double PINCH_GLOW_BLUR = 14;

// "A::B" gives {"A", "B"} and "A::" gives {"A", ""}. An empty name gives one empty part, so the
// result has at least one element.
std::vector<std::string> splitName(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = name.find(NAME_SEPARATOR, start);
    parts.push_back(name.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    // The 2 is the length of NAME_SEPARATOR and has to change with it.
    start = at + 2;
  }
  return parts;
}

}  // namespace

PhotoSlidePopup::PhotoSlidePopup(std::shared_ptr<IModel> model) : Popup(std::move(model)) {
  // The parameter has already been moved into the base, so the model is read back through the
  // accessor.
  _addFlow = std::make_unique<PhotoSlideAddFlow>(*this, this->model());
}

PhotoSlidePopup::~PhotoSlidePopup() {
  // The flow was handed a reference to this popup, so it goes first, while the pages and the other
  // parts still exist.
  _addFlow.reset();
  for (const auto& page : _pages) {
    page->removeEventListeners(OsselILPhoto::HEIGHT_CHANGE);
    page->removeEventListeners(ComponentEvents::COMPONENT_IMAGE_LOADED);
    page->destroy();
  }
}

// ---- building ----

void PhotoSlidePopup::initialize() {
  setType(0);
  createContainer();
  createOverlay();
  // The swipe length in whole pixels: a stage 1080 wide gives 675.
  _maxMove = std::floor(SWIPE_SHARE * appWidth());
  // The listeners attach to the list, the heading and the buttons, so createContainer has to come
  // before this.
  listenToTouches();
  _addFlow->initialize();
  setScale(0);
  setAlpha(0);
  setVisible(false);
}

void PhotoSlidePopup::createContainer() {
  auto root = std::make_shared<Sprite>();
  // The manager puts the popup's origin on the stage centre: the root's own space is
  // then the stage's.
  root->setPivot(appWidth() / 2.0, appHeight() / 2.0);
  addChild(root);
  setRootContainer(root);
  // The layers are added from back to front: list, buttons, heading, pinch layer.
  buildList();
  _buttonLayer = root->addChild(std::make_shared<Sprite>());
  _buttonLayer->setName("photoSlideButtons");
  _buttons = std::make_unique<PhotoSlideButtons>(*_buttonLayer);
  _heading = root->addChild(std::make_shared<PhotoSlideHeading>());
  buildPinchLayer();
  setBgContainer(_listLayer);
  setUiContainer(_buttonLayer);
}

// The list's own background covers the stage, so the viewer needs no dimming overlay.
void PhotoSlidePopup::createOverlay() {}

void PhotoSlidePopup::buildList() {
  _listLayer = container()->addChild(std::make_shared<Sprite>());
  _listLayer->setName("photoSlideList");
  _background = MyResource::getInstance().getImage(BACKGROUND_TEXTURE);
  // A picture without a size is left unscaled, which avoids a division by zero. Otherwise the two
  // axes are scaled separately, so the picture fills the stage whatever its proportions.
  if (_background->width() > 0 && _background->height() > 0) {
    _background->setScaleX(appWidth() / _background->width());
    _background->setScaleY(appHeight() / _background->height());
  }
  _listLayer->addChild(_background);
  _list = std::make_shared<ScrollContainer>();
  _list->setName("photoSlideScroller");
  _list->setSize(appWidth(), appHeight());
  _list->setVerticalScrollPolicy(ScrollPolicy::On);
  _list->setHorizontalScrollPolicy(ScrollPolicy::Off);
  auto scrollBar = Utils::getSimpleScrollbarVertical();
  scrollBar->setTouchable(false);  // a finger there still scrolls and swipes the list
  _list->setVerticalScrollBar(std::move(scrollBar));
  _listLayer->addChild(_list);
}

void PhotoSlidePopup::buildPinchLayer() {
  _pinchLayer = container()->addChild(std::make_shared<Sprite>());
  _pinchLayer->setName("photoSlidePinch");
  _pinchBackdrop = std::make_shared<Quad>(appWidth(), appHeight(), 0x000000);
  _pinchBackdrop->setName("photoSlideBackdrop");
  _pinchBackdrop->setAlpha(0);
  _pinchLayer->addChild(_pinchBackdrop);
  _pinchLayer->setVisible(false);
  _backdropController = std::make_unique<TouchBackPhotoController>(_pinchBackdrop);
}

void PhotoSlidePopup::listenToTouches() {
  const std::weak_ptr<bool> alive = _alive;
  _list->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  _heading->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouchTray(*touch);
  });
  _buttons->exit()->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouchExit(*touch);
  });
  _buttons->camera()->addEventListener(Event::TRIGGERED, [this](Event&) {
    _addFlow->onButton(PhotoSlideAddFlow::Source::Camera);
  });
  _buttons->gallery()->addEventListener(Event::TRIGGERED, [this](Event&) {
    _addFlow->onButton(PhotoSlideAddFlow::Source::Gallery);
  });
  _list->addEventListener(ScrollContainer::SCROLL_START, [this](Event&) { triggerImageLoaders(); });
  _list->addEventListener(ScrollContainer::SCROLL_COMPLETE, [this](Event&) { triggerImageLoaders(); });
  addEventListener(Event::REMOVED_FROM_STAGE, [this](Event& event) {
    // The target check limits this to the popup's own removal. A viewer that is closing or closed
    // is left out, because cleanUp does the work there.
    if (event.target() == this && !_isClosed) pause();
  });
}

// ---- the request ----

void PhotoSlidePopup::setData(const voPhotoObject& request) {
  _request = request;
  _trayId = request.trayId;
  // The viewer works on its own clone. A request without a record leaves _record null, and the
  // heading then gets an empty name and domain 1.
  _record = request.vo ? std::make_shared<vODataObject>(request.vo->clone()) : nullptr;
  _headerList = splitName(_record ? _record->name : "");
  _heading->update(_headerList, _record ? _record->domainId : 1);
}

// Replaces the record and keeps the stored request in step with a clone of it; null is ignored.
// The heading's name parts stay as setData split them.
void PhotoSlidePopup::setRecord(std::shared_ptr<vODataObject> record) {
  if (!record) return;
  _record = std::move(record);
  if (_request) _request->vo = _record->clone();
}

bool PhotoSlidePopup::isShowingRequest() const {
  return !_isClosed && !_paused && !isAnimating() && visible() && _request.has_value() && _record != nullptr;
}

bool PhotoSlidePopup::isScrolling() const { return _list && _list->isScrolling(); }

// Record 7 named "A", index 2, count 2 gives "A-7-2-2-" followed by INDEX_PHOTO_FULL. Without a
// record the name is empty and the id is -1.
std::string PhotoSlidePopup::tagFor(int index, int count) const {
  const std::string name = _record ? _record->name : "";
  const std::string id = std::to_string(_record ? _record->id : -1);
  return name + "-" + id + "-" + std::to_string(index) + "-" + std::to_string(count) + "-" +
         std::to_string(OsselConfig::INDEX_PHOTO_FULL);
}

// ---- show ----

void PhotoSlidePopup::onShow() {
  if (isAnimating()) {
    // Closing: the request is shown once the close has ended.
    _pendingShow = true;
    return;
  }
  show();
  onShowComplete();
}

void PhotoSlidePopup::onShowComplete(Event* /*event*/) {}

void PhotoSlidePopup::show() {
  _pendingShow = false;
  _paused = false;
  QuorAnimator::removeTween(this);
  setVisible(true);
  setScale(1);
  setAlpha(1);
  setPosition(appWidth() / 2.0, appHeight() / 2.0);
  _buttons->stop();
  _buttons->hideAddButtons();
  // This is the resting position: slideOut measures its travel from _showX, and cleanUp puts x
  // back to it.
  _showX = x();
  _showY = y();
  returnPages();
  if (_request) {
    // The tray names are read when the viewer is shown, not when setData is called. A negative
    // sub-tray id puts null in the second place.
    const bool subTray = OsselConfig::currentSubTrayId >= 0;
    _request->trayTree = Value::array({OsselConfig::currentTrayName,
                                       subTray ? Value(OsselConfig::currentSubTrayName) : Value(nullptr)});
  }
  updateHeadings();
  populatePages();
  _list->scrollToPosition(0, 0, 0);
  _buttons->showUIButtons();
  // Cleared last: after a close, touches, pinches and scroll events that arrive while the pages
  // are being rebuilt are still ignored.
  _isClosed = false;
}

void PhotoSlidePopup::updateHeadings() {
  _heading->update(_headerList, _record ? _record->domainId : 1);
}

// ---- pages ----

std::shared_ptr<OsselILPhoto> PhotoSlidePopup::takePage() {
  auto page = OsselPoolManager::getInstance().getImageLoaderPhoto();
  const std::weak_ptr<bool> alive = _alive;
  // The weak token turns a pinch callback that fires after the popup is gone into a no-op.
  page->setCanPinchCallback([this, alive](OsselILPhoto& pinched) {
    if (!alive.expired()) onPinch2(pinched);
  });
  page->setAfterPinchCallback([this, alive](OsselILPhoto& restored) {
    if (!alive.expired()) onPinchStop(restored);
  });
  // Either event can mean a new page height, which moves every page below it.
  page->addEventListener(OsselILPhoto::HEIGHT_CHANGE, [this](Event&) { arrangeImageLoaders(); });
  page->addEventListener(ComponentEvents::COMPONENT_IMAGE_LOADED, [this](Event&) { arrangeImageLoaders(); });
  return page;
}

void PhotoSlidePopup::populatePages() {
  // Without a request, a record or its pixieObject the list stays empty.
  if (!_request || !_record || !_record->pixieObject) return;
  const auto& urls = _record->pixieObject->maxPictureURL;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    auto page = takePage();
    const int index = static_cast<int>(i);
    page->setIndex(index);
    // Here the index also serves as the count, whereas showAddedPicture passes the number of
    // pages. The fourth page is tagged 3-3 here but 3-4 when its picture was added later.
    page->setUniqueId(tagFor(index, index));
    page->setSavedPath(urls[i]);
    page->setPath(urls[i]);
    _list->addContent(page);
    page->setDefault();
    _pages.push_back(std::move(page));
  }
  arrangeImageLoaders();
}

std::shared_ptr<OsselILPhoto> PhotoSlidePopup::appendPlaceholderPage() {
  auto page = takePage();
  page->setIndex(static_cast<int>(_pages.size()));
  _list->addContent(page);
  page->setDefault();
  _pages.push_back(page);
  // This sets the new page's y, which the jump below reads. The jump is capped at the end of the
  // list: a page at 3000 with a maximum of 2500 scrolls to 2500.
  arrangeImageLoaders();
  // A jump, not a glide: the list does not count as scrolling, so the buttons answer.
  _list->scrollToPosition(0, std::min(page->y(), _list->maxVerticalScrollPosition()), 0);
  return page;
}

void PhotoSlidePopup::showAddedPicture(OsselILPhoto& page, const std::string& url) {
  const auto found = std::find_if(_pages.begin(), _pages.end(), [&page](const auto& held) { return held.get() == &page; });
  // The page may have left the list before its picture was stored; the picture is then not put on
  // it.
  if (found == _pages.end()) return;
  const int index = static_cast<int>(found - _pages.begin());
  page.setUniqueId(tagFor(index, static_cast<int>(_pages.size())));
  page.setSavedPath(url);
  page.setScale(1);
  // A paused viewer only notes the path and does not start the large load.
  if (_paused) return page.setPath(url);
  page.loadLargeImage(url);
}

void PhotoSlidePopup::removePage(const std::shared_ptr<OsselILPhoto>& page) {
  const auto found = std::find(_pages.begin(), _pages.end(), page);
  if (found == _pages.end()) return;
  // A pinched page first goes back to the list. Otherwise the pinch layer would stay up and the
  // list would stay locked with no page to release them.
  if (_pinchedPage == page) endPinch();
  page->removeEventListeners(OsselILPhoto::HEIGHT_CHANGE);
  _pages.erase(found);
  page->removeFromParent();
  page->destroy();
  page->reset();
  OsselPoolManager::getInstance().returnImageLoaderPhoto(page);
  arrangeImageLoaders();
}

// Stacks the pages by their heights and renumbers them: heights 800, 600 and 700 give tops 0, 800
// and 1400. It runs after each change to the pages or their heights, so index, origPt and position
// agree.
void PhotoSlidePopup::arrangeImageLoaders() {
  double top = 0;
  for (std::size_t i = 0; i < _pages.size(); ++i) {
    OsselILPhoto& page = *_pages[i];
    page.setIndex(static_cast<int>(i));
    page.setOrigPt({0, top});
    // The pinched page lies in another layer and keeps its place there. Its slot in the list stays
    // reserved, and origPt records where endPinch must put it back.
    if (&page != _pinchedPage.get()) page.setPosition(0, top);
    top += page.getPreloaderHeight();
  }
  _list->readjustLayout();
}

// With the list at 0, its content at -1500 and the page at 2000, the top is 500. A pinched page
// has another parent, so its own y is returned.
double PhotoSlidePopup::pageTop(const OsselILPhoto& page) const {
  if (page.parent() != _list->content().get()) return page.y();
  return _list->y() + _list->content()->y() + page.y();
}

void PhotoSlidePopup::returnPages() {
  // The pinch ends before the loop, so the held page is back in the list and the scroll policies
  // are restored before the pages go to the pool.
  endPinch();
  _addFlow->reset();
  auto& pool = OsselPoolManager::getInstance();
  for (const auto& page : _pages) {
    page->resetForDeletion();
    page->removeEventListeners(OsselILPhoto::HEIGHT_CHANGE);
    page->removeFromParent();
    page->destroy();
    pool.returnImageLoaderPhoto(page);
  }
  _pages.clear();
  _list->readjustLayout();
}

// ---- the lazy window ----

void PhotoSlidePopup::onUpdate() {
  if (_paused || _pages.empty()) return;
  const double stageHeight = appHeight();
  const double upperLimit = UPPER_LIMIT_SHARE * stageHeight;
  const double lowerLimit = std::floor(LOWER_LIMIT_SHARE * stageHeight);
  // Pages come and go while their answers arrive: walk a copy.
  const auto pages = _pages;
  for (const auto& page : pages) {
    const double top = pageTop(*page);
    // The stage height stands in for the page's height. On a stage 1000 high the limits are -100
    // and 1100, so a page is shown while its top is above -1100 and at most 1100.
    if (top + stageHeight > upperLimit && top <= lowerLimit) {
      page->forceShow();
    } else {
      page->forceHide();
    }
    page->onUpdate();
  }
}

// At a scroll's start and end the pages on the screen ask for their pictures; pages
// outside the lazy window let theirs go.
void PhotoSlidePopup::triggerImageLoaders() {
  if (_isClosed || _paused) return;
  const double stageHeight = appHeight();
  const double upperLimit = UPPER_LIMIT_SHARE * stageHeight;
  const double lowerLimit = std::floor(LOWER_LIMIT_SHARE * stageHeight);
  const auto pages = _pages;
  for (const auto& page : pages) {
    const double top = pageTop(*page);
    // The showing range is narrower than in onUpdate. On a stage 1000 high a top of 900 shows the
    // page, 1050 leaves it as it is and 1101 hides it.
    if (-stageHeight < top && top < stageHeight) {
      page->forceShow();
    } else if (top > lowerLimit || top + stageHeight < upperLimit) {
      page->forceHide();
    }
  }
}

// ---- touches ----

void PhotoSlidePopup::onTouch(TouchEvent& event) {
  if (_inTransition || _isClosed || _paused) return;
  if (const Touch* began = event.getTouch(*_list, TouchPhase::Began)) {
    _touchStartX = began->globalX;
    _buttons->showUIButtons();
  } else if (event.getTouch(*_list, TouchPhase::Hover) != nullptr) {
    _buttons->showUIButtons();
  } else if (const Touch* moved = event.getTouch(*_list, TouchPhase::Moved)) {
    _buttons->showUIButtons();
    // Positive for a move to the left. On a stage 1080 wide, a touch that began at 900 closes the
    // viewer on reaching 225, a distance of 675; the second condition asks for more than 432.
    const double distance = _touchStartX - moved->globalX;
    if (distance >= _maxMove && distance > SWIPE_WIDTH_SHARE * appWidth()) {
      event.stopPropagation();
      slideOut();
    }
  }
}

void PhotoSlidePopup::onTouchTray(TouchEvent& event) {
  if (isAnimating() || _inTransition || _isClosed) return;
  if (event.getTouch(*_heading, TouchPhase::Ended) != nullptr) onHide();
}

void PhotoSlidePopup::onTouchExit(TouchEvent& event) {
  if (isAnimating() || _inTransition || _isClosed) return;
  // The exit button acts when the finger goes down, whereas the heading waits for the finger to
  // lift.
  if (event.getTouch(*_buttons->exit(), TouchPhase::Began) != nullptr) slideOut();
}

void PhotoSlidePopup::slideOut() {
  if (_inTransition) return;
  _inTransition = true;
  const std::weak_ptr<bool> alive = _alive;
  QuorAnimator::justTween(this, {{"x", _showX - appWidth()}}, SLIDE_OUT_SECONDS, EASE_OUT, [this, alive](DisplayObject*) {
    if (alive.expired()) return;
    // Made transparent before x is put back, so the popup does not flash up again at its resting
    // place. onHide then runs the usual close.
    setAlpha(0);
    setX(_showX);
    _inTransition = false;
    onHide();
  });
}

// ---- close ----

void PhotoSlidePopup::onHide() {
  if (isAnimating()) return;  // a close is already running
  // From here until onHideComplete, onShow only notes a pending request. _isClosed is set at the
  // start of the tween, so touches and pinches stop working at once.
  setIsAnimating(true);
  _isClosed = true;
  _buttons->stop();
  const std::weak_ptr<bool> alive = _alive;
  QuorAnimator::justTween(this, {{"scaleX", 0}, {"scaleY", 0}, {"alpha", 0}}, CLOSE_SECONDS, EASE_OUT,
                          [this, alive](DisplayObject*) {
                            if (!alive.expired()) onHideComplete();
                          });
}

void PhotoSlidePopup::onHideComplete(Event* /*event*/) {
  setIsAnimating(false);
  // The old pages must go before a pending show runs, or cleanUp would take away the new pages and
  // hide the popup again.
  cleanUp();
  if (_pendingShow) {
    show();
    onShowComplete();
  }
}

// Closes without a tween, so it resets by hand the flags that the tween callbacks would clear. A
// pending show is dropped.
void PhotoSlidePopup::forceClose() {
  QuorAnimator::removeTween(this);
  setScale(0);
  setAlpha(0);
  _isClosed = true;
  _inTransition = false;
  _pendingShow = false;
  setIsAnimating(false);
  cleanUp();
}

void PhotoSlidePopup::cleanUp() {
  setX(_showX);
  _buttons->stop();
  returnPages();
  // endPinch restores these only when a page is pinched; setting them here covers a close without
  // one.
  _list->setVerticalScrollPolicy(ScrollPolicy::On);
  _list->setHorizontalScrollPolicy(ScrollPolicy::Off);
  _backdropController->setCurrentPhoto(nullptr);
  setVisible(false);
  // The cache is emptied only when a worker is running, and its answer is ignored.
  if (const auto worker = runningWorkerOf(model())) {
    worker->command(OsselWorker::CLEAR_PIXIE_CACHE, [](const Value&) {}, [](const Value&) {}, false);
  }
}

// Another popup took the viewer's place: nothing of it runs or holds pictures any more.
void PhotoSlidePopup::pause() {
  _paused = true;
  _pendingShow = false;
  _buttons->stop();
  endPinch();
  for (const auto& page : _pages) page->forceHide();
}

// ---- pinch ----

void PhotoSlidePopup::onPinch2(OsselILPhoto& page) {
  // One page at a time: a second pinch is ignored until endPinch has released the first.
  if (_pinchedPage || _isClosed || _paused) return;
  const auto found = std::find_if(_pages.begin(), _pages.end(), [&page](const auto& held) { return held.get() == &page; });
  if (found == _pages.end()) return;
  _list->stopScrolling();
  // With scrolling off in both directions the list stays still under the fingers.
  _list->setVerticalScrollPolicy(ScrollPolicy::Off);
  _list->setHorizontalScrollPolicy(ScrollPolicy::Off);
  _backdropController->setCurrentPhoto(&page);
  // The filter is also a mark: onPinchStop ignores a page that has none.
  page.setFilter(std::make_shared<GlowFilter>(PINCH_GLOW_COLOR, PINCH_GLOW_ALPHA, PINCH_GLOW_BLUR));
  container()->addChild(_pinchLayer);
  _pinchLayer->setVisible(true);
  _pinchedPage = *found;
  _pinchLayer->addChild(_pinchedPage);
  // Centres the page vertically: on a stage 1920 high, a page 1200 high goes to 360. A page 2400
  // high goes to -240 and overhangs equally above and below.
  _pinchedPage->setPosition(0, std::round((appHeight() - page.getPreloaderHeight()) / 2));
}

void PhotoSlidePopup::onPinchStop(OsselILPhoto& page) {
  if (!page.filter() || _pinchedPage.get() != &page) return;
  endPinch();
  // The page's height may have changed, so the pages below it are stacked again.
  arrangeImageLoaders();
}

void PhotoSlidePopup::endPinch() {
  if (!_pinchedPage) return;
  // The member is emptied before the page is touched, so a nested call returns at the check above,
  // and arrangeImageLoaders treats the page as an ordinary one again.
  const auto page = std::move(_pinchedPage);
  _pinchedPage.reset();
  page->setFilter(nullptr);
  page->refreshAfterPinch();
  _list->addContent(page);
  // origPt was kept current during the pinch, so the page lands in its present slot even if pages
  // above it changed height.
  page->setPosition(page->origPt().x, page->origPt().y);
  _pinchLayer->setVisible(false);
  _list->setVerticalScrollPolicy(ScrollPolicy::On);
  _list->setHorizontalScrollPolicy(ScrollPolicy::Off);
  _backdropController->setCurrentPhoto(nullptr);
}

}  // namespace ossel
