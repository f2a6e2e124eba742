/*
 * Converts the device account with its nested profile to a keyed value and back, and traces it.
 * The value form and the comparison include the password, while the trace lines leave it out.
 */
#include "mvc/model/User.h"

#include "configurations/RecordFields.h"
#include "utils/DebugLog.h"

namespace ossel {

User::User(std::string username, std::string password)
    : _username(std::move(username)), _password(std::move(password)) {}

// Since the result holds the password, a dump of it must not reach a log; traceLines() works from
// the fields instead.
Value User::toValue() const {
  return Value{{"$alias", ALIAS},
               {"Username", _username},
               {"Password", _password},
               {"deviceId", RecordFields::optionalTextValue(_deviceId)},
               {"ProfileInfo", _profileInfo ? _profileInfo->toValue() : Value(nullptr)}};
}

User User::fromValue(const Value& value) {
  User user(RecordFields::readText(value, "Username", ""),
            RecordFields::readText(value, "Password", ""));
  user._deviceId = RecordFields::readOptionalText(value, "deviceId");
  // A null profile, as toValue() writes it for a user without one, fails the last test and leaves
  // the optional empty.
  if (value.is_object() && value.contains("ProfileInfo") && value["ProfileInfo"].is_object()) {
    user._profileInfo = Profile::fromValue(value["ProfileInfo"]);
  }
  return user;
}

std::vector<std::string> User::traceLines() const {
  std::vector<std::string> lines{
      "Username: " + _username,
      "deviceId: " + RecordFields::traceText(_deviceId),
  };
  if (!_profileInfo) {
    lines.emplace_back("ProfileInfo: null");
    return lines;
  }
  // Each line of the profile gets a prefix that sets it apart from the user's own: "Id: 0" becomes
  // "ProfileInfo.Id: 0".
  for (const std::string& line : _profileInfo->traceLines()) lines.push_back("ProfileInfo." + line);
  return lines;
}

void User::traceProperties() const {
  if (!DebugLog::canDebug()) return;
  for (const std::string& line : traceLines()) DebugLog::log(line);
}

// Users that differ only in their password are not equal.
bool User::operator==(const User& other) const {
  return _username == other._username && _password == other._password &&
         _deviceId == other._deviceId && _profileInfo == other._profileInfo;
}

}  // namespace ossel
