#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ossel {

// The data of the model action "popupEventShowPopup": the popup's registered name and
// what that popup takes from a request. The action's message is the popup's message
// text, which the popup keeps without drawing it; the user reads the picture named by
// textureName. A callback left empty means none.
struct PopupRequest {
  std::string name;
  std::optional<std::string> textureName;
  std::function<void()> acceptCallback;
  std::function<void()> exitCallback;
  std::optional<bool> directEmail;
  std::optional<int> type;
  std::optional<std::string> path;
};

}  // namespace ossel
