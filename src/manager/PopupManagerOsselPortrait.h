#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "manager/Manager.h"
#include "mvc/model/IModel.h"

namespace ossel {

class DisplayObjectContainer;
class Popup;
class SceneManager;
struct PopupRequest;

// The registry of the named popups. It builds each popup once, hidden, and shows one
// of them on the model action "popupEventShowPopup" (data: a PopupRequest whose name
// is the popup's registered name). There is no stack: a request takes every other
// popup off the popup layer and shows the requested one.
class PopupManagerOsselPortrait : public Manager {
 public:
  static constexpr const char* POPUPNAME_UNIVERSAL_CONFIRMATION = "universalConfirmation";

  PopupManagerOsselPortrait(std::shared_ptr<IModel> model,
                            std::shared_ptr<DisplayObjectContainer> container);
  ~PopupManagerOsselPortrait() override;

  void addSceneManager(std::shared_ptr<SceneManager> sceneManager);
  // Builds every named popup, hidden and centred on the stage, then listens to the
  // model; requests are heard only from then on. Runs once.
  void initialize();
  // Once per frame; nothing to update until the photo viewer exists.
  void onUpdate() {}
  // True while a registered popup is on the popup layer and visible.
  [[nodiscard]] bool hasPopup() const;
  // Closes every registered popup at once, without animation.
  void forceCloseOnBackPress();

  // The popup registered under the name, or null.
  [[nodiscard]] std::shared_ptr<Popup> getPopup(const std::string& name) const;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<Popup> popup;
  };

  void registerPopup(const std::string& name, std::shared_ptr<Popup> popup);
  void onModelAction(const std::string& action, const std::string& message, const std::any& data);
  void prepareUniversalConfirmation(Popup& popup, const std::string& message,
                                    const PopupRequest& request);
  void showPopup(const std::string& name);
  [[nodiscard]] bool isOnLayer(const Popup& popup) const;

  std::shared_ptr<DisplayObjectContainer> _container;
  std::shared_ptr<SceneManager> _sceneManager;
  std::vector<Entry> _popups;  // in the order they are built
  ModelSignal::Connection _subscription = 0;
  bool _initialized = false;
};

}  // namespace ossel
