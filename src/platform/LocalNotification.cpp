/*
 * Turns a notification into the plain object that is stored, and back. toValue() writes each field
 * under its own name, with the fire date as a count of milliseconds. fromValue() is strict about
 * the id and the fire date and lenient about the rest, which fall back to empty text or false
 * through textMember() and flagMember().
 */
#include "platform/LocalNotification.h"

#include "platform/IntegerFit.h"

namespace ossel {

namespace {

std::string textMember(const Value& value, const char* name) {
  const auto found = value.find(name);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flagMember(const Value& value, const char* name) {
  const auto found = value.find(name);
  return found != value.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

Value LocalNotification::toValue() const {
  // The cast drops what is finer than a millisecond, so a notification equals its copy read back
  // just when its fire date is a whole number of milliseconds.
  const auto fireMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(fireDate.time_since_epoch()).count();
  return Value{{"id", id},
               {"channelId", channelId},
               {"icon", icon},
               {"largeIcon", largeIcon},
               {"alert", alert},
               {"title", title},
               {"body", body},
               {"fireDate", fireMs},
               {"vibrate", vibrate},
               {"lights", lights},
               {"style", style},
               {"styleText", styleText},
               {"stylePicture", stylePicture}};
}

std::optional<LocalNotification> LocalNotification::fromValue(const Value& value) {
  if (!value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  const auto fire = value.find("fireDate");
  // Both numbers must be stored as integers: an id of 7.0 or "7" is refused, not converted.
  if (id == value.end() || !id->is_number_integer() || fire == value.end() ||
      !fire->is_number_integer()) {
    return std::nullopt;
  }
  // A fire date the clock cannot hold would overflow on the way to its ticks.
  constexpr auto LATEST = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count();
  const auto number = IntegerFit::of<std::int32_t>(*id);
  const auto milliseconds = IntegerFit::of<std::int64_t>(*fire);
  // The limit is checked in milliseconds, before the conversion to clock ticks multiplies the
  // number. With 64-bit nanosecond ticks, LATEST is 9,223,372,036,854.
  if (!number || !milliseconds || *milliseconds > LATEST || *milliseconds < -LATEST) return std::nullopt;
  LocalNotification notification;
  notification.id = *number;
  notification.fireDate = Clock::time_point(std::chrono::milliseconds(*milliseconds));
  notification.channelId = textMember(value, "channelId");
  notification.icon = textMember(value, "icon");
  notification.largeIcon = textMember(value, "largeIcon");
  notification.alert = textMember(value, "alert");
  notification.title = textMember(value, "title");
  notification.body = textMember(value, "body");
  notification.vibrate = flagMember(value, "vibrate");
  notification.lights = flagMember(value, "lights");
  notification.style = textMember(value, "style");
  notification.styleText = textMember(value, "styleText");
  notification.stylePicture = textMember(value, "stylePicture");
  return notification;
}

}  // namespace ossel
