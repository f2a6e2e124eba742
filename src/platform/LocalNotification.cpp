#include "platform/LocalNotification.h"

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
  if (id == value.end() || !id->is_number_integer() || fire == value.end() ||
      !fire->is_number_integer()) {
    return std::nullopt;
  }
  LocalNotification notification;
  notification.id = id->get<std::int32_t>();
  notification.fireDate = Clock::time_point(std::chrono::milliseconds(fire->get<std::int64_t>()));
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
