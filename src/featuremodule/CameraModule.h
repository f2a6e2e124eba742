#pragma once

#include <memory>
#include <string>

#include "mvc/model/CameraObject.h"
#include "platform/Signal.h"

namespace ossel {

class IModel;
struct MediaFile;

// The base of the two picture modules (gallery and camera). The model holds the
// modules; a module refers to the model only weakly. A module reports its
// outcomes by name on eventSignal() and hands a delivered picture to every listener
// of urlSignal() as a CameraObject. Every outcome is posted to the main thread's
// loop, never sent from inside the call that caused it, so a listener added right
// after initialize() still hears the permission outcome.
class CameraModule {
 public:
  static constexpr const char* ORIGIN_REQUEST_TRAY = CameraObject::REQUEST_TRAY;
  static constexpr const char* ORIGIN_REQUEST_GALLERY = CameraObject::REQUEST_GALLERY;
  // The user left the picker or the capture screen without a picture.
  static constexpr const char* PHOTO_CANCELLED = "photoCancelled";
  // The capture screen failed (camera only).
  static constexpr const char* PHOTO_ERROR = "photoError";
  // The request ended without a picture because the user refused the permission it
  // needed (camera only): trying again cannot help until it is allowed.
  static constexpr const char* PHOTO_REFUSED = "photoRefused";

  // Carries the name of one event: a permission outcome, PHOTO_CANCELLED,
  // PHOTO_ERROR or PHOTO_REFUSED.
  using EventSignal = Signal<const std::string&>;
  using UrlSignal = Signal<const CameraObject&>;

  explicit CameraModule(const std::shared_ptr<IModel>& model);
  virtual ~CameraModule();
  CameraModule(const CameraModule&) = delete;
  CameraModule& operator=(const CameraModule&) = delete;

  // Attaches to the platform facility, then checks the permission.
  virtual void initialize() = 0;
  // Finds or asks for the permission and reports the outcome on eventSignal().
  virtual void checkPermission() = 0;
  // True while the permission is known to be granted; callers test it before a request.
  [[nodiscard]] virtual bool isAvailable() const { return _available; }

  // Null once the model is gone.
  [[nodiscard]] std::shared_ptr<IModel> model() const { return _model.lock(); }
  void setModel(const std::shared_ptr<IModel>& model) { _model = model; }
  [[nodiscard]] UrlSignal& urlSignal() { return _urlSignal; }
  [[nodiscard]] EventSignal& eventSignal() { return _eventSignal; }
  // The current request, and whether its picture has been sent on urlSignal().
  [[nodiscard]] const CameraObject& camObject() const { return _camObject; }
  [[nodiscard]] bool hasDispatched() const { return _hasDispatched; }

 protected:
  void setAvailable(bool available) { _available = available; }
  // Posts the event to the loop; it is dropped when the module is gone by then.
  void dispatchLater(std::string event);
  // Starts a request for the tray and origin; it replaces the current one.
  void beginRequest(int trayId, const std::string& requestType);
  // Fills the current request from the delivered file and sends it once.
  void deliver(const MediaFile& file);

 private:
  std::weak_ptr<IModel> _model;
  UrlSignal _urlSignal;
  EventSignal _eventSignal;
  bool _available = false;
  CameraObject _camObject;
  bool _hasDispatched = true;  // no request yet: nothing to deliver
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
