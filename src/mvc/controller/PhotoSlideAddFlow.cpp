/*
 * Follows each picture added in the viewer as a pick tied to its placeholder page. A pick moves
 * from AwaitingPicture to AwaitingStore to Storing and then leaves the list. Module signals bring
 * pictures, cancels and errors, while model notices bring the start and end of a store. A store's
 * start is matched to its pick by url and tray, its end by ticket. The start may be heard before
 * or after the picture itself, and both orders are handled. Cancels, errors and store notices are
 * heard only once initialize has run.
 */
#include "mvc/controller/PhotoSlideAddFlow.h"

#include <algorithm>
#include <utility>

#include "configurations/ModelEvents.h"
#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "mvc/controller/PictureRequestMessage.h"
#include "mvc/controller/PixieStoreRequest.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/popups/PhotoSlidePopup.h"
#include "platform/RunLoop.h"
#include "utils/DebugLog.h"

namespace ossel {

PhotoSlideAddFlow::PhotoSlideAddFlow(PhotoSlidePopup& viewer, const std::shared_ptr<IModel>& model)
    : _viewer(viewer), _model(model) {
  // The modules exist before the popups; the viewer hears their pictures from the start.
  const auto ossel = std::dynamic_pointer_cast<OsselModel>(model);
  if (!ossel) return;
  if (const auto gallery = ossel->cameraRoll()) {
    _gallery = gallery;
    _galleryUrl = gallery->urlSignal().add([this](const CameraObject& picked) { onPicture(picked); });
  }
  if (const auto camera = ossel->camera()) {
    _camera = camera;
    _cameraUrl = camera->urlSignal().add([this](const CameraObject& taken) { onPicture(taken); });
  }
}

PhotoSlideAddFlow::~PhotoSlideAddFlow() {
  if (const auto gallery = _gallery.lock()) {
    gallery->urlSignal().remove(_galleryUrl);
    gallery->eventSignal().remove(_galleryEvents);
    gallery->eventSignal().remove(_permissionWait);
  }
  if (const auto camera = _camera.lock()) {
    camera->urlSignal().remove(_cameraUrl);
    camera->eventSignal().remove(_cameraEvents);
    camera->eventSignal().remove(_permissionWait);
  }
}

void PhotoSlideAddFlow::initialize() {
  if (const auto gallery = _gallery.lock()) {
    _galleryEvents = gallery->eventSignal().add([this](const std::string& event) { onModuleEvent(event); });
  }
  if (const auto camera = _camera.lock()) {
    _cameraEvents = camera->eventSignal().add([this](const std::string& event) { onModuleEvent(event); });
  }
  _modelSubscription.listen(_model.lock(), [this](const std::string& action, const std::string&,
                                                  const std::any& dataObject) { onModelAction(action, dataObject); });
}

// The result is null once the module is gone. It is a bare pointer that keeps nothing alive, so
// use it at once and do not store it.
CameraModule* PhotoSlideAddFlow::moduleOf(Source source) const {
  if (source == Source::Camera) return _camera.lock().get();
  return _gallery.lock().get();
}

bool PhotoSlideAddFlow::isWaitingForPicture() const {
  return std::any_of(_picks.begin(), _picks.end(), [](const Pick& pick) {
    return pick.stage == Stage::AwaitingPicture && !pick.page.expired();
  });
}

void PhotoSlideAddFlow::reset() {
  // A store already under way still finishes in the worker; onStored then finds no pick for its
  // ticket and changes nothing in the viewer.
  _picks.clear();
  _unclaimedStores.clear();
}

// ---- asking for a picture ----

void PhotoSlideAddFlow::onButton(Source source) {
  if (!_viewer.isShowingRequest() || _viewer.isScrolling()) return;
  CameraModule* module = moduleOf(source);
  if (module == nullptr) {
    DebugLog::log("photo viewer: no picture module for this button");
    return;
  }
  // Checked before the permission, so a device without a camera is told that and is not asked for
  // access.
  if (const auto camera = _camera.lock(); source == Source::Camera && camera && !camera->hasCamera()) {
    return tellWhyNoPicture(Reason::NoCamera);
  }
  if (!module->isAvailable()) return askForPermission(source);
  // The picker or the camera is open for the last picture asked for.
  if (isWaitingForPicture()) return;
  releasePixFlow(source);
}

// The module checks its permission; a grant starts the add, a refusal or a request
// that could not be asked says why no picture comes.
void PhotoSlideAddFlow::askForPermission(Source source) {
  CameraModule* module = moduleOf(source);
  if (module == nullptr) return;
  if (auto* other = moduleOf(source == Source::Camera ? Source::Gallery : Source::Camera)) {
    other->eventSignal().remove(_permissionWait);
  }
  module->eventSignal().remove(_permissionWait);
  const bool camera = source == Source::Camera;
  const std::string granted = camera ? CameraUIImagePhotoModule::CAMERA_SUCCESS_PERMISSION
                                     : CameraRollModule::CAMERA_ROLL_SUCCESS_PERMISSION;
  const std::string refused = camera ? CameraUIImagePhotoModule::CAMERA_DENIED_PERMISSION
                                     : CameraRollModule::CAMERA_ROLL_DENIED_PERMISSION;
  const std::string unanswered = camera ? CameraUIImagePhotoModule::CAMERA_UNAVAILABLE : refused;
  const Reason whyNot = camera ? Reason::NoCameraAccess : Reason::NoPictureAccess;
  _permissionSource = source;
  const std::weak_ptr<bool> alive = _alive;
  // Outcomes are posted in order: one still on its way from an earlier check comes
  // before this mark and is not taken for the answer to this one.
  const auto asked = std::make_shared<bool>(false);
  // With a refusal already queued when the button is tapped, the loop runs that refusal first,
  // while asked is still false, and it is ignored; then this mark runs and the answer to
  // checkPermission counts. An answer delivered before the mark has run would be ignored too.
  RunLoop::current().post([asked] { *asked = true; });
  _permissionWait = module->eventSignal().add([=, this](const std::string& event) {
    if (alive.expired() || !*asked || (event != granted && event != refused && event != unanswered)) return;
    if (auto* waiting = moduleOf(_permissionSource)) waiting->eventSignal().remove(_permissionWait);
    _permissionWait = 0;
    if (!_viewer.isShowingRequest()) return;
    if (event == granted) {
      // A tap on the other button may have added a waiting page while the permission was being
      // asked; the grant then adds no second one.
      if (!isWaitingForPicture()) releasePixFlow(_permissionSource);
      return;
    }
    tellWhyNoPicture(event == refused ? whyNot : Reason::Failed);
  });
  module->checkPermission();
}

void PhotoSlideAddFlow::releasePixFlow(Source source) {
  auto page = _viewer.appendPlaceholderPage();
  Pick pick;
  pick.page = page;
  // The pick is in the list before the module is asked, so even an answer given during the request
  // finds it.
  _picks.push_back(std::move(pick));
  requestPicture(source);
}

void PhotoSlideAddFlow::requestPicture(Source source) {
  // The tray id and the origin tag come back with the picture; onPicture checks both to tell the
  // viewer's pictures from others on the same signal.
  const int trayId = _viewer.trayId();
  if (source == Source::Gallery) {
    const auto gallery = _gallery.lock();
    if (!gallery) return;
    if (gallery->isAvailable()) return gallery->browseImage(trayId, CameraModule::ORIGIN_REQUEST_GALLERY);
    gallery->checkPermission();
    return;
  }
  const auto camera = _camera.lock();
  if (!camera) return;
  if (camera->isAvailable()) return camera->takePicture(trayId, CameraModule::ORIGIN_REQUEST_GALLERY);
  // The capture screen opens as soon as the permission is granted.
  camera->cacheRequest(trayId, CameraModule::ORIGIN_REQUEST_GALLERY);
  camera->checkPermission();
}

// ---- the picture arrives ----

void PhotoSlideAddFlow::onPicture(const CameraObject& picked) {
  if (picked.requestType != CameraModule::ORIGIN_REQUEST_GALLERY) return;
  if (!_viewer.isShowingRequest() || picked.trayId != _viewer.trayId()) return;
  const auto pick = std::find_if(_picks.begin(), _picks.end(), [](const Pick& waiting) {
    return waiting.stage == Stage::AwaitingPicture && !waiting.page.expired();
  });
  if (pick == _picks.end()) return;
  pick->request = picked;
  // An entry here means a listener ahead of the viewer has already begun the store of this
  // picture, so the pick goes straight to Storing with that store's ticket and no check is posted.
  const auto claimed = std::find_if(_unclaimedStores.begin(), _unclaimedStores.end(), [&picked](const auto& store) {
    return store.second.url == picked.url && store.second.trayId == picked.trayId;
  });
  if (claimed != _unclaimedStores.end()) {
    pick->ticket = claimed->first;
    pick->stage = Stage::Storing;
    _unclaimedStores.erase(claimed);
    return;
  }
  pick->stage = Stage::AwaitingStore;
  // The tray layer that shows the owning tray hears the same picture after the
  // viewer and stores it; only when nobody has done so does the viewer ask.
  const auto page = pick->page.lock();
  const std::weak_ptr<bool> alive = _alive;
  // The posted check finds its pick by page, because an iterator into the list may be invalid by
  // then.
  const std::weak_ptr<OsselILPhoto> weakPage = page;
  RunLoop::current().post([this, alive, weakPage] {
    if (!alive.expired()) storeIfNobodyDoes(weakPage.lock());
  });
}

void PhotoSlideAddFlow::storeIfNobodyDoes(const std::shared_ptr<OsselILPhoto>& page) {
  // Entries are needed only until the picture's own delivery; clearing them keeps an old one from
  // being claimed by a later pick of the same file.
  _unclaimedStores.clear();
  if (!page) return;
  const auto pick = std::find_if(_picks.begin(), _picks.end(), [&page](const Pick& held) {
    return held.page.lock() == page;
  });
  if (pick == _picks.end() || pick->stage != Stage::AwaitingStore) return;
  CameraObject request = pick->request;
  // The viewer's current record replaces the one that came with the picture, so pictures added
  // since then are not left out of what is sent.
  if (const auto& record = _viewer.record()) request.pixieVOData = record->clone();
  if (!PixieStoreRequest::send(_model.lock(), request, true, -1, _viewer.trayId(), {})) {
    // The worker does not run: the picture cannot be stored now.
    const auto again = std::find_if(_picks.begin(), _picks.end(), [&page](const Pick& held) {
      return held.page.lock() == page;
    });
    // The pick was looked up again because send broadcasts on the model and a listener may have
    // changed the list. No PIXIE_STORED follows a false result, so the page has to go here.
    if (again != _picks.end()) dropPick(again, true);
  }
}

void PhotoSlideAddFlow::onModelAction(const std::string& action, const std::any& dataObject) {
  const auto* notice = std::any_cast<PixieStoreNotice>(&dataObject);
  if (notice == nullptr) return;
  if (action == ModelEvents::PIXIE_STORE_STARTED) {
    onStoreStarted(*notice);
  } else if (action == ModelEvents::PIXIE_STORED) {
    onStored(*notice);
  }
}

// A store of the picture a page waits for has begun (the tray's add flow, or our own).
void PhotoSlideAddFlow::onStoreStarted(const PixieStoreNotice& notice) {
  const CameraObject& request = notice.request;
  if (request.requestType != CameraModule::ORIGIN_REQUEST_GALLERY) return;
  // When the same file was picked twice, the first pick still without a store takes this ticket
  // and the next store goes to the second.
  const auto pick = std::find_if(_picks.begin(), _picks.end(), [&request](const Pick& waiting) {
    return waiting.stage == Stage::AwaitingStore && waiting.request.url == request.url &&
           waiting.request.trayId == request.trayId;
  });
  if (pick != _picks.end()) {
    pick->ticket = notice.ticket;
    pick->stage = Stage::Storing;
    return;
  }
  if (request.trayId == _viewer.trayId() && isWaitingForPicture()) {
    _unclaimedStores.emplace_back(notice.ticket, request);
  }
}

void PhotoSlideAddFlow::onStored(const PixieStoreNotice& notice) {
  const auto pick = std::find_if(_picks.begin(), _picks.end(), [&notice](const Pick& storing) {
    // Tickets are compared as pointers: each holds the value 0, so only the object's identity
    // tells two stores apart.
    return storing.stage == Stage::Storing && storing.ticket == notice.ticket;
  });
  if (pick == _picks.end()) return;
  const auto page = pick->page.lock();
  if (!notice.stored || !page) return dropPick(pick, true);
  // Copied before the erase destroys the pick. The pick leaves the list before the viewer and the
  // model are called, so code they reach no longer counts this picture as pending.
  const std::string url = pick->request.url.value_or("");
  _picks.erase(pick);
  auto record = std::make_shared<vODataObject>(notice.stored->clone());
  _viewer.setRecord(record);
  _viewer.showAddedPicture(*page, url);
  if (const auto model = _model.lock()) model->broadcastAction(ModelEvents::PIXIE_UPDATE, "", record);
}

// ---- cancels ----

void PhotoSlideAddFlow::onModuleEvent(const std::string& event) {
  const bool cancelled = event == CameraModule::PHOTO_CANCELLED;
  const bool refused = event == CameraModule::PHOTO_REFUSED;
  if (!cancelled && !refused && event != CameraModule::PHOTO_ERROR) return;
  if (!_viewer.isShowingRequest()) return;
  const auto pick = std::find_if(_picks.rbegin(), _picks.rend(), [](const Pick& waiting) {
    return waiting.stage == Stage::AwaitingPicture;
  });
  if (pick == _picks.rend()) return;
  // The base() of a reverse iterator points one element further on. With three picks and the last
  // one found, base() would be the end; std::next steps back first, so the result is index 2.
  dropPick(std::next(pick).base(), true);
  // A picture the user asked for and did not cancel is never missing without a word.
  if (!cancelled) tellWhyNoPicture(refused ? Reason::NoCameraAccess : Reason::Failed);
}

void PhotoSlideAddFlow::tellWhyNoPicture(Reason reason) const {
  if (const auto model = _model.lock()) PictureRequestMessage::show(*model, reason);
}

// The page is locked before the erase, which invalidates the iterator, and the list is already up
// to date if removing the page calls back into this flow.
void PhotoSlideAddFlow::dropPick(std::vector<Pick>::iterator pick, bool removePage) {
  const auto page = pick->page.lock();
  _picks.erase(pick);
  if (removePage && page) _viewer.removePage(page);
}

}  // namespace ossel
