#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/voPhotoObject.h"
#include "mvc/view/popups/Popup.h"

namespace ossel {

class Image;
class OsselILPhoto;
class PhotoSlideAddFlow;
class PhotoSlideButtons;
class PhotoSlideHeading;
class Quad;
class ScrollContainer;
class TouchBackPhotoController;
class TouchEvent;
class vODataObject;

// The full-screen viewer of one photo group: its pictures one below the other in a
// vertically scrolling list of photo pages, a heading with the owning tray's name
// and three buttons (camera, gallery, exit) that slide away a few seconds after they
// come up. Only pages near the screen hold their pictures; a page that is pinched
// lies above the list on an invisible backdrop until a double tap puts it back. The
// viewer closes on a tap on the heading, a swipe to the left, the exit button or the
// back key; a close empties the worker's large-picture cache.
//
// Built once by the popup manager and reused for every group. A request shown while
// the viewer is closing is shown as soon as the close has ended. When another popup
// takes the viewer off the popup layer, the viewer stops its buttons' timer and its
// lazy loading and lets go of its pictures.
class PhotoSlidePopup : public Popup {
 public:
  static constexpr double SWIPE_SHARE = 0.625;      // maxMove = int(SWIPE_SHARE x W)
  static constexpr double SWIPE_WIDTH_SHARE = 0.4;  // and more than this share of the width
  static constexpr double UPPER_LIMIT_SHARE = -0.1;
  static constexpr double LOWER_LIMIT_SHARE = 1.1;
  static constexpr double SLIDE_OUT_SECONDS = 0.2;
  static constexpr double CLOSE_SECONDS = 0.25;
  static constexpr std::uint32_t PINCH_GLOW_COLOR = 0xFFFFFF;

  explicit PhotoSlidePopup(std::shared_ptr<IModel> model);
  ~PhotoSlidePopup() override;

  void initialize() override;
  void createContainer() override;
  void createOverlay() override;

  // The request; a missing one leaves the last in place.
  [[nodiscard]] const std::optional<voPhotoObject>& data() const { return _request; }
  void setData(const voPhotoObject& request);

  void onShow() override;
  void onShowComplete(Event* event = nullptr) override;
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override;
  void forceClose() override;
  // One frame while visible: the lazy window and every page's own frame.
  void onUpdate() override;

  // --- state
  [[nodiscard]] bool isClosed() const { return _isClosed; }
  [[nodiscard]] bool inTransition() const { return _inTransition; }
  [[nodiscard]] bool isPaused() const { return _paused; }
  [[nodiscard]] bool hasPendingShow() const { return _pendingShow; }
  [[nodiscard]] int trayId() const { return _trayId; }
  [[nodiscard]] const std::vector<std::string>& headerList() const { return _headerList; }
  // The group's record as the viewer last took it (a copy of the request's).
  [[nodiscard]] const std::shared_ptr<vODataObject>& record() const { return _record; }
  void setRecord(std::shared_ptr<vODataObject> record);
  // The viewer is on screen with a request: open, not closing, not taken off.
  [[nodiscard]] bool isShowingRequest() const;
  [[nodiscard]] bool isScrolling() const;

  // --- pages
  [[nodiscard]] const std::vector<std::shared_ptr<OsselILPhoto>>& activeImageLoaders() const { return _pages; }
  // The tag of page `index` whose picture counts `count` (see the page tags).
  [[nodiscard]] std::string tagFor(int index, int count) const;
  // A page for a picture on its way in, last in the list, showing its placeholder.
  std::shared_ptr<OsselILPhoto> appendPlaceholderPage();
  // The stored picture goes onto its page (tag, saved path, load).
  void showAddedPicture(OsselILPhoto& page, const std::string& url);
  void removePage(const std::shared_ptr<OsselILPhoto>& page);
  // The page's top edge in stage coordinates, following the scroll position.
  [[nodiscard]] double pageTop(const OsselILPhoto& page) const;

  // --- parts
  [[nodiscard]] const std::shared_ptr<ScrollContainer>& list() const { return _list; }
  [[nodiscard]] const std::shared_ptr<PhotoSlideHeading>& heading() const { return _heading; }
  [[nodiscard]] PhotoSlideButtons& buttons() const { return *_buttons; }
  [[nodiscard]] const std::shared_ptr<Quad>& pinchBackdrop() const { return _pinchBackdrop; }
  [[nodiscard]] const TouchBackPhotoController& backdropController() const { return *_backdropController; }
  [[nodiscard]] PhotoSlideAddFlow& addFlow() const { return *_addFlow; }
  [[nodiscard]] OsselILPhoto* pinchedPage() const { return _pinchedPage.get(); }

 private:
  void buildList();
  void buildPinchLayer();
  void listenToTouches();
  void show();
  void updateHeadings();
  void populatePages();
  std::shared_ptr<OsselILPhoto> takePage();
  void arrangeImageLoaders();
  void triggerImageLoaders();
  void returnPages();
  void cleanUp();
  void pause();

  void onTouch(TouchEvent& event);
  void onTouchTray(TouchEvent& event);
  void onTouchExit(TouchEvent& event);
  void slideOut();

  void onPinch2(OsselILPhoto& page);
  void onPinchStop(OsselILPhoto& page);
  void endPinch();

  std::optional<voPhotoObject> _request;
  std::shared_ptr<vODataObject> _record;
  int _trayId = -1;
  std::vector<std::string> _headerList;
  std::vector<std::shared_ptr<OsselILPhoto>> _pages;

  std::shared_ptr<Sprite> _listLayer;
  std::shared_ptr<Image> _background;
  std::shared_ptr<ScrollContainer> _list;
  std::shared_ptr<Sprite> _buttonLayer;
  std::unique_ptr<PhotoSlideButtons> _buttons;
  std::shared_ptr<PhotoSlideHeading> _heading;
  std::shared_ptr<Sprite> _pinchLayer;
  std::shared_ptr<Quad> _pinchBackdrop;
  std::unique_ptr<TouchBackPhotoController> _backdropController;
  std::shared_ptr<OsselILPhoto> _pinchedPage;
  std::unique_ptr<PhotoSlideAddFlow> _addFlow;

  double _showX = 0;
  double _showY = 0;
  double _maxMove = 0;
  double _touchStartX = 0;
  bool _isClosed = true;
  bool _inTransition = false;
  bool _pendingShow = false;
  bool _paused = false;
  bool _exitTouched = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
