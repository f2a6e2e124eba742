#include "platform/FreedesktopNotifications.h"

#include "utils/DebugLog.h"

#if OSSEL_HAVE_DBUS

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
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
  QDBusInterface service(SERVICE, PATH, INTERFACE, _impl->bus);
  if (!service.isValid()) return false;
  QVariantMap hints;
  if (notification.style == "image" && !notification.stylePicture.empty()) {
    hints.insert(QStringLiteral("image-path"), assetFile(assetsFolder, notification.stylePicture));
  }
  const QDBusReply<std::uint32_t> reply =
      service.call(QStringLiteral("Notify"), QString::fromStdString(notification.title), std::uint32_t{0},
                   assetFile(assetsFolder, notification.icon), QString::fromStdString(notification.title),
                   QString::fromStdString(notification.body), QStringList{DEFAULT_ACTION, QStringLiteral("Open")},
                   hints, SERVER_DEFAULT_TIMEOUT);
  if (!reply.isValid()) return false;
  _impl->shownIds[reply.value()] = notification.id;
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
