#pragma once

#include <memory>
#include <string>

#include "manager/SceneManager.h"
#include "mvc/model/IModel.h"

namespace ossel {

// The system's scene manager: it also switches scenes on the model action
// "globalChangeScene" and lifts the current scene for the soft keyboard.
class OsselSceneManager : public SceneManager {
 public:
  explicit OsselSceneManager(std::shared_ptr<IModel> model);
  ~OsselSceneManager() override;

  void setModel(std::shared_ptr<IModel> model) override;

  // As the base, except that another scene gets onHide() only while it is visible.
  void changeScreen(const std::string& name) override;
  // Updates the current scene only while it is the start scene.
  void onUpdate() override;

  // Asks the current scene to move to its own y minus diff.
  void adjustScene(double diff);
  // Asks the current scene to move back to 0.
  void normalizeScene();

 private:
  void subscribe();
  void unsubscribe();
  void onModelAction(const std::string& action, const std::any& dataObject);

  ModelSignal::Connection _subscription = 0;
};

}  // namespace ossel
