/*
 * Schedules notifications inside the running process and mirrors the waiting ones to a JSON file.
 * Two maps share the notification id as key: _pending holds what is still to come, _timers the run
 * loop timer for it. schedule() fills both and saves; when a timer runs, fire() takes the entry
 * out, saves again, shows it and then dispatches received. At construction restore() reads the
 * file and arms what is still ahead. Changes to _pending after that are followed by persist(), so
 * the file keeps up with the map.
 */
#include "platform/DesktopLocalNotifications.h"

#include <algorithm>

#include "platform/ApplicationDirectory.h"
#include "platform/DiagnosticOutput.h"
#include "platform/FileSystem.h"
#include "platform/FreedesktopNotifications.h"
#include "platform/JsonText.h"
#include "platform/StorageDirectory.h"

namespace ossel {

namespace {

constexpr const char* PENDING_MEMBER = "pending";

LocalNotification::Clock::time_point now() { return LocalNotification::Clock::now(); }

}  // namespace

std::filesystem::path DesktopLocalNotifications::defaultStateFile() {
  return StorageDirectory::root() / STATE_FILE;
}

// restore() stays in the body because it arms timers, which needs _pending, _timers and _alive to
// be built already.
DesktopLocalNotifications::DesktopLocalNotifications(std::filesystem::path stateFile,
                                                     Presenter present)
    : _stateFile(std::move(stateFile)), _present(std::move(present)) {
  restore();
}

// Timers still armed find the object gone through the alive token and do nothing.
DesktopLocalNotifications::~DesktopLocalNotifications() = default;

// Nobody is asked: the answer is Granted, handed to the run loop so that listeners do not hear it
// in the middle of this call.
void DesktopLocalNotifications::requestAuthorisation() {
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([this, alive] {
    if (!alive.expired()) authorisationChanged.dispatch(PermissionStatus::Granted);
  });
}

void DesktopLocalNotifications::openSettings() {
  DiagnosticOutput::note("notification: a desktop has no notification settings to open");
}

void DesktopLocalNotifications::setUpService(const std::vector<NotificationChannel>& channels) {
  _channels = channels;
}

void DesktopLocalNotifications::registerService() { _registered = true; }

// An id that is already waiting is replaced. Its old timer has to be cancelled first, since arm()
// overwrites the entry in _timers and the old timer could then no longer be reached. A fire date
// in the past is accepted and fires with a delay of zero.
void DesktopLocalNotifications::schedule(const LocalNotification& notification) {
  disarm(notification.id);
  _pending[notification.id] = notification;
  arm(notification.id);
  persist();
}

void DesktopLocalNotifications::cancel(std::int32_t id) {
  disarm(id);
  // An unknown id changes nothing, so the file is not written again.
  if (_pending.erase(id) > 0) persist();
}

std::vector<LocalNotification> DesktopLocalNotifications::pending() const {
  std::vector<LocalNotification> list;
  list.reserve(_pending.size());
  for (const auto& [id, notification] : _pending) list.push_back(notification);
  return list;
}

void DesktopLocalNotifications::restore() {
  const auto text = FileSystem::readText(_stateFile);
  if (!text) return;
  // Text that does not parse becomes a default Value and fails the test below. is_object() comes
  // first there, so the member is looked up only on an object.
  const Value state = JsonText::parse(*text, "the pending notification file").value_or(Value());
  if (!state.is_object() || !state.contains(PENDING_MEMBER) || !state[PENDING_MEMBER].is_array()) {
    DiagnosticOutput::note("notification: the pending list could not be read");
    return;
  }
  bool dropped = false;
  for (const Value& entry : state[PENDING_MEMBER]) {
    const auto notification = LocalNotification::fromValue(entry);
    // An entry due exactly now counts as missed too, and one unreadable entry does not cost the
    // others.
    if (!notification || notification->fireDate <= now()) {
      dropped = true;
      continue;
    }
    _pending[notification->id] = *notification;
    arm(notification->id);
  }
  if (dropped) persist();
}

void DesktopLocalNotifications::persist() const {
  Value list = Value::array();
  for (const auto& [id, notification] : _pending) list.push_back(notification.toValue());
  const Value state{{PENDING_MEMBER, list}};
  FileSystem::createFolders(_stateFile.parent_path());
  if (!FileSystem::writeTextAtomically(_stateFile, state.dump())) {
    DiagnosticOutput::note("notification: the pending list could not be saved");
  }
}

void DesktopLocalNotifications::arm(std::int32_t id) {
  const auto found = _pending.find(id);
  if (found == _pending.end()) return;
  // The cast cuts off fractions: a date 1500.7 ms ahead gives a delay of 1500 ms, so the timer may
  // run slightly early, which fire() handles by arming again. A date already past would give a
  // negative delay and is raised to zero.
  const auto delay = std::max(
      std::chrono::milliseconds(0),
      std::chrono::duration_cast<std::chrono::milliseconds>(found->second.fireDate - now()));
  const std::weak_ptr<int> alive = _alive;
  _timers[id] = RunLoop::current().postDelayed(delay, [this, alive, id] {
    if (alive.expired()) return;
    // The spent timer is forgotten before fire(), because fire() or a listener may arm the same id
    // again; erasing afterwards would lose track of the new timer.
    _timers.erase(id);
    fire(id);
  });
}

void DesktopLocalNotifications::disarm(std::int32_t id) {
  const auto found = _timers.find(id);
  if (found == _timers.end()) return;
  RunLoop::current().cancel(found->second);
  _timers.erase(found);
}

void DesktopLocalNotifications::fire(std::int32_t id) {
  const auto found = _pending.find(id);
  if (found == _pending.end()) return;
  // A delay longer than one timer can hold comes back early: wait on.
  if (found->second.fireDate > now()) {
    arm(id);
    return;
  }
  // Copied because erasing the entry ends the life of what `found` points to. The entry is gone
  // and the file saved before anything is shown, so a listener that schedules the same id again
  // keeps its new entry.
  const LocalNotification notification = found->second;
  _pending.erase(found);
  persist();
  present(notification);
  received.dispatch(notification);
}

// A presenter given at construction takes the place of the desktop service entirely; nothing is
// then recorded in _shown, and no click leads to selected.
void DesktopLocalNotifications::present(const LocalNotification& notification) {
  if (_present) return _present(notification);
  if (!_desktop) {
    _desktop = std::make_unique<FreedesktopNotifications>();
    const std::weak_ptr<int> alive = _alive;
    _desktop->clicked.add([this, alive](std::int32_t id) {
      if (alive.expired()) return;
      const auto shown = _shown.find(id);
      if (shown != _shown.end()) selected.dispatch(shown->second);
    });
  }
  // Recorded before it is shown, so that a click can find it. A later notification with the same
  // id takes over the entry.
  _shown[notification.id] = notification;
  if (!_desktop->show(notification, ApplicationDirectory::assets())) {
    DiagnosticOutput::note("notification: no desktop notification service; " + notification.title + ": " +
                  notification.body);
  }
}

}  // namespace ossel
