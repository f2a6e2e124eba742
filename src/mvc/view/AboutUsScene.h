#pragma once

#include <memory>
#include <string>

#include "mvc/view/BaseScene.h"

namespace ossel {

class SceneManager;
class TextField;

// The about screen: the background with a short statistics text. It fades in when
// shown and then refreshes its figures; it fades out when hidden. A finished touch
// anywhere on it returns to the start scene.
class AboutUsScene : public BaseScene {
 public:
  static constexpr const char* LAYOUT_NAME = "data_aboutus";
  static constexpr const char* TEXT_ENTRY = "_1";
  static constexpr double FADE_SECONDS = 0.3;

  AboutUsScene() = default;
  ~AboutUsScene() override;

  // Given before initialize().
  void addSceneManager(std::shared_ptr<SceneManager> sceneManager);
  void initialize() override;
  void onShow() override;
  void onShowComplete(Event* event = nullptr) override;
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override;
  // Builds the statistics text afresh and shows it.
  void updateStats();

  [[nodiscard]] const std::shared_ptr<TextField>& specsText() const { return _specsText; }

 private:
  void createBackground();
  void createSpecsText();
  void onTouch(Event& event);

  std::weak_ptr<SceneManager> _sceneManager;
  std::shared_ptr<TextField> _specsText;
};

}  // namespace ossel
