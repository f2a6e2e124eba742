#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/LocalNotification.h"
#include "platform/NotificationChannel.h"
#include "platform/PermissionStatus.h"
#include "platform/Signal.h"

namespace ossel {

// The device's local notification service. Main thread only; answers and events are
// posted to the calling thread's loop. Scheduling an id again replaces the pending
// notification of that id.
class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;

  // Starts the platform's support; false when the device has none.
  virtual bool initialise() = 0;
  [[nodiscard]] virtual bool isSupported() const = 0;
  [[nodiscard]] virtual PermissionStatus authorisationStatus() const = 0;
  // Asks the user; the answer arrives as `authorisationChanged`.
  virtual void requestAuthorisation() = 0;
  [[nodiscard]] virtual bool canOpenSettings() const = 0;
  virtual void openSettings() = 0;

  virtual void setUpService(const std::vector<NotificationChannel>& channels) = 0;
  virtual void registerService() = 0;

  virtual void schedule(const LocalNotification& notification) = 0;
  virtual void cancel(std::int32_t id) = 0;
  // The notifications waiting to fire, by id.
  [[nodiscard]] virtual std::vector<LocalNotification> pending() const = 0;

  Signal<PermissionStatus> authorisationChanged;
  Signal<const LocalNotification&> received;  // fired while the application runs
  Signal<const LocalNotification&> selected;  // tapped by the user

  // The service the application uses: the desktop one unless another was installed.
  static LocalNotifications& instance();
  // Installs the service to use from now on (the app harness installs a scripted
  // one); null restores the desktop service. Listeners of the old one are dropped.
  static void setInstance(std::unique_ptr<LocalNotifications> service);
};

}  // namespace ossel
