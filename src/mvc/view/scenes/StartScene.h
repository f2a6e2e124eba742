#pragma once

#include <functional>
#include <memory>

#include "mvc/view/BaseScene.h"
#include "platform/Value.h"

namespace ossel {

class WorkerManager;

// The main screen. Its content, bottom to top: the background (which stays put) and
// mainContainer, which holds the wheel's container, the layer and search containers
// and the intro container, and which alone moves when the scene is lifted for the
// soft keyboard. Building it asks the worker for the domain list.
class StartScene : public BaseScene {
 public:
  static constexpr const char* LAYOUT_NAME = "data_startscene";
  static constexpr const char* BACKGROUND_ENTRY = "background_app";
  static constexpr double LIFT_SECONDS = 0.2;

  StartScene() = default;
  ~StartScene() override;

  // Builds the screen once the model is set; asks the worker for the domain list.
  void initialize() override;
  // The scene's own containers in place of the base's single one.
  void initContainers() override;
  // Visible, and one more launch counted for the rating prompt.
  void onShow() override;
  void onUpdate() override {}
  // Moves mainContainer to offsetY in 0.2 s; the scene itself stays at y 0.
  void adjustScene(double offsetY) override;
  // Closes what is open, else calls the callback (the root's exit question).
  void backButtonPressed(const std::function<void()>& callback);

  [[nodiscard]] const std::shared_ptr<Sprite>& backgroundContainer() const { return _backgroundContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& mainContainer() const { return _mainContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& conceptsContainer() const { return _conceptsContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& listContainer() const { return _listContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& searchContainer() const { return _searchContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& topAnimationContainer() const { return _topAnimationContainer; }

 private:
  void createBackground();
  void requestDomainList();
  void onDomainList(const Value& values);

  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<Sprite> _backgroundContainer;
  std::shared_ptr<Sprite> _mainContainer;
  std::shared_ptr<Sprite> _conceptsContainer;
  std::shared_ptr<Sprite> _listContainer;
  std::shared_ptr<Sprite> _searchContainer;
  std::shared_ptr<Sprite> _topAnimationContainer;
  // Checked by the worker's reply, which may arrive after the scene is gone.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
