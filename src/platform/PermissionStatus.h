#pragma once

namespace ossel {

// A runtime permission as the platform reports it: granted, refused, or not asked yet.
enum class PermissionStatus { Granted, Denied, NotDetermined };

}  // namespace ossel
