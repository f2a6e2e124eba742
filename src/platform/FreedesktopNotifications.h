#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/LocalNotification.h"
#include "platform/Signal.h"

namespace ossel {

// The desktop's notification service (org.freedesktop.Notifications on the session
// bus, through Qt D-Bus where the build has it). A shown notification carries its
// picture and icon as PNG files (drawn from the SVG art of the assets folder into the
// storage folder); a click on it is reported with the notification's own id. Without Qt D-Bus or without the service nothing is shown.
class FreedesktopNotifications {
 public:
  // The session bus, or the bus at `busAddress` (tests run a bus of their own).
  explicit FreedesktopNotifications(const std::string& busAddress = {});
  ~FreedesktopNotifications();

  // Whether this build talks to D-Bus at all.
  [[nodiscard]] static bool isAvailableInBuild();
  // Hands the notification to the service; false when the service is not there (a
  // refusal, which arrives later, only goes to the debug log).
  bool show(const LocalNotification& notification, const std::filesystem::path& assetsFolder);

  // The user clicked a notification shown here (its LocalNotification id).
  Signal<std::int32_t> clicked;

  FreedesktopNotifications(const FreedesktopNotifications&) = delete;
  FreedesktopNotifications& operator=(const FreedesktopNotifications&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
