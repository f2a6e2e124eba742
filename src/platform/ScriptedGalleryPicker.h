#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "platform/GalleryPicker.h"

namespace ossel {

// A gallery that tests script: whether it exists, its permission and the answer to a
// request, and what each opening of the picker delivers. Outcomes are posted to the
// loop like the real picker's.
class ScriptedGalleryPicker : public GalleryPicker {
 public:
  ScriptedGalleryPicker();
  ~ScriptedGalleryPicker() override;

  [[nodiscard]] bool isSupported() const override { return _supported; }
  [[nodiscard]] PermissionStatus permissionStatus() const override { return _status; }
  bool requestPermission(PermissionAnswer answer) override;
  void browseForImage() override;

  void setSupported(bool supported) { _supported = supported; }
  void setPermissionStatus(PermissionStatus status) { _status = status; }
  // The answer later requests get (a grant also becomes the status); nullopt makes
  // asking fail at once.
  void setPermissionAnswer(std::optional<PermissionStatus> answer) { _answer = answer; }

  // What the next openings deliver, in order: a file, or a cancel. An opening with
  // nothing queued stays open until deliver() or cancel().
  void queuePick(const MediaFile& file) { _script.emplace_back(file); }
  void queueCancel() { _script.emplace_back(std::nullopt); }
  // Delivers now (posted), whether or not the picker is open; the platform may
  // deliver twice.
  void deliver(const MediaFile& file);
  void cancel();

  [[nodiscard]] bool isOpen() const { return _open; }
  [[nodiscard]] int browseCount() const { return _browseCount; }
  [[nodiscard]] int permissionRequestCount() const { return _requestCount; }

  ScriptedGalleryPicker(const ScriptedGalleryPicker&) = delete;
  ScriptedGalleryPicker& operator=(const ScriptedGalleryPicker&) = delete;

 private:
  bool _supported = true;
  PermissionStatus _status = PermissionStatus::Granted;
  std::optional<PermissionStatus> _answer = PermissionStatus::Granted;
  std::deque<std::optional<MediaFile>> _script;
  bool _open = false;
  int _browseCount = 0;
  int _requestCount = 0;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
