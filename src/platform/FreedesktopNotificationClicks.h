#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace ossel {

// Receives the notification service's ActionInvoked signal (D-Bus needs a slot).
class FreedesktopNotificationClicks : public QObject {
  Q_OBJECT

 public:
  std::function<void(std::uint32_t serviceId, const QString& action)> onAction;

 public slots:
  void onActionInvoked(uint serviceId, const QString& action) {
    if (onAction) onAction(serviceId, action);
  }
};

}  // namespace ossel
