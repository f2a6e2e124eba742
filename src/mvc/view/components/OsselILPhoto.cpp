/*
 * Requests go out through the controller and their answers come back over the model signal.
 * loadLargeImage() or forceShow() raises the placeholder and marks the page as loading;
 * onModelAction() sorts what arrives, and onPicture() or onFailure() ends the wait. The flags
 * _loaded, _isStillLoading and _failed decide whether forceShow() asks again, while onUpdate()
 * animates the placeholder and lowers it once a picture is visible on a visible sheet.
 * initialize() has to run before loading or pinching, because it builds the display objects these
 * use.
 */
#include "mvc/view/components/OsselILPhoto.h"

#include <cmath>
#include <limits>
#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "lib/QuorAnimator.h"
#include "mvc/controller/OsselILPhotoController.h"
#include "mvc/view/components/PixieLoadProgress.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "mvc/view/components/TouchSheetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr double TEXT_WIDTH_SHARE = 0.9;
constexpr const char* EASE_OUT = "easeOut";
constexpr const char* SOURCE_POPUP = "popup";

// The starting value of _ratio, before any progress has been heard. progressText() has to test for
// it with isnan, because NaN compares unequal even to itself.
double notANumber() { return std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

OsselILPhoto::OsselILPhoto(std::shared_ptr<IModel> model)
    : Component(std::move(model)),
      _areaWidth(Config::appBounds.width),
      _areaHeight(Config::appBounds.height),
      _ratio(notANumber()) {}

// Tweens hold their shared targets weakly, so a page may go while one runs.
OsselILPhoto::~OsselILPhoto() = default;

void OsselILPhoto::initialize() {
  listenToModel(true);
  buildView();
  auto controller = std::make_shared<OsselILPhotoController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void OsselILPhoto::buildView() {
  const double scale = Config::scaleWidth;
  _backdropContainer = std::make_shared<Sprite>();
  _backdropContainer->setName("photoPlaceholder");
  _backdrop = std::make_shared<Quad>(_areaWidth, _areaHeight, BACKDROP_COLOR);
  _backdropContainer->addChild(_backdrop);
  _spinner = MyResource::getInstance().getImage(OsselConfig::LOADER_ROTATING_LARGE);
  _spinner->setScale(scale);
  // With the pivot in the middle of the texture the spinner turns about its own centre, and
  // setPosition() places that centre rather than the top left corner.
  if (const auto& texture = _spinner->texture()) _spinner->setPivot(texture->width() / 2, texture->height() / 2);
  _spinner->setTouchable(false);
  _spinner->setVisible(false);
  _backdropContainer->addChild(_spinner);
  TextFormat format = OsselFormats::trayFormat(0xFFFFFF, TextAlign::Center, FONT_SIZE);
  _progress = std::make_shared<TextField>(TEXT_WIDTH_SHARE * _areaWidth, FONT_SIZE * 1.5, "", format);
  _progress->setWordWrap(false);
  _progress->setTouchable(false);
  _backdropContainer->addChild(_progress);
  _errorPicture = MyResource::getInstance().getImage(OsselConfig::IMAGE_DEFAULT_MEDIUM_ERROR);
  _errorPicture->setScale(scale);
  if (const auto& texture = _errorPicture->texture()) {
    _errorPicture->setPivot(texture->width() / 2, texture->height() / 2);
  }
  _errorPicture->setTouchable(false);
  _errorPicture->setVisible(false);
  _backdropContainer->addChild(_errorPicture);
  _backdropContainer->setVisible(false);

  _touchSheet = std::make_shared<TouchSheetManager>();
  _touchSheet->setName("touchSheet");
  // The member is read when the pinch happens, not now, so the viewer may set or clear its
  // callback after initialize().
  _touchSheet->setCanPinchCallback([this] {
    if (_canPinchCallback) _canPinchCallback(*this);
  });
  _touchSheet->setRestoreCallback([this] { restore(); });
  addChild(_touchSheet);
  addChild(_backdropContainer);
}

void OsselILPhoto::listenToModel(bool listen) {
  _modelListener.setAwake(listen, model(), [this](const std::string& action, const std::string&,
                                                  const std::any& dataObject) { onModelAction(action, dataObject); });
}

// Null until initialize() has set a controller, and also when the controller is of another type,
// so callers have to test the result.
OsselILPhotoController* OsselILPhoto::photoController() const {
  return dynamic_cast<OsselILPhotoController*>(controller().get());
}

double OsselILPhoto::stageWidth() const { return Config::appBounds.width; }

// The area returns to the stage size together with _hasComputedBackground, so the next picture
// fixes it afresh. The URL and the picture are not touched here; destroy() lets go of those.
void OsselILPhoto::reset() {
  _index = -1;
  _hasComputedBackground = false;
  _isStillLoading = false;
  _loaded = false;
  _failed = false;
  _sentImageLoaded = false;
  _areaWidth = Config::appBounds.width;
  _areaHeight = Config::appBounds.height;
  _imgState = IMAGE_STATE_DEFAULT;
}

void OsselILPhoto::setSleep(bool sleep) {
  // Set before the listener and the controller change, since onModelAction() also reads it and
  // drops whatever still arrives while the page sleeps.
  _sleep = sleep;
  listenToModel(!sleep);
  if (controller()) controller()->setSleep(sleep);
}

// ---- the placeholder ----

void OsselILPhoto::setDefault(bool /*flag*/) {
  _hasDefaults = true;
  showPlaceholder();
  if (_touchSheet) _touchSheet->setVisible(false);
  setScale(1);
}

// Lays the placeholder out anew from the current area and _failed, so it has to be called again
// when either changes: the spinner and the progress line show while loading, the error picture
// after a failure.
void OsselILPhoto::showPlaceholder() {
  if (!_backdropContainer) return;
  _backdropContainer->setVisible(true);
  _backdrop->setSize(_areaWidth, _areaHeight);
  _backdropContainer->setPosition(0, 0);
  addChild(_backdropContainer);  // above the touch sheet
  const double centreX = stageWidth() / 2;
  const double centreY = _areaHeight / 2;
  _spinner->setPosition(centreX, centreY);
  _spinner->setVisible(!_failed);
  _errorPicture->setPosition(centreX, centreY);
  _errorPicture->setVisible(_failed);
  const double spinnerHeight = _spinner->height();
  // The line is at least one and a half font sizes high: a spinner 100 high gives max(50, 75) =
  // 75, one 200 high gives 100. Its top lies at the spinner's lower edge, half a spinner below the
  // centre.
  _progress->setSize(TEXT_WIDTH_SHARE * _backdrop->quadWidth(), std::max(spinnerHeight / 2, FONT_SIZE * 1.5));
  _progress->setPosition((stageWidth() - _progress->width()) / 2, centreY + spinnerHeight / 2);
  _progress->setVisible(!_failed);
}

// Only lowers the placeholder. The touch sheet that setDefault() hid stays hidden until
// onPicture() or showHeldPicture() shows it.
void OsselILPhoto::takePlaceholderDown() {
  if (_backdropContainer) _backdropContainer->setVisible(false);
  _hasDefaults = false;
}

std::string OsselILPhoto::progressText() const {
  if (std::isnan(_ratio) || _ratio == 1) return PROCESSING_TEXT;
  // The cast cuts off the fraction, so 0.456 reads as 45 and 0.999 as 99; only a ratio of exactly
  // 1 changes to the processing text.
  return std::to_string(static_cast<int>(_ratio * 100)) + PROGRESS_SUFFIX;
}

// ---- loading ----

void OsselILPhoto::loadLargeImage(const std::string& url) {
  setScale(1);
  setDefault();
  // The held picture serves only if it was loaded for this same URL. After a failure or
  // forceHide() _loaded is false, so the same URL is requested again.
  if (url == _path && _loaded && _imgState == IMAGE_STATE_NOT_DEFAULT && _picture) return showHeldPicture();
  _path = url;
  sendRequest();
}

// The flags are set before the controller is asked, because onFailure() ignores a failure while
// _isStillLoading is false. With _failed cleared, a visible placeholder is laid out again to swap
// the error picture for the spinner.
void OsselILPhoto::sendRequest() {
  _loaded = false;
  _isStillLoading = true;
  _failed = false;
  if (_backdropContainer && _backdropContainer->visible()) showPlaceholder();
  if (auto* const pageController = photoController()) pageController->loadLargeImage(_path, SOURCE_POPUP);
}

void OsselILPhoto::showHeldPicture() {
  _touchSheet->setVisible(true);
  takePlaceholderDown();
  _picture->setVisible(true);
}

void OsselILPhoto::forceShow() {
  if (_loaded) return;
  if (_isStillLoading || _failed || _path.empty()) {
    // Waiting for its answer, showing its error, or not told what to show yet.
    if (!_hasDefaults) setDefault();
    return;
  }
  setScale(1);
  setDefault();
  sendRequest();
}

// A page without a picture keeps its loading flag, so a later forceShow() waits for the running
// request instead of sending a second one. _path is kept in both cases, which lets forceShow()
// fetch a released picture again.
void OsselILPhoto::forceHide() {
  if (_picture) {
    releasePicture();
    _loaded = false;
    _isStillLoading = false;
  }
  takePlaceholderDown();
}

// The picture leaves the display list before its texture is disposed, so no frame draws a dead
// texture. Calling this without a picture does nothing.
void OsselILPhoto::releasePicture() {
  if (!_picture) return;
  _picture->removeFromParent();
  if (const auto& texture = _picture->texture()) texture->dispose();
  _picture.reset();
}

void OsselILPhoto::onModelAction(const std::string& action, const std::any& dataObject) {
  if (_sleep) return;
  // Progress can raise the placeholder even over a shown picture; the last check in onUpdate()
  // lowers it again on the next frame.
  if (action == ModelEvents::PIXIE_LARGE_PROCESS_LOADING) {
    const auto* progress = _modelListener.addressed<PixieLoadProgress>(dataObject);
    if (progress == nullptr) return;
    if (_backdropContainer) _backdropContainer->setVisible(true);
    _ratio = progress->ratio;
  } else if (action == ModelEvents::PIXIE_LARGE_PHOTO_LOADED || action == ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED) {
    const auto* loaded = _modelListener.addressed<PixieLoadedData>(dataObject);
    if (loaded == nullptr) return;
    // An answer without bitmap data is how a failed load reaches the page. A thumbnail is taken
    // like a large picture but leaves _ratio alone.
    if (!loaded->bmd) return onFailure();
    if (action == ModelEvents::PIXIE_LARGE_PHOTO_LOADED) _ratio = 1;
    onPicture(*loaded);
  }
}

// The new texture is fetched before the old picture is released, so an answer that yields no
// texture goes to onFailure() with nothing thrown away.
void OsselILPhoto::onPicture(const PixieLoadedData& loaded) {
  auto texture = loaded.texture();
  if (!texture) return onFailure();
  _loaded = true;
  releasePicture();
  _picture = std::make_shared<Image>(std::move(texture));
  _picture->setName("photo");
  // A page is as wide as the screen: the picture comes at the size the worker chose
  // for it and is drawn scaled to the screen's width.
  if (_picture->width() > 0) _picture->setScale(stageWidth() / _picture->width());
  _touchSheet->addChild(_picture);
  _picture->setPosition(0, 0);
  // Only the first picture since reset() fixes the area; later ones replace the picture without
  // changing the slot that getPreloaderHeight() reports.
  if (!_hasComputedBackground) {
    _areaWidth = _picture->width();
    _areaHeight = _picture->height();
    _hasComputedBackground = true;
  }
  _touchSheet->setVisible(true);
  _picture->setVisible(true);
  _isStillLoading = false;
  _failed = false;
  _imgState = IMAGE_STATE_NOT_DEFAULT;
  // A listener may delete the page while the event is sent. The weak copy outlives the page and
  // shows this, and no member may be touched once it has expired. The flag is set before the event
  // goes out, so a picture taken during the call does not announce itself a second time.
  const std::weak_ptr<bool> alive = _alive;
  if (!_sentImageLoaded) {
    _sentImageLoaded = true;
    dispatchEventWith(ComponentEvents::COMPONENT_IMAGE_LOADED);
    if (alive.expired()) return;
  }
  takePlaceholderDown();
  dispatchEventWith(HEIGHT_CHANGE);
}

// The picture cannot be read: this page shows the error picture and asks no more,
// until it is told to show a picture again.
void OsselILPhoto::onFailure() {
  // A failure counts only while an answer is awaited, so a late one cannot put the error picture
  // over a page that has already settled.
  if (!_isStillLoading) return;
  _isStillLoading = false;
  if (_loaded && _picture) return;  // an earlier answer already brought the picture
  _loaded = false;
  // Has to be set before showPlaceholder(), which reads it to choose between the spinner and the
  // error picture.
  _failed = true;
  showPlaceholder();
  _hasDefaults = true;
}

// ---- frames ----

void OsselILPhoto::onUpdate() {
  if (!_backdropContainer) return;
  if (_isStillLoading) _backdropContainer->setVisible(true);
  if (_backdropContainer->visible() && !_failed) {
    _progress->setText(progressText());
    _spinner->setVisible(true);
    _spinner->setRotation(_spinner->rotation() + SPINNER_STEP);
  }
  // During a new request an old picture may still be held, but setDefault() has hidden the sheet,
  // so this test fails and the placeholder stays up.
  if (_picture && _picture->visible() && _touchSheet->visible()) takePlaceholderDown();
}

double OsselILPhoto::getHeight() const {
  if (_backdropContainer && _backdropContainer->visible()) return _backdrop->quadHeight();
  if (_picture) return _picture->height();
  return 0;
}

// ---- pinch ----

void OsselILPhoto::restore() {
  takePlaceholderDown();
  TouchSheetManager* sheet = _touchSheet.get();
  // A restore that is still running is removed first, so two tweens never pull the sheet about at
  // once.
  QuorAnimator::removeTween(sheet);
  const std::weak_ptr<bool> alive = _alive;
  QuorAnimator::justTween(sheet,
                          {{"x", 0},
                           {"y", 0},
                           {"pivotX", 0},
                           {"pivotY", 0},
                           {"scaleX", 1},
                           {"scaleY", 1},
                           {"rotation", 0},
                           {"alpha", 1}},
                          RESTORE_SECONDS, EASE_OUT, [this, alive](DisplayObject*) {
                            // touchSheet() hands out shared ownership, so the sheet and its tween
                            // may outlive the page; the check has to come before any member is
                            // used.
                            if (alive.expired()) return;
                            _touchSheet->setPosition(0, 0);
                            _touchSheet->setPivot(0, 0);
                            if (_afterPinchCallback) _afterPinchCallback(*this);
                          });
}

void OsselILPhoto::resetForDeletion() {
  if (!_touchSheet) return;
  // The tween goes first, or a running restore would write over the rest values set below.
  QuorAnimator::removeTween(_touchSheet.get());
  _touchSheet->setScale(1);
  _touchSheet->setPosition(0, 0);
  _touchSheet->setRotation(0);
  _touchSheet->setPivot(0, 0);
  _touchSheet->setAlpha(1);
  _touchSheet->reset();
}

void OsselILPhoto::forResetTouch() {
  if (_touchSheet) _touchSheet->forceReset();
}

// Needs the touch sheet, so initialize() must have run; the picture may be absent.
void OsselILPhoto::refreshAfterPinch() {
  if (_picture) {
    _picture->setPivot(0, 0);
    _picture->setPosition(0, 0);
  }
  _touchSheet->setPivot(0, 0);
  _touchSheet->setPosition(0, 0);
  setPivot(0, 0);
}

// The display objects built by initialize() are kept. The index, the area and the image-loaded
// flag are left to reset(), so a page that is to start afresh needs both calls.
void OsselILPhoto::destroy() {
  takePlaceholderDown();
  releasePicture();
  _path.clear();
  _isStillLoading = false;
  _loaded = false;
  _failed = false;
  _canPinchCallback = nullptr;
  _afterPinchCallback = nullptr;
  if (_touchSheet) QuorAnimator::removeTween(_touchSheet.get());
}

}  // namespace ossel
