/*
 * Sends notifications to the desktop's service over D-Bus and turns clicks back into the caller's
 * own ids. show() checks the bus and the service, resolves the pictures to files and posts the
 * call without waiting. The reply brings the service's id, which is stored beside ours in a map on
 * Impl. When an ActionInvoked signal arrives, the constructor's handler looks its id up in that
 * map and dispatches `clicked`. A build without Qt D-Bus gets the stubs at the end, where show()
 * reports false.
 */
#include "platform/FreedesktopNotifications.h"

#include "platform/DiagnosticOutput.h"

#if OSSEL_HAVE_DBUS

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>

#include "platform/FileSystem.h"
#include "platform/FreedesktopNotificationClicks.h"
#include "platform/StorageDirectory.h"
#include "platform/display/Texture.h"

namespace ossel {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");
const QString DEFAULT_ACTION = QStringLiteral("default");
constexpr int SERVER_DEFAULT_TIMEOUT = -1;
constexpr const char* DRAWN_PICTURES_FOLDER = "ossel/notification";

// The notification names its pictures as the application's PNG files ("assets/...").
// A desktop build carries the art as SVG: the picture is drawn once into a PNG in the
// storage folder (again when the art is newer), which is what the service is given.
QString pictureFile(const std::filesystem::path& assetsFolder, const std::string& relative) {
  // An empty name stays an empty string, which leaves the notification without an icon.
  if (relative.empty()) return {};
  const std::string prefix = "assets/";
  std::filesystem::path file = relative;
  if (!file.is_absolute()) {
    // The prefix is dropped because assetsFolder already stands for it: "assets/icons/a.png" under
    // /opt/art becomes /opt/art/icons/a.png, and its art is looked for at /opt/art/icons/a.svg.
    file = assetsFolder / (relative.rfind(prefix, 0) == 0 ? relative.substr(prefix.size()) : relative);
  }
  std::error_code error;
  auto svg = file;
  svg.replace_extension(".svg");
  // A PNG that is already there wins over the art. With neither file present the path is passed on
  // unchecked.
  if (std::filesystem::exists(file, error) || !std::filesystem::exists(svg, error)) {
    return QString::fromStdString(file.string());
  }
  const auto drawn = StorageDirectory::root() / DRAWN_PICTURES_FOLDER / file.filename();
  // Equal times count as current, so the picture is drawn again only when the SVG is strictly
  // newer.
  const bool current = std::filesystem::exists(drawn, error) &&
                       std::filesystem::last_write_time(drawn, error) >= std::filesystem::last_write_time(svg, error);
  if (!current) {
    const auto texture = Texture::fromSvg(svg.string());
    FileSystem::createFolders(drawn.parent_path());
    // A failed drawing is logged and does not stop the notification; the undrawn path goes out in
    // its place.
    if (!texture || !texture->image().save(QString::fromStdString(drawn.string()), "PNG")) {
      DiagnosticOutput::note("notification: the picture " + svg.filename().string() + " could not be drawn");
      return QString::fromStdString(file.string());
    }
  }
  return QString::fromStdString(drawn.string());
}

}  // namespace

// State shared by the signal handler and the reply handlers. `clicks` is the receiver of both and
// the parent of the pending watchers, so destroying it ends their callbacks.
struct FreedesktopNotifications::Impl {
  QDBusConnection bus;
  FreedesktopNotificationClicks clicks;
  std::map<std::uint32_t, std::int32_t> shownIds;  // the service's id -> ours

  explicit Impl(const std::string& address)
      : bus(address.empty() ? QDBusConnection::sessionBus()
                            : QDBusConnection::connectToBus(QString::fromStdString(address),
                                                            QStringLiteral("osselNotifications"))) {}
  ~Impl() {
    // Only the connection opened by name for a given address is closed; the session bus connection
    // is shared through Qt and may have other users in the process.
    if (bus.name() == QStringLiteral("osselNotifications")) {
      QDBusConnection::disconnectFromBus(bus.name());
    }
  }
};

FreedesktopNotifications::FreedesktopNotifications(const std::string& busAddress)
    : _impl(std::make_unique<Impl>(busAddress)) {
  if (!_impl->bus.isConnected()) return;
  // Capturing `this` works because the handler lives in _impl, which is declared after `clicked`
  // and so destroyed before it. Ids missing from the map are ignored, since the signal also
  // reports clicks on other applications' notifications.
  _impl->clicks.onAction = [this](std::uint32_t serviceId, const QString& action) {
    const auto found = _impl->shownIds.find(serviceId);
    if (found == _impl->shownIds.end() || action != DEFAULT_ACTION) return;
    clicked.dispatch(found->second);
  };
  // The slot is matched by its text, so this signature must change together with the one of
  // onActionInvoked.
  _impl->bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), &_impl->clicks,
                     SLOT(onActionInvoked(uint, QString)));
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
FreedesktopNotifications::~FreedesktopNotifications() = default;

bool FreedesktopNotifications::isAvailableInBuild() { return true; }

bool FreedesktopNotifications::show(const LocalNotification& notification,
                                    const std::filesystem::path& assetsFolder) {
  if (!_impl->bus.isConnected()) return false;
  const QDBusConnectionInterface* busInterface = _impl->bus.interface();
  // This question to the bus waits for its answer, unlike the Notify call below.
  if (busInterface == nullptr || !busInterface->isServiceRegistered(SERVICE).value()) return false;
  QVariantMap hints;
  if (notification.style == "image" && !notification.stylePicture.empty()) {
    hints.insert(QStringLiteral("image-path"), pictureFile(assetsFolder, notification.stylePicture));
  }
  QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
  // The service reads these by position and type: the 0 must be unsigned and means that no earlier
  // notification is replaced. Actions come in pairs of key and label, and the key is what the
  // click handler compares.
  call << QString::fromStdString(notification.title) << uint{0} << pictureFile(assetsFolder, notification.icon)
       << QString::fromStdString(notification.title) << QString::fromStdString(notification.body)
       << QStringList{DEFAULT_ACTION, QStringLiteral("Open")} << hints << SERVER_DEFAULT_TIMEOUT;
  // Asynchronous, so a slow service never holds up the screen; the watcher belongs to
  // the receiver and goes once the reply is in.
  auto* watcher = new QDBusPendingCallWatcher(_impl->bus.asyncCall(call), &_impl->clicks);
  // Copied out because the reply comes after show() has returned, when the caller's notification
  // may be gone.
  const std::int32_t id = notification.id;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &_impl->clicks,
                   [impl = _impl.get(), id](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<uint> reply = *finished;
                     if (reply.isValid()) {
                       impl->shownIds[reply.value()] = id;
                     } else {
                       DiagnosticOutput::note("notification: the desktop's service refused it");
                     }
                     // Deleted later, not at once, because the watcher is still emitting this
                     // signal.
                     finished->deleteLater();
                   });
  return true;
}

}  // namespace ossel

#else

namespace ossel {

// Empty, but needed to complete the type that unique_ptr deletes; _impl stays null in this build.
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
