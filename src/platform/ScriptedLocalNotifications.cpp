/*
 * Stands in for a notification service by keeping what was scheduled in memory; no timer fires
 * anything, the test does. Scheduling and cancelling take effect at once, while authorisation
 * changes and the received and selected signals go through the loop and are skipped if the object
 * is gone by then.
 */
#include "platform/ScriptedLocalNotifications.h"

#include "platform/RunLoop.h"

namespace ossel {

ScriptedLocalNotifications::ScriptedLocalNotifications() = default;
ScriptedLocalNotifications::~ScriptedLocalNotifications() = default;

template <typename Action>
void ScriptedLocalNotifications::postIfAlive(Action action) {
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([alive, action = std::move(action)]() mutable {
    if (!alive.expired()) action();
  });
}

bool ScriptedLocalNotifications::initialise() {
  _initialised = true;
  return _supported;
}

void ScriptedLocalNotifications::requestAuthorisation() {
  ++_requestCount;
  changeAuthorisation(_answer);
}

void ScriptedLocalNotifications::changeAuthorisation(PermissionStatus status) {
  postIfAlive([this, status] {
    _status = status;
    authorisationChanged.dispatch(status);
  });
}

void ScriptedLocalNotifications::setUpService(const std::vector<NotificationChannel>& channels) {
  _channels = channels;
}

void ScriptedLocalNotifications::schedule(const LocalNotification& notification) {
  // The same id replaces the pending entry, while the log below keeps both calls.
  _pending[notification.id] = notification;
  _scheduled.push_back({notification, LocalNotification::Clock::now()});
}

void ScriptedLocalNotifications::cancel(std::int32_t id) {
  // An unknown id erases nothing but is still logged as cancelled.
  _pending.erase(id);
  _cancelled.push_back(id);
}

std::vector<LocalNotification> ScriptedLocalNotifications::pending() const {
  std::vector<LocalNotification> list;
  for (const auto& [id, notification] : _pending) list.push_back(notification);
  return list;
}

bool ScriptedLocalNotifications::fire(std::int32_t id) {
  const auto found = _pending.find(id);
  if (found == _pending.end()) return false;
  // Copied first, since erasing invalidates the iterator. The entry goes before the signal is
  // posted, so firing the same id again at once returns false.
  const LocalNotification notification = found->second;
  _pending.erase(found);
  postIfAlive([this, notification] { received.dispatch(notification); });
  return true;
}

void ScriptedLocalNotifications::select(std::int32_t id) {
  // An id no longer pending, such as one already fired, is reported with only its id set; a
  // pending one stays pending.
  LocalNotification notification;
  notification.id = id;
  if (const auto found = _pending.find(id); found != _pending.end()) notification = found->second;
  postIfAlive([this, notification] { selected.dispatch(notification); });
}

}  // namespace ossel
