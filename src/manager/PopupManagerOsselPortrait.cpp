/*
 * Builds the popups once, keeps them in a list for the manager's lifetime, and puts the requested
 * one on the popup layer. A show action from the model is told apart by the type of its data: a
 * voPhotoObject goes to the photo viewer, a PopupRequest first fills the named popup through
 * prepare. Both paths end in showPopup, which also clears the other popups off the layer. Since
 * popups are reused, what a request does not set may remain from the one before. initialize must
 * run before any popup can be found or shown.
 */
#include "manager/PopupManagerOsselPortrait.h"

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "manager/SceneManager.h"
#include "mvc/model/voPhotoObject.h"
#include "mvc/view/popups/DeleteInfobasePopup.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "mvc/view/popups/ExportInfobasePopup.h"
#include "mvc/view/popups/ImportInfobasePopup.h"
#include "mvc/view/popups/ImportInfobaseWaitingScreen.h"
#include "mvc/view/popups/PhotoSlidePopup.h"
#include "mvc/view/popups/PopupRequest.h"
#include "mvc/view/popups/RatingPromptPopup.h"
#include "mvc/view/popups/RestoreInfobasePopup.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "platform/display/DisplayObjectContainer.h"
#include "utils/DebugLog.h"

namespace ossel {

PopupManagerOsselPortrait::PopupManagerOsselPortrait(std::shared_ptr<IModel> model,
                                                     std::shared_ptr<DisplayObjectContainer> container)
    : Manager(std::move(model)), _container(std::move(container)) {}

PopupManagerOsselPortrait::~PopupManagerOsselPortrait() {
  // The listener captures this, so it must be gone before the manager is.
  if (_subscription != 0 && model()) model()->signal().remove(_subscription);
}

void PopupManagerOsselPortrait::addSceneManager(std::shared_ptr<SceneManager> sceneManager) {
  _sceneManager = std::move(sceneManager);
}

void PopupManagerOsselPortrait::initialize() {
  // A second run would register every popup twice and add a second listener, so that each request
  // would be handled twice.
  if (_initialized) return;
  _initialized = true;
  // In the order of the registry; the desktop's rating prompt comes last.
  _slideShowPopup = std::make_shared<PhotoSlidePopup>(model());
  registerPopup(POPUPNAME_PHOTOSLIDE, _slideShowPopup);
  registerPopup(POPUPNAME_EXPORT_INFOBASE, std::make_shared<ExportInfobasePopup>(model()));
  registerPopup(POPUPNAME_DELETE_INFOBASE, std::make_shared<DeleteInfobasePopup>(model()));
  registerPopup(POPUPNAME_RESTORE_INFOBASE, std::make_shared<RestoreInfobasePopup>(model()));
  registerPopup(POPUPNAME_IMPORT_INFOBASE, std::make_shared<ImportInfobasePopup>(model()));
  registerPopup(POPUPNAME_UNIVERSAL_CONFIRMATION, std::make_shared<UniversalConfirmationPopup>(model()));
  registerPopup(POPUPNAME_IMPORT_INFOBASE_WAITING, std::make_shared<ImportInfobaseWaitingScreen>(model()));
  registerPopup(POPUPNAME_RATING_PROMPT, std::make_shared<RatingPromptPopup>(model()));
  // Listening starts after the registry is full, so the first request already finds its popup.
  // Without a model the popups are still built, but no action reaches them.
  if (model()) {
    _subscription = model()->signal().add(
        [this](const std::string& action, const std::string& message, const std::any& data) {
          onModelAction(action, message, data);
        });
  }
}

// Names, initialises and centres the popup, then stops it before it joins the list. It is not put
// on the layer here; showPopup does that on the first request. On a stage of 640 by 960 the
// position is (320, 480).
void PopupManagerOsselPortrait::registerPopup(const std::string& name, std::shared_ptr<Popup> popup) {
  popup->setName(name);
  popup->initialize();
  popup->setPosition(Config::appBounds.width / 2, Config::appBounds.height / 2);
  popup->forceStop();
  _popups.push_back({name, std::move(popup)});
}

void PopupManagerOsselPortrait::onUpdate() {
  // A viewer that another popup took off the layer does not load pictures meanwhile.
  if (_slideShowPopup && _slideShowPopup->visible() && isOnLayer(*_slideShowPopup)) _slideShowPopup->onUpdate();
}

bool PopupManagerOsselPortrait::hasPopup() const {
  // Both conditions are needed: a popup taken off by showPopup was not hidden and may still be
  // visible, while a hidden one may still be on the layer.
  for (const Entry& entry : _popups) {
    if (isOnLayer(*entry.popup) && entry.popup->visible()) return true;
  }
  return false;
}

void PopupManagerOsselPortrait::forceCloseOnBackPress() {
  for (const Entry& entry : _popups) entry.popup->forceClose();
}

void PopupManagerOsselPortrait::closeAllPopups() {
  // A copy: a popup's hide may send the next request.
  const std::vector<Entry> popups = _popups;
  for (const Entry& entry : popups) entry.popup->onHide();
}

void PopupManagerOsselPortrait::drawDialogPicturesAhead(double density) const {
  // The dialogs show the same wheel and mascot pictures; each is drawn once.
  for (const Entry& entry : _popups) {
    // Entries that are not a DiririzPopup fail the cast and are skipped.
    if (const auto* dialog = dynamic_cast<const DiririzPopup*>(entry.popup.get())) dialog->drawPicturesAhead(density);
  }
}

std::shared_ptr<Popup> PopupManagerOsselPortrait::getPopup(const std::string& name) const {
  for (const Entry& entry : _popups) {
    if (entry.name == name) return entry.popup;
  }
  return nullptr;
}

std::vector<std::string> PopupManagerOsselPortrait::popupNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : _popups) names.push_back(entry.name);
  return names;
}

