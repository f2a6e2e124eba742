/*
 * Converts a profile to its keyed value and back, and lists it for the debug log. The keys are
 * capitalised and must match exactly between toValue() and fromValue(). User nests this value
 * under its own "ProfileInfo" key and calls fromValue() only when it finds an object there.
 */
#include "mvc/model/Profile.h"

#include "configurations/RecordFields.h"
#include "utils/DebugLog.h"

namespace ossel {

Value Profile::toValue() const {
  return Value{{"$alias", ALIAS},
               {"Id", _id},
               {"FirstName", RecordFields::optionalTextValue(_firstName)},
               {"MiddleName", RecordFields::optionalTextValue(_middleName)},
               {"LastName", RecordFields::optionalTextValue(_lastName)},
               {"Email", RecordFields::optionalTextValue(_email)},
               {"DeviceId", RecordFields::optionalTextValue(_deviceId)}};
}

Profile Profile::fromValue(const Value& value) {
  Profile profile;
  // Without an id the profile gets 0, the same as a newly made one.
  profile._id = RecordFields::readInt(value, "Id", 0);
  profile._firstName = RecordFields::readOptionalText(value, "FirstName");
  profile._middleName = RecordFields::readOptionalText(value, "MiddleName");
  profile._lastName = RecordFields::readOptionalText(value, "LastName");
  profile._email = RecordFields::readOptionalText(value, "Email");
  profile._deviceId = RecordFields::readOptionalText(value, "DeviceId");
  return profile;
}

// User::traceLines() takes these lines over with a prefix, so a field added here shows up in the
// user's trace as well.
std::vector<std::string> Profile::traceLines() const {
  return {
      "Id: " + std::to_string(_id),
      "FirstName: " + RecordFields::traceText(_firstName),
      "MiddleName: " + RecordFields::traceText(_middleName),
      "LastName: " + RecordFields::traceText(_lastName),
      "Email: " + RecordFields::traceText(_email),
      "DeviceId: " + RecordFields::traceText(_deviceId),
  };
}

void Profile::traceProperties() const {
  // The check comes first so that no strings are joined when debugging is off.
  if (!DebugLog::canDebug()) return;
  for (const std::string& line : traceLines()) DebugLog::log(line);
}

// The optionals are compared directly, so an unset name and an empty name count as different.
bool Profile::operator==(const Profile& other) const {
  return _id == other._id && _firstName == other._firstName &&
         _middleName == other._middleName && _lastName == other._lastName &&
         _email == other._email && _deviceId == other._deviceId;
}

}  // namespace ossel
