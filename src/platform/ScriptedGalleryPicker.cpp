/*
 * Plays a gallery picker from a script: opening it takes the next queued entry and delivers or
 * cancels through a task posted to the calling thread's loop. The posted tasks check a weak token
 * first, so they do nothing once the picker is destroyed.
 */
#include "platform/ScriptedGalleryPicker.h"

#include "platform/RunLoop.h"

namespace ossel {

ScriptedGalleryPicker::ScriptedGalleryPicker() = default;
ScriptedGalleryPicker::~ScriptedGalleryPicker() = default;

bool ScriptedGalleryPicker::requestPermission(PermissionAnswer answer) {
  ++_requestCount;
  if (!_answer) return false;
  const PermissionStatus given = *_answer;
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([this, alive, given, answer = std::move(answer)] {
    if (alive.expired()) return;
    _status = given;
    if (answer) answer(given);
  });
  return true;
}

void ScriptedGalleryPicker::browseForImage() {
  ++_browseCount;
  _open = true;
  if (_script.empty()) return;
  // Copied before the pop destroys the entry; an empty entry stands for a cancel.
  const std::optional<MediaFile> next = _script.front();
  _script.pop_front();
  if (next) {
    deliver(*next);
  } else {
    cancel();
  }
}

void ScriptedGalleryPicker::deliver(const MediaFile& file) {
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([this, alive, file] {
    if (alive.expired()) return;
    // Cleared before the signal, so a listener may open the picker again and find it still open
    // afterwards.
    _open = false;
    selected.dispatch(file);
  });
}

void ScriptedGalleryPicker::cancel() {
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([this, alive] {
    if (alive.expired()) return;
    _open = false;
    cancelled.dispatch();
  });
}

}  // namespace ossel
