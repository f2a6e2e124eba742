#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/LocalNotifications.h"
#include "platform/RunLoop.h"

namespace ossel {

class FreedesktopNotifications;

// Local notifications on a desktop: an in-process scheduler. The pending notifications
// are kept in a small file in the storage folder and read back at construction, so a
// reminder pending when the application ended is still known at the next start (one
// whose time passed in between is dropped: it would have shown while nothing ran).
// A notification that fires is shown through the desktop's notification service
// where there is one (a click on it is the user's selection), otherwise only logged;
// it never fails.
class DesktopLocalNotifications : public LocalNotifications {
 public:
  using Presenter = std::function<void(const LocalNotification&)>;

  static constexpr const char* STATE_FILE = "localNotifications.json";
  // The file in the application storage directory.
  static std::filesystem::path defaultStateFile();
  // `present` shows a fired notification; empty means the desktop's service.
  explicit DesktopLocalNotifications(std::filesystem::path stateFile = defaultStateFile(),
                                     Presenter present = {});
  ~DesktopLocalNotifications() override;

  bool initialise() override { return true; }
  [[nodiscard]] bool isSupported() const override { return true; }
  [[nodiscard]] PermissionStatus authorisationStatus() const override {
    return PermissionStatus::Granted;
  }
  void requestAuthorisation() override;
  [[nodiscard]] bool canOpenSettings() const override { return false; }
  void openSettings() override;

  void setUpService(const std::vector<NotificationChannel>& channels) override;
  void registerService() override;

  void schedule(const LocalNotification& notification) override;
  void cancel(std::int32_t id) override;
  [[nodiscard]] std::vector<LocalNotification> pending() const override;

  DesktopLocalNotifications(const DesktopLocalNotifications&) = delete;
  DesktopLocalNotifications& operator=(const DesktopLocalNotifications&) = delete;

 private:
  void restore();
  void persist() const;
  void arm(std::int32_t id);
  void disarm(std::int32_t id);
  void fire(std::int32_t id);
  void present(const LocalNotification& notification);

  std::filesystem::path _stateFile;
  Presenter _present;
  std::vector<NotificationChannel> _channels;
  bool _registered = false;
  std::map<std::int32_t, LocalNotification> _pending;
  std::map<std::int32_t, RunLoop::TimerId> _timers;
  std::unique_ptr<FreedesktopNotifications> _desktop;  // made at the first notification shown
  std::map<std::int32_t, LocalNotification> _shown;    // by id, for the user's click
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
