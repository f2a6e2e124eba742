#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace ossel {

// One local notification as it is scheduled: what it shows and when it fires.
struct LocalNotification {
  using Clock = std::chrono::system_clock;

  std::int32_t id = 0;
  std::string channelId;
  std::string icon;
  std::string largeIcon;
  std::string alert;
  std::string title;
  std::string body;
  Clock::time_point fireDate;
  bool vibrate = false;
  bool lights = false;
  std::string style;  // "image" for a picture style, empty for plain text
  std::string styleText;
  std::string stylePicture;  // the picture of the picture style

  // The plain object kept in the notification file (the fire date in milliseconds
  // since the epoch), and back; nullopt for an object that is not a notification.
  [[nodiscard]] Value toValue() const;
  static std::optional<LocalNotification> fromValue(const Value& value);

  bool operator==(const LocalNotification&) const = default;
};

}  // namespace ossel
