#pragma once

#include <functional>
#include <string>

namespace ossel {

// Opens a web page in the user's browser. Only http and https addresses are opened;
// anything else (a file, a program's scheme) is refused.
class BrowserLauncher {
 public:
  using Opener = std::function<bool(const std::string& url)>;

  // False when the address is refused or the browser could not be asked.
  static bool open(const std::string& url);
  [[nodiscard]] static bool isWebAddress(const std::string& url);
  // Replaces the way pages are opened (tests record them); empty restores the browser.
  static void setOpener(Opener opener);
};

}  // namespace ossel
