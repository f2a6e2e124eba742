#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "manager/Manager.h"
#include "mvc/model/IModel.h"

namespace ossel {

class DisplayObjectContainer;
class PhotoSlidePopup;
class Popup;
class SceneManager;
struct PopupRequest;
struct voPhotoObject;

// The registry of the named popups. It builds each popup once, hidden, and shows one
// of them on the model action "popupEventShowPopup" (data: a PopupRequest whose name
// is the popup's registered name, or for the photo viewer a voPhotoObject, which
// becomes the viewer's data). There is no stack: a request takes every other
// popup off the popup layer, without hiding or telling it, and shows the requested
// one. "popupEventCloseAllPopups" hides every popup; the back key closes them at once.
class PopupManagerOsselPortrait : public Manager {
 public:
  static constexpr const char* POPUPNAME_PHOTOSLIDE = "popupPhotoSlide";
  static constexpr const char* POPUPNAME_EXPORT_INFOBASE = "exportInfobase";
  static constexpr const char* POPUPNAME_DELETE_INFOBASE = "deleteInfobase";
  static constexpr const char* POPUPNAME_RESTORE_INFOBASE = "restoreInfobase";
  static constexpr const char* POPUPNAME_IMPORT_INFOBASE = "importInfobase";
  static constexpr const char* POPUPNAME_UNIVERSAL_CONFIRMATION = "universalConfirmation";
  static constexpr const char* POPUPNAME_IMPORT_INFOBASE_WAITING = "importInfobaseWaiting";
  // The desktop's own rating prompt (a device shows its native one instead).
  static constexpr const char* POPUPNAME_RATING_PROMPT = "ratingPrompt";

  PopupManagerOsselPortrait(std::shared_ptr<IModel> model,
                            std::shared_ptr<DisplayObjectContainer> container);
  ~PopupManagerOsselPortrait() override;

  void addSceneManager(std::shared_ptr<SceneManager> sceneManager);
  // Builds every named popup, hidden and centred on the stage, then listens to the
  // model; requests are heard only from then on. Runs once.
  void initialize();
  // Once per frame: the photo viewer's frame, while it is on the layer and visible.
  void onUpdate();
  // True while a registered popup is on the popup layer and visible.
  [[nodiscard]] bool hasPopup() const;
  // Closes every registered popup at once, without animation.
  void forceCloseOnBackPress();
  // onHide of every registered popup, on the layer or not.
  void closeAllPopups();
  // Has the dialogs draw the pictures of their entrances' first frames ahead, off the
  // main thread, at `density` (display pixels per point; nothing when unknown, 0).
  void drawDialogPicturesAhead(double density) const;

  // The popup registered under the name, or null.
  [[nodiscard]] std::shared_ptr<Popup> getPopup(const std::string& name) const;
  // The registered names in the order the popups were built.
  [[nodiscard]] std::vector<std::string> popupNames() const;
  // The photo viewer, also held apart for its frames; null before initialize().
  [[nodiscard]] const std::shared_ptr<PhotoSlidePopup>& slideShowPopup() const { return _slideShowPopup; }

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<Popup> popup;
  };

  void registerPopup(const std::string& name, std::shared_ptr<Popup> popup);
  void onModelAction(const std::string& action, const std::string& message, const std::any& data);
  // What a popup takes from a request before it is shown.
  void prepare(Popup& popup, const std::string& message, const PopupRequest& request);
  static void prepareUniversalConfirmation(Popup& popup, const std::string& message,
                                           const PopupRequest& request);
  static void prepareDelete(Popup& popup, const PopupRequest& request);
  static void prepareExport(Popup& popup, const PopupRequest& request);
  static void placePicture(Popup& popup, const PopupRequest& request);
  void showPhotoViewer(const voPhotoObject& request);
  void showPopup(const std::string& name);
  [[nodiscard]] bool isOnLayer(const Popup& popup) const;

  std::shared_ptr<DisplayObjectContainer> _container;
  std::shared_ptr<SceneManager> _sceneManager;
  std::vector<Entry> _popups;  // in the order they are built
  std::shared_ptr<PhotoSlidePopup> _slideShowPopup;
  ModelSignal::Connection _subscription = 0;
  bool _initialized = false;
};

}  // namespace ossel
