/*
 * Keeps an id and five optional texts behind getters and setters that check nothing. User holds a
 * profile by value in an optional, so copying a user copies its profile too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Record.h"
#include "platform/Value.h"

namespace ossel {

// The device account's profile. Crosses the threads under the alias "profile".
// The names and e-mail are never set by the application and stay null.
class Profile : public Record {
 public:
  // Both alias() and the "$alias" entry of toValue() take their text from here, and RecordAliases
  // registers the factory under it.
  static constexpr const char* ALIAS = "profile";

  [[nodiscard]] std::int32_t Id() const { return _id; }
  void setId(std::int32_t id) { _id = id; }
  // Returns a reference into the profile: it is valid only while the profile lives, and it shows
  // later changes made by the setter. The other text getters work the same way.
  [[nodiscard]] const std::optional<std::string>& FirstName() const { return _firstName; }
  // Takes the text by value and moves it in; std::nullopt clears the field.
  void setFirstName(std::optional<std::string> name) { _firstName = std::move(name); }
  [[nodiscard]] const std::optional<std::string>& MiddleName() const { return _middleName; }
  void setMiddleName(std::optional<std::string> name) { _middleName = std::move(name); }
  [[nodiscard]] const std::optional<std::string>& LastName() const { return _lastName; }
  void setLastName(std::optional<std::string> name) { _lastName = std::move(name); }
  [[nodiscard]] const std::optional<std::string>& Email() const { return _email; }
  void setEmail(std::optional<std::string> email) { _email = std::move(email); }
  [[nodiscard]] const std::optional<std::string>& DeviceId() const { return _deviceId; }
  void setDeviceId(std::optional<std::string> deviceId) { _deviceId = std::move(deviceId); }

  [[nodiscard]] std::string alias() const override { return ALIAS; }
  [[nodiscard]] Value toValue() const override;
  static Profile fromValue(const Value& value);

  [[nodiscard]] std::vector<std::string> traceLines() const;
  void traceProperties() const;

  bool operator==(const Profile& other) const;

 private:
  // 0 also results from reading a value without an id, so it does not prove that an id was set.
  std::int32_t _id = 0;
  std::optional<std::string> _firstName;
  std::optional<std::string> _middleName;
  std::optional<std::string> _lastName;
  std::optional<std::string> _email;
  std::optional<std::string> _deviceId;
};

}  // namespace ossel
