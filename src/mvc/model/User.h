#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mvc/model/Profile.h"
#include "platform/Record.h"
#include "platform/Value.h"

namespace ossel {

// The device account, one per device, with its profile. Crosses the threads under
// the alias "user". The password is a secret: no listing, log or trace shows it.
class User : public Record {
 public:
  static constexpr const char* ALIAS = "user";

  explicit User(std::string username = "", std::string password = "");

  [[nodiscard]] const std::string& Username() const { return _username; }
  void setUsername(std::string username) { _username = std::move(username); }
  [[nodiscard]] const std::string& Password() const { return _password; }
  void setPassword(std::string password) { _password = std::move(password); }
  [[nodiscard]] const std::optional<std::string>& deviceId() const { return _deviceId; }
  void setDeviceId(std::optional<std::string> deviceId) { _deviceId = std::move(deviceId); }
  [[nodiscard]] const std::optional<Profile>& ProfileInfo() const { return _profileInfo; }
  [[nodiscard]] std::optional<Profile>& ProfileInfo() { return _profileInfo; }
  void setProfileInfo(std::optional<Profile> profile) { _profileInfo = std::move(profile); }

  [[nodiscard]] std::string alias() const override { return ALIAS; }
  [[nodiscard]] Value toValue() const override;
  static User fromValue(const Value& value);

  // The fields and the profile's, the password left out.
  [[nodiscard]] std::vector<std::string> traceLines() const;
  void traceProperties() const;

  bool operator==(const User& other) const;

 private:
  std::string _username;
  std::string _password;
  std::optional<std::string> _deviceId;
  std::optional<Profile> _profileInfo;
};

}  // namespace ossel
