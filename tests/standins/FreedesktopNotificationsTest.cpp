// The desktop's notification service over a private session bus with a stand-in
// server for org.freedesktop.Notifications.
#include <gtest/gtest.h>

#if OSSEL_HAVE_DBUS

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <vector>

#include <QImage>

#include "BuildPaths.h"
#include "foundation/TempFolder.h"
#include "platform/ApplicationDirectory.h"
#include "platform/FreedesktopNotifications.h"
#include "platform/StorageDirectory.h"
#include "platform/RunLoop.h"

namespace ossel {

namespace {

// Takes Notify calls as a desktop's notification daemon would, and answers each with
// a fresh id.
class NotificationServerStandIn : public QDBusVirtualObject {
 public:
  // Holds six of Notify's eight arguments. Argument 1, the id of a notification to replace, and
  // argument 7, the expiry time, are left out, which is why the indexes read below jump from 0 to
  // 2 and stop at 6.
  struct Call {
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };
  std::vector<Call> calls;

  QString introspect(const QString& /*path*/) const override { return {}; }
  // Returning false leaves the message unhandled, so the caller gets an error reply from the bus
  // library. The size check comes before any indexing, so a malformed Notify cannot read past the
  // argument list.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Notify") || message.arguments().size() != 8) return false;
    const QVariantList arguments = message.arguments();
    // The hints arrive as a nested D-Bus map still in marshalled form, so they need qdbus_cast
    // where the plain arguments convert directly.
    calls.push_back({arguments[0].toString(), arguments[2].toString(), arguments[3].toString(),
                     arguments[4].toString(), arguments[5].toStringList(),
                     qdbus_cast<QVariantMap>(arguments[6])});
    // The call is already stored, so the first reply carries 40 + 1 = 41 and the second 42. The
    // click test relies on 41. The cast keeps the id a 32-bit unsigned value, the type the Notify
    // reply has on the bus.
    connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(40 + calls.size()))));
    return true;
  }
};

using namespace std::chrono_literals;

// Gives a test its own bus daemon and a server connection that does not yet own the notification
// name; startServer() claims it, so a test can also run with the service absent.
class FreedesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or failed assertion here leaves out the test body, but TearDown() still runs, so
    // _server may be null there.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    // With --nofork the daemon stays the direct child that _bus can kill, and --print-address=1
    // writes the bus address to standard output, where the next lines read it.
    _bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(_bus.waitForReadyRead(10000));
    address = QString::fromUtf8(_bus.readLine()).trimmed().toStdString();
    ASSERT_FALSE(address.empty());
    _server = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("notificationServer")));
    ASSERT_TRUE(_server->isConnected());
    StorageDirectory::setRoot(storage.path());
  }
  void TearDown() override {
    // Qt keeps connections by name, and connecting again under a known name returns the old one.
    // Dropping the name lets the next test reach its own new bus.
    if (_server) QDBusConnection::disconnectFromBus(QStringLiteral("notificationServer"));
    _server.reset();
    _bus.kill();
    _bus.waitForFinished();
  }
  void startServer() {
    ASSERT_TRUE(_server->registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(_server->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
  }
  // Plays the daemon's side of a click: ActionInvoked carries the id the service handed out, not
  // the reminder's own id, and the key of the chosen action.
  void clickNotification(uint serviceId) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    signal << serviceId << QStringLiteral("default");
    ASSERT_TRUE(_server->send(signal));
  }

  std::string address;
  NotificationServerStandIn server;
  test::TempFolder storage;

 private:
  QProcess _bus;
  std::unique_ptr<QDBusConnection> _server;
};

LocalNotification reminder() {
  LocalNotification notification;
  notification.id = 100;
  notification.title = "Ossel";
  notification.body = "Tap to declutter! Ossel's waiting!";
  notification.icon = "assets/notification/notification_icon.png";
  notification.style = "image";
  notification.stylePicture = "assets/notification/notification_2.png";
  return notification;
}

TEST_F(FreedesktopNotificationsTest, WithoutTheServiceNothingIsShown) {
  // The bus is running but the service name has no owner, so show() must report failure.
  FreedesktopNotifications desktop(address);
  EXPECT_FALSE(desktop.show(reminder(), "/opt/ossel/assets"));
}

TEST_F(FreedesktopNotificationsTest, TheServiceShowsTheReminderWithItsPictureAndAClickReportsItsId) {
  startServer();
  FreedesktopNotifications desktop(address);
  std::vector<std::int32_t> clicked;
  desktop.clicked.add([&](std::int32_t id) { clicked.push_back(id); });
  ASSERT_TRUE(desktop.show(reminder(), ApplicationDirectory::assets()));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !server.calls.empty(); }, 10s));
  const auto& call = server.calls[0];
  EXPECT_EQ(call.appName, QStringLiteral("Ossel"));
  EXPECT_EQ(call.summary, QStringLiteral("Ossel"));
  EXPECT_EQ(call.body, QStringLiteral("Tap to declutter! Ossel's waiting!"));
  // The pictures are PNG files drawn from the art into the storage folder.
  const QImage icon(call.icon);
  EXPECT_TRUE(call.icon.startsWith(QString::fromStdString(storage.path().string())));
  EXPECT_TRUE(call.icon.endsWith(QStringLiteral("notification_icon.png")));
  // A picture that failed to load would have size 0 by 0, so this also proves the file is
  // readable.
  EXPECT_EQ(icon.size(), QSize(256, 256));
  const QImage picture(call.hints.value(QStringLiteral("image-path")).toString());
  EXPECT_EQ(picture.size(), QSize(720, 360));
  std::filesystem::create_directories(OSSEL_TEST_OUTPUT_DIR);
  icon.save(QStringLiteral(OSSEL_TEST_OUTPUT_DIR "/notification_icon.png"));
  picture.save(QStringLiteral(OSSEL_TEST_OUTPUT_DIR "/notification_2.png"));
  EXPECT_TRUE(call.actions.contains(QStringLiteral("default")));

  // The predicate never holds, so the loop turns for the full 200 ms. A click on 41 can be matched
  // to reminder 100 only after the Notify reply is delivered.
  RunLoop::current().runUntil([] { return false; }, 200ms);  // the id comes back
  clickNotification(99);  // not one of ours
  clickNotification(41);
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !clicked.empty(); }, 10s));
  // Leaves time for a wrong report of 99 or a repeated one of 100 to show up before the exact
  // comparison.
  RunLoop::current().runUntil([] { return false; }, 100ms);
  EXPECT_EQ(clicked, std::vector<std::int32_t>{100});
}

}  // namespace
}  // namespace ossel

#endif
