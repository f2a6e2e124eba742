#pragma once

#include <memory>

#include "mvc/model/IModel.h"

namespace ossel {

class WorkerManager;
class CameraRollModule;
class CameraUIImagePhotoModule;

// The model of the main thread: one object, made by the root application at start-up
// and handed to every scene, manager, component and controller.
class OsselModel final : public IModel {
 public:
  OsselModel() = default;
  OsselModel(const OsselModel&) = delete;
  OsselModel& operator=(const OsselModel&) = delete;

  ModelSignal& signal() override { return _signal; }

  [[nodiscard]] std::shared_ptr<User> user() const override { return _user; }
  void setUser(std::shared_ptr<User> user) override { _user = std::move(user); }

  [[nodiscard]] const UnitList& domainList() const override { return _domainList; }
  void setDomainList(UnitList domains) override { _domainList = std::move(domains); }

  [[nodiscard]] const ConceptList& conceptList() const override { return _conceptList; }
  ConceptList& conceptList() override { return _conceptList; }
  void setConceptList(ConceptList concepts) override { _conceptList = std::move(concepts); }

  [[nodiscard]] std::shared_ptr<vODataObject> searchObject() const override { return _searchObject; }
  void setSearchObject(std::shared_ptr<vODataObject> hit) override { _searchObject = std::move(hit); }

  void broadcastAction(const std::string& action, const std::string& message = "",
                       const std::any& dataObject = {}) override;

  [[nodiscard]] int tutorialState() const override { return _tutorialState; }
  void setTutorialState(int state) override { _tutorialState = state; }

  // The handle of the background worker; set by the root application right after it
  // creates the model.
  [[nodiscard]] std::shared_ptr<WorkerManager> workerManager() const { return _workerManager; }
  void setWorkerManager(std::shared_ptr<WorkerManager> worker) { _workerManager = std::move(worker); }

  // The picture modules stay null until their permission requests are answered, so
  // their users check for null.
  [[nodiscard]] std::shared_ptr<CameraRollModule> cameraRoll() const { return _cameraRoll; }
  void setCameraRoll(std::shared_ptr<CameraRollModule> module) { _cameraRoll = std::move(module); }
  [[nodiscard]] std::shared_ptr<CameraUIImagePhotoModule> camera() const { return _camera; }
  void setCamera(std::shared_ptr<CameraUIImagePhotoModule> module) { _camera = std::move(module); }

 private:
  ModelSignal _signal;
  std::shared_ptr<User> _user;
  UnitList _domainList;
  ConceptList _conceptList;
  std::shared_ptr<vODataObject> _searchObject;
  int _tutorialState = -1;
  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<CameraRollModule> _cameraRoll;
  std::shared_ptr<CameraUIImagePhotoModule> _camera;
};

}  // namespace ossel
