#pragma once

#include <string>

namespace ossel {

// What the runtime tells about the machine it runs on.
class PlatformInfo {
 public:
  // The operating system's product type and kernel type, as the platform reports them
  // ("debian linux", "windows winnt", "macos darwin", "android linux").
  static std::string manufacturer();
};

}  // namespace ossel
