#pragma once

#include <functional>
#include <memory>
#include <string>

#include "featuremodule/CameraModule.h"

namespace ossel {

// One listener's place on a picture module's two signals: the delivered pictures
// (urlSignal) and the named outcomes (eventSignal). Each is joined at most once and
// can be left on its own; the destructor leaves both, so a handler never outlives the
// object it calls back into. The module is held weakly: a module that is gone first
// is simply not left.
class CameraModuleSubscription {
 public:
  using PictureHandler = std::function<void(const CameraObject& picture)>;
  using EventHandler = std::function<void(const std::string& event)>;

  CameraModuleSubscription() = default;
  ~CameraModuleSubscription();
  CameraModuleSubscription(const CameraModuleSubscription&) = delete;
  CameraModuleSubscription& operator=(const CameraModuleSubscription&) = delete;

  // Does nothing without a module or while already listening to that signal of it.
  void listenForPictures(const std::shared_ptr<CameraModule>& module, PictureHandler handler);
  void listenForEvents(const std::shared_ptr<CameraModule>& module, EventHandler handler);
  void stopPictures();
  void stopEvents();

  [[nodiscard]] bool hearsPictures() const { return _pictureConnection != 0 && !_pictureModule.expired(); }
  [[nodiscard]] bool hearsEvents() const { return _eventConnection != 0 && !_eventModule.expired(); }

 private:
  std::weak_ptr<CameraModule> _pictureModule;
  CameraModule::UrlSignal::Connection _pictureConnection = 0;
  std::weak_ptr<CameraModule> _eventModule;
  CameraModule::EventSignal::Connection _eventConnection = 0;
};

}  // namespace ossel
