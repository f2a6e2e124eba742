/*
 * Plays a camera from a script: a capture takes the next queued outcome and reports it through the
 * same three methods a test can call directly. Results are posted to the calling thread's loop, so
 * the status, the open flag and the signals change only once that loop runs.
 */
#include "platform/ScriptedCameraDevice.h"

#include "platform/RunLoop.h"

namespace ossel {

ScriptedCameraDevice::ScriptedCameraDevice() = default;
ScriptedCameraDevice::~ScriptedCameraDevice() = default;

template <typename Action>
void ScriptedCameraDevice::postIfAlive(Action action) {
  // The token dies with the device, so an action still queued then is skipped and its captured
  // pointer never used.
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([alive, action = std::move(action)]() mutable {
    if (!alive.expired()) action();
  });
}

void ScriptedCameraDevice::setNoCamera() {
  _supported = false;
  _status = PermissionStatus::Denied;
  _answer.reset();
}

bool ScriptedCameraDevice::requestPermission(PermissionAnswer answer) {
  ++_requestCount;
  if (!_answer) return false;
  // Fixed at the time of asking; a later change of the scripted answer does not alter this
  // request.
  const PermissionStatus given = *_answer;
  postIfAlive([this, given, answer = std::move(answer)] {
    _status = given;
    if (answer) answer(given);
  });
  return true;
}

void ScriptedCameraDevice::capturePicture() {
  ++_captureCount;
  _open = true;
  if (_script.empty()) return;
  const Outcome next = _script.front();
  _script.pop_front();
  if (const auto* file = std::get_if<MediaFile>(&next)) {
    deliver(*file);
  } else if (const auto* reason = std::get_if<std::string>(&next)) {
    fail(*reason);
  } else {
    cancel();
  }
}

void ScriptedCameraDevice::deliver(const MediaFile& file) {
  postIfAlive([this, file] {
    _open = false;
    captured.dispatch(file);
  });
}

void ScriptedCameraDevice::cancel() {
  postIfAlive([this] {
    _open = false;
    cancelled.dispatch();
  });
}

void ScriptedCameraDevice::fail(const std::string& reason) {
  postIfAlive([this, reason] {
    _open = false;
    failed.dispatch(reason);
  });
}

}  // namespace ossel
