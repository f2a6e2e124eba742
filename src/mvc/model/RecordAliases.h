#pragma once

namespace ossel {

// Registers the aliases of every record that crosses the threads ("voDataObject",
// "cameraObject", "user", "profile", "point") with the calling thread's registry.
// Both threads call it before the first message; calling it again is harmless.
class RecordAliases {
 public:
  static void registerAll();
};

}  // namespace ossel
