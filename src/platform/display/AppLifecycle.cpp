/*
 * Turns the Qt application's state changes and quit signal, or direct dispatch calls, into signals
 * for listeners, with two flags that filter out repeats.
 */
#include "platform/display/AppLifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>

#include "platform/display/KeyboardEvent.h"

namespace ossel {

AppLifecycle& AppLifecycle::instance() {
  static AppLifecycle lifecycle;
  return lifecycle;
}

AppLifecycle::AppLifecycle() = default;
// Defined here because the header only forward-declares QObject, and unique_ptr needs the complete
// type to delete it.
AppLifecycle::~AppLifecycle() = default;

void AppLifecycle::dispatchActivate() {
  if (_active) return;
  // Set before the dispatch, so a listener that calls this again returns at once.
  _active = true;
  onActivate.dispatch();
}

void AppLifecycle::dispatchDeactivate() {
  if (!_active) return;
  _active = false;
  onDeactivate.dispatch();
}

void AppLifecycle::dispatchExiting() {
  if (_exiting) return;
  _exiting = true;
  onExiting.dispatch();
}

void AppLifecycle::dispatchInvoke(const std::vector<std::string>& arguments) { onInvoke.dispatch(arguments); }

void AppLifecycle::dispatchKeyDown(KeyboardEvent& event) { onKeyDown.dispatch(event); }

void AppLifecycle::attachToApplication() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || _connections) return;
  _connections = std::make_unique<QObject>();
  // _connections is the context object of both connections, so they end when it is deleted.
  QObject::connect(app, &QGuiApplication::applicationStateChanged, _connections.get(),
                   [this](Qt::ApplicationState state) {
                     // Inactive, hidden and suspended all count as deactivated.
                     if (state == Qt::ApplicationActive) dispatchActivate();
                     else dispatchDeactivate();
                   });
  QObject::connect(app, &QCoreApplication::aboutToQuit, _connections.get(), [this] { dispatchExiting(); });
}

void AppLifecycle::exit(int code) {
  // An aboutToQuit that follows finds _exiting set, so listeners do not hear of the exit twice.
  dispatchExiting();
  if (_exitHandler) _exitHandler(code);
  else QCoreApplication::exit(code);
}

// Leaves _connections alone: once attached, Qt's signals keep arriving and another
// attachToApplication() does nothing.
void AppLifecycle::reset() {
  onActivate.removeAll();
  onDeactivate.removeAll();
  onExiting.removeAll();
  onInvoke.removeAll();
  onKeyDown.removeAll();
  _active = false;
  _exiting = false;
  _exitHandler = nullptr;
}

}  // namespace ossel