// Handles the two popup actions and ignores all others. The pointer form of any_cast gives null on
// a type mismatch instead of throwing, so each data type can be tried in turn.
void PopupManagerOsselPortrait::onModelAction(const std::string& action, const std::string& message,
                                              const std::any& data) {
  if (action == ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP) {
    closeAllPopups();
    return;
  }
  if (action != ModelEvents::POPUPEVENT_SHOW_POPUP) return;
  if (const auto* photo = std::any_cast<voPhotoObject>(&data)) return showPhotoViewer(*photo);
  const auto* request = std::any_cast<PopupRequest>(&data);
  if (request == nullptr) {
    DebugLog::log("popup request without its data ignored");
    return;
  }
  // Preparation comes before showPopup so that onShow already finds the new message, picture and
  // callbacks. An unregistered name skips preparation, and showPopup then just clears the layer.
  if (const auto popup = getPopup(request->name)) prepare(*popup, message, *request);
  showPopup(request->name);
}

void PopupManagerOsselPortrait::showPhotoViewer(const voPhotoObject& request) {
  // A request without a name means the photo viewer. With another popup's name that popup is shown
  // and the photo data is not handed over.
  const std::string name = request.name.value_or(POPUPNAME_PHOTOSLIDE);
  if (name == POPUPNAME_PHOTOSLIDE && _slideShowPopup) _slideShowPopup->setData(request);
  showPopup(name);
}

// Copies into the popup what its kind uses from the request. Names without a branch here, such as
// the import popup and the rating prompt, are shown as they stand.
void PopupManagerOsselPortrait::prepare(Popup& popup, const std::string& message, const PopupRequest& request) {
  const std::string& name = request.name;
  if (name == POPUPNAME_UNIVERSAL_CONFIRMATION) {
    prepareUniversalConfirmation(popup, message, request);
  } else if (name == POPUPNAME_EXPORT_INFOBASE) {
    prepareExport(popup, request);
  } else if (name == POPUPNAME_DELETE_INFOBASE) {
    prepareDelete(popup, request);
  } else if (name == POPUPNAME_RESTORE_INFOBASE) {
    popup.updateMessage(RestoreInfobasePopup::MESSAGE);
    placePicture(popup, request);
  } else if (name == POPUPNAME_IMPORT_INFOBASE_WAITING) {
    popup.updateMessage(message);
    popup.setPData(request);
    placePicture(popup, request);
  }
}

void PopupManagerOsselPortrait::prepareUniversalConfirmation(Popup& popup, const std::string& message,
                                                             const PopupRequest& request) {
  popup.updateMessage(message);
  // The popup is shared by all confirmations, so both callbacks are emptied first. A request that
  // brings just an accept callback then cannot run the exit callback of an earlier question.
  popup.setAcceptCallback({});
  popup.setExitCallback({});
  placePicture(popup, request);
  if (request.exitCallback) popup.setExitCallback(request.exitCallback);
  if (request.acceptCallback) popup.setAcceptCallback(request.acceptCallback);
}

void PopupManagerOsselPortrait::prepareDelete(Popup& popup, const PopupRequest& request) {
  // A missing type counts as 0. The type selects message and picture together through kindOf; when
  // it finds no kind, the popup keeps the texts and picture it had.
  popup.setType(request.type.value_or(0));
  const auto* kind = DeleteInfobasePopup::kindOf(popup.type());
  if (kind == nullptr) {
    DebugLog::log("delete popup requested with type " + std::to_string(popup.type()) + ", which deletes nothing");
    return;
  }
  popup.updateMessage(kind->message);
  popup.setCopyTextureName(kind->picture);
  popup.changeCopyTexture(kind->picture);
}

void PopupManagerOsselPortrait::prepareExport(Popup& popup, const PopupRequest& request) {
  auto* exportPopup = dynamic_cast<ExportInfobasePopup*>(&popup);
  if (exportPopup == nullptr) return;
  // A missing flag counts as false. The same value picks the popup's mode, its message and its
  // picture, so the three agree.
  const bool directEmail = request.directEmail.value_or(false);
  exportPopup->setDirectEmail(directEmail);
  exportPopup->updateMessage(ExportInfobasePopup::messageFor(directEmail));
  const std::string picture = ExportInfobasePopup::pictureFor(directEmail);
  popup.setCopyTextureName(picture);
  popup.changeCopyTexture(picture);
}

void PopupManagerOsselPortrait::placePicture(Popup& popup, const PopupRequest& request) {
  // Without a texture name the popup keeps its present picture.
  if (!request.textureName) return;
  popup.setCopyTextureName(*request.textureName);
  popup.changeCopyTexture(*request.textureName);
}

// Walks the registry in build order, showing the match and taking the others off. If the delete
// popup is up and the restore popup is requested, delete leaves the layer first, then restore is
// added and gets onShow. A popup already on the layer is not added again, but its onShow still
// runs.
void PopupManagerOsselPortrait::showPopup(const std::string& name) {
  // Copies: showing a popup may run code that sends the next request.
  const std::vector<Entry> popups = _popups;
  for (const Entry& entry : popups) {
    if (entry.name == name) {
      if (!isOnLayer(*entry.popup) && _container) _container->addChild(entry.popup);
      entry.popup->onShow();
    } else if (isOnLayer(*entry.popup)) {
      // Taken off without being hidden or told: it keeps its state and callbacks.
      entry.popup->removeFromParent();
    }
  }
}

bool PopupManagerOsselPortrait::isOnLayer(const Popup& popup) const {
  // The parent is compared by address. Without a container this is false for every popup, so
  // showPopup calls onShow but adds nothing.
  return _container && popup.parent() == _container.get();
}

}  // namespace ossel
