#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mvc/controller/PictureRequestMessage.h"
#include "mvc/model/CameraObject.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Signal.h"

namespace ossel {

class CameraModule;
class CameraRollModule;
class CameraUIImagePhotoModule;
class IModel;
class OsselILPhoto;
class PhotoSlidePopup;
struct PixieStoreNotice;

// Adding pictures in the photo viewer. The camera and gallery buttons ask the
// picture modules for a picture (tagged "originRequestGallery" with the owning
// tray's id) and the viewer appends a placeholder page for it. The picture is stored
// once: when a tray layer shows the owning tray, its add flow takes the same picture
// and stores it, and the viewer follows that store; otherwise the viewer asks for the
// store itself, right after the picture's delivery has reached every listener. Either
// way the viewer learns the outcome from the store's notices ("pixieStoreStarted",
// "pixieStored"): the stored record becomes the viewer's record, the page shows the
// picture and the photo group is told ("pixieUpdate"); a refused picture's page goes
// (the store shows the unsupported-file message). A button that cannot bring a
// picture (no camera, a refused permission, a failed capture) says why instead. One
// picture is asked for at a time; answers go to the page added for them, however
// many stores are under way.
class PhotoSlideAddFlow {
 public:
  enum class Source { Camera, Gallery };

  PhotoSlideAddFlow(PhotoSlidePopup& viewer, const std::shared_ptr<IModel>& model);
  ~PhotoSlideAddFlow();
  PhotoSlideAddFlow(const PhotoSlideAddFlow&) = delete;
  PhotoSlideAddFlow& operator=(const PhotoSlideAddFlow&) = delete;

  // Listens for the modules' cancels and errors and for the store notices.
  void initialize();

  // A touch ended on the camera or gallery button.
  void onButton(Source source);
  // The viewer let its pages go: pictures still on their way have no page any more.
  void reset();

  // A page waits for the picture that the picker or the camera will deliver.
  [[nodiscard]] bool isWaitingForPicture() const;
  [[nodiscard]] std::size_t pendingCount() const { return _picks.size(); }

 private:
  enum class Stage { AwaitingPicture, AwaitingStore, Storing };
  struct Pick {
    std::weak_ptr<OsselILPhoto> page;
    Stage stage = Stage::AwaitingPicture;
    CameraObject request;
    std::shared_ptr<const int> ticket;
  };

  [[nodiscard]] CameraModule* moduleOf(Source source) const;
  void askForPermission(Source source);
  void releasePixFlow(Source source);
  void requestPicture(Source source);
  void onPicture(const CameraObject& picked);
  void onModuleEvent(const std::string& event);
  using Reason = PictureRequestMessage::Reason;
  // The message that says why the picture the user asked for does not come.
  void tellWhyNoPicture(Reason reason) const;
  void onModelAction(const std::string& action, const std::any& dataObject);
  void onStoreStarted(const PixieStoreNotice& notice);
  void onStored(const PixieStoreNotice& notice);
  void storeIfNobodyDoes(const std::shared_ptr<OsselILPhoto>& page);
  void dropPick(std::vector<Pick>::iterator pick, bool removePage);

  PhotoSlidePopup& _viewer;
  std::weak_ptr<IModel> _model;
  std::weak_ptr<CameraRollModule> _gallery;
  std::weak_ptr<CameraUIImagePhotoModule> _camera;
  std::vector<Pick> _picks;
  // Stores of the viewer's pictures that began before the viewer heard of the picture
  // (a listener ahead of it on the module's signal); kept until the next check.
  std::vector<std::pair<std::shared_ptr<const int>, CameraObject>> _unclaimedStores;
  ModelSubscription _modelSubscription;
  Signal<const CameraObject&>::Connection _galleryUrl = 0;
  Signal<const CameraObject&>::Connection _cameraUrl = 0;
  Signal<const std::string&>::Connection _galleryEvents = 0;
  Signal<const std::string&>::Connection _cameraEvents = 0;
  // The permission a button is waiting for, and its listener.
  Signal<const std::string&>::Connection _permissionWait = 0;
  Source _permissionSource = Source::Gallery;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
