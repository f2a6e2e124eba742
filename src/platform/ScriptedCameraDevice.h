#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/CameraDevice.h"

namespace ossel {

// A camera that tests script: whether one exists, its permission and the answer to
// a request, and what each capture delivers. Outcomes are posted to the loop like
// the real camera's.
class ScriptedCameraDevice : public CameraDevice {
 public:
  ScriptedCameraDevice();
  ~ScriptedCameraDevice() override;

  [[nodiscard]] bool isSupported() const override { return _supported; }
  [[nodiscard]] PermissionStatus permissionStatus() const override { return _status; }
  bool requestPermission(PermissionAnswer answer) override;
  void capturePicture() override;

  // No camera: not supported, and asking for the permission fails at once.
  void setNoCamera();
  void setSupported(bool supported) { _supported = supported; }
  void setPermissionStatus(PermissionStatus status) { _status = status; }
  // The answer later requests get (a grant also becomes the status); nullopt makes
  // asking fail at once.
  void setPermissionAnswer(std::optional<PermissionStatus> answer) { _answer = answer; }

  // What the next captures deliver, in order. A capture with nothing queued stays
  // open until deliver(), cancel() or fail().
  void queuePicture(const MediaFile& file) { _script.emplace_back(file); }
  void queueCancel() { _script.emplace_back(Cancel{}); }
  void queueError(const std::string& reason) { _script.emplace_back(reason); }
  // Delivers now (posted), whether or not a capture is open.
  void deliver(const MediaFile& file);
  void cancel();
  void fail(const std::string& reason);

  [[nodiscard]] bool isOpen() const { return _open; }
  [[nodiscard]] int captureCount() const { return _captureCount; }
  [[nodiscard]] int permissionRequestCount() const { return _requestCount; }

  ScriptedCameraDevice(const ScriptedCameraDevice&) = delete;
  ScriptedCameraDevice& operator=(const ScriptedCameraDevice&) = delete;

 private:
  struct Cancel {};
  using Outcome = std::variant<MediaFile, Cancel, std::string>;
  template <typename Action>
  void postIfAlive(Action action);

  bool _supported = true;
  PermissionStatus _status = PermissionStatus::Granted;
  std::optional<PermissionStatus> _answer = PermissionStatus::Granted;
  std::deque<Outcome> _script;
  bool _open = false;
  int _captureCount = 0;
  int _requestCount = 0;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
