/*
 * Holds one notification service per thread, because the pointer is thread_local: instance()
 * creates the desktop one on first use, and setInstance() destroys the service it replaces.
 */
#include "platform/LocalNotifications.h"

#include "platform/DesktopLocalNotifications.h"

namespace ossel {

namespace {

thread_local std::unique_ptr<LocalNotifications> installedService;

}  // namespace

LocalNotifications& LocalNotifications::instance() {
  if (!installedService) installedService = std::make_unique<DesktopLocalNotifications>();
  return *installedService;
}

void LocalNotifications::setInstance(std::unique_ptr<LocalNotifications> service) {
  installedService = std::move(service);
}

}  // namespace ossel
