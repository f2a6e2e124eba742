#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/LocalNotifications.h"

namespace ossel {

// A notification service that tests script and read: whether it is supported, its
// authorisation and the answer to a request; what was scheduled (with the time of
// scheduling) and cancelled; and it fires or selects a pending notification on demand.
class ScriptedLocalNotifications : public LocalNotifications {
 public:
  struct Scheduled {
    LocalNotification notification;
    LocalNotification::Clock::time_point scheduledAt;
  };

  ScriptedLocalNotifications();
  ~ScriptedLocalNotifications() override;

  bool initialise() override;
  [[nodiscard]] bool isSupported() const override { return _supported; }
  [[nodiscard]] PermissionStatus authorisationStatus() const override { return _status; }
  void requestAuthorisation() override;
  [[nodiscard]] bool canOpenSettings() const override { return _canOpenSettings; }
  void openSettings() override { ++_settingsOpened; }

  void setUpService(const std::vector<NotificationChannel>& channels) override;
  void registerService() override { _registered = true; }

  void schedule(const LocalNotification& notification) override;
  void cancel(std::int32_t id) override;
  [[nodiscard]] std::vector<LocalNotification> pending() const override;

  void setSupported(bool supported) { _supported = supported; }
  void setAuthorisationStatus(PermissionStatus status) { _status = status; }
  // The answer later requests get; it also becomes the status.
  void setAuthorisationAnswer(PermissionStatus answer) { _answer = answer; }
  void setCanOpenSettings(bool can) { _canOpenSettings = can; }
  // Changes the authorisation as the user would in the device settings (posted).
  void changeAuthorisation(PermissionStatus status);

  // Fires the pending notification of that id as if its time had come while the
  // application runs (posted); false when none is pending.
  bool fire(std::int32_t id);
  // The user taps a notification of that id (posted); it stays pending.
  void select(std::int32_t id);

  [[nodiscard]] const std::vector<Scheduled>& scheduledLog() const { return _scheduled; }
  [[nodiscard]] const std::vector<std::int32_t>& cancelledLog() const { return _cancelled; }
  [[nodiscard]] const std::vector<NotificationChannel>& channels() const { return _channels; }
  [[nodiscard]] bool isInitialised() const { return _initialised; }
  [[nodiscard]] bool isRegistered() const { return _registered; }
  [[nodiscard]] int authorisationRequestCount() const { return _requestCount; }
  [[nodiscard]] int settingsOpenedCount() const { return _settingsOpened; }

  ScriptedLocalNotifications(const ScriptedLocalNotifications&) = delete;
  ScriptedLocalNotifications& operator=(const ScriptedLocalNotifications&) = delete;

 private:
  template <typename Action>
  void postIfAlive(Action action);

  bool _supported = true;
  PermissionStatus _status = PermissionStatus::Granted;
  PermissionStatus _answer = PermissionStatus::Granted;
  bool _canOpenSettings = false;
  bool _initialised = false;
  bool _registered = false;
  int _requestCount = 0;
  int _settingsOpened = 0;
  std::vector<NotificationChannel> _channels;
  std::map<std::int32_t, LocalNotification> _pending;
  std::vector<Scheduled> _scheduled;
  std::vector<std::int32_t> _cancelled;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
