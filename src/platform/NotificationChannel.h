#pragma once

#include <string>

namespace ossel {

// A channel of the local notification service.
struct NotificationChannel {
  std::string id;
  std::string name;
  bool badge = false;

  bool operator==(const NotificationChannel&) const = default;
};

}  // namespace ossel
