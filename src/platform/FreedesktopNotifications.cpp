#include "platform/FreedesktopNotifications.h"

#include "utils/DebugLog.h"

#if OSSEL_HAVE_DBUS

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>

#include "platform/FreedesktopNotificationClicks.h"

namespace ossel {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");
const QString DEFAULT_ACTION = QStringLiteral("default");
constexpr int SERVER_DEFAULT_TIMEOUT = -1;

QString assetFile(const std::filesystem::path& assetsFolder, const std::string& relative) {
  if (relative.empty()) return {};
  // The notification names its pictures from the application folder ("assets/...").
  std::filesystem::path file = relative;
  if (!file.is_absolute()) {
    const std::string prefix = "assets/";
    file = assetsFolder / (relative.rfind(prefix, 0) == 0 ? relative.substr(prefix.size()) : relative);
  }
  return QString::fromStdString(file.string());
}

}  // namespace

struct FreedesktopNotifications::Impl {
  QDBusConnection bus;
  FreedesktopNotificationClicks clicks;
  std::map<std::uint32_t, std::int32_t> shownIds;  // the service's id -> ours

  explicit Impl(const std::string& address)
      : bus(address.empty() ? QDBusConnection::sessionBus()
                            : QDBusConnection::connectToBus(QString::fromStdString(address),
                                                            QStringLiteral("osselNotifications"))) {}
  ~Impl() {
    if (bus.name() == QStringLiteral("osselNotifications")) {
      QDBusConnection::disconnectFromBus(bus.name());
    }
  }
};

FreedesktopNotifications::FreedesktopNotifications(const std::string& busAddress)
    : _impl(std::make_unique<Impl>(busAddress)) {
  if (!_impl->bus.isConnected()) return;
  _impl->clicks.onAction = [this](std::uint32_t serviceId, const QString& action) {
    const auto found = _impl->shownIds.find(serviceId);
    if (found == _impl->shownIds.end() || action != DEFAULT_ACTION) return;
    clicked.dispatch(found->second);
  };
  _impl->bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), &_impl->clicks,
                     SLOT(onActionInvoked(uint, QString)));
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

bool FreedesktopNotifications::isAvailableInBuild() { return true; }

bool FreedesktopNotifications::show(const LocalNotification& notification,
                                    const std::filesystem::path& assetsFolder) {
  if (!_impl->bus.isConnected()) return false;
  const QDBusConnectionInterface* busInterface = _impl->bus.interface();
  if (busInterface == nullptr || !busInterface->isServiceRegistered(SERVICE).value()) return false;
  QVariantMap hints;
  if (notification.style == "image" && !notification.stylePicture.empty()) {
    hints.insert(QStringLiteral("image-path"), assetFile(assetsFolder, notification.stylePicture));
  }
  QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
  call << QString::fromStdString(notification.title) << uint{0} << assetFile(assetsFolder, notification.icon)
       << QString::fromStdString(notification.title) << QString::fromStdString(notification.body)
       << QStringList{DEFAULT_ACTION, QStringLiteral("Open")} << hints << SERVER_DEFAULT_TIMEOUT;
  // Asynchronous, so a slow service never holds up the screen; the watcher belongs to
  // the receiver and goes once the reply is in.
  auto* watcher = new QDBusPendingCallWatcher(_impl->bus.asyncCall(call), &_impl->clicks);
  const std::int32_t id = notification.id;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &_impl->clicks,
                   [impl = _impl.get(), id](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<uint> reply = *finished;
                     if (reply.isValid()) {
                       impl->shownIds[reply.value()] = id;
                     } else {
                       DebugLog::log("notification: the desktop's service refused it");
                     }
                     finished->deleteLater();
                   });
  return true;
}

}  // namespace ossel

#else

namespace ossel {

struct FreedesktopNotifications::Impl {};

FreedesktopNotifications::FreedesktopNotifications(const std::string& /*busAddress*/) {}

FreedesktopNotifications::~FreedesktopNotifications() = default;

bool FreedesktopNotifications::isAvailableInBuild() { return false; }

bool FreedesktopNotifications::show(const LocalNotification& /*notification*/,
                                    const std::filesystem::path& /*assetsFolder*/) {
  return false;
}

}  // namespace ossel

#endif
