#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"

class QObject;

namespace ossel {

class KeyboardEvent;

// The application's lifecycle and native key events (one per process, UI thread).
// The window and QGuiApplication's state feed it; tests call the dispatch methods.
// Activate and deactivate fire only on a change of state.
class AppLifecycle {
 public:
  static AppLifecycle& instance();

  Signal<> onActivate;
  Signal<> onDeactivate;
  Signal<> onExiting;
  Signal<const std::vector<std::string>&> onInvoke;
  Signal<KeyboardEvent&> onKeyDown;

  [[nodiscard]] bool isActive() const { return _active; }
  void dispatchActivate();
  void dispatchDeactivate();
  void dispatchExiting();
  void dispatchInvoke(const std::vector<std::string>& arguments);
  void dispatchKeyDown(KeyboardEvent& event);

  // Follows QGuiApplication's state (active or not) and its aboutToQuit.
  void attachToApplication();
  // Sends exiting, then runs the exit handler (QCoreApplication::exit by default).
  void exit(int code = 0);
  void setExitHandler(std::function<void(int)> handler) { _exitHandler = std::move(handler); }
  // Drops every listener and goes back to inactive (between tests).
  void reset();

 private:
  AppLifecycle();
  ~AppLifecycle();

  bool _active = false;
  bool _exiting = false;
  std::function<void(int)> _exitHandler;
  std::unique_ptr<QObject> _connections;
};

}  // namespace ossel
