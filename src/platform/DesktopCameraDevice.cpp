/*
 * Takes still pictures with Qt Multimedia, one capture at a time. capturePicture() builds the
 * camera, the capture and the session under one parent object, waits until the capture is ready
 * and then has the picture saved to a new file. Saving, an error or the time-out leads to
 * finishCapture(), which releases these objects, and the outcome is posted to the run loop. Posted
 * jobs check that the device still exists before they touch it.
 */
#include "platform/DesktopCameraDevice.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QDateTime>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/DiagnosticOutput.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"

namespace ossel {

struct DesktopCameraDevice::Impl {
  // Parent of the camera, the capture and the session of the capture in progress;
  // null while no capture runs.
  QPointer<QObject> capture;
  // Held only here, so it expires with the device; posted jobs keep a weak pointer to it beside
  // their plain `this`.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

DesktopCameraDevice::DesktopCameraDevice() : _impl(std::make_unique<Impl>()) {}

DesktopCameraDevice::~DesktopCameraDevice() {
  // Without a Qt application the camera objects cannot be torn down; the process is
  // ending then anyway.
  if (_impl->capture && QCoreApplication::instance() != nullptr) delete _impl->capture.data();
}

void DesktopCameraDevice::prepare() {
  // The list itself is not needed: asking for it starts the media backend, and posting it lets the
  // caller go on first.
  RunLoop::current().post([] { static_cast<void>(QMediaDevices::videoInputs()); });
}

bool DesktopCameraDevice::isSupported() const { return !QMediaDevices::videoInputs().isEmpty(); }

PermissionStatus DesktopCameraDevice::permissionStatus() const {
  // No permission is asked of the system here, so the status follows from whether a camera is
  // present.
  return isSupported() ? PermissionStatus::Granted : PermissionStatus::Denied;
}

bool DesktopCameraDevice::requestPermission(PermissionAnswer answer) {
  if (!isSupported()) return false;
  const std::weak_ptr<int> alive = _impl->alive;
  RunLoop::current().post([alive, answer = std::move(answer)] {
    if (!alive.expired() && answer) answer(PermissionStatus::Granted);
  });
  return true;
}

std::filesystem::path DesktopCameraDevice::nextPicturePath() {
  const std::filesystem::path folder = StorageDirectory::root() / PICTURES_FOLDER;
  FileSystem::createFolders(folder);
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")).toStdString();
  std::filesystem::path path = folder / ("IMG_" + stamp + ".jpg");
  // Pictures stamped with the same millisecond get _1, _2 and so on, so an existing one is not
  // overwritten.
  for (int n = 1; FileSystem::exists(path); ++n) {
    path = folder / ("IMG_" + stamp + "_" + std::to_string(n) + ".jpg");
  }
  return path;
}

void DesktopCameraDevice::capturePicture() {
  if (_impl->capture) {
    DiagnosticOutput::note("camera: a capture is already running");
    return;
  }
  if (!isSupported()) {
    reportFailure("no camera");
    return;
  }
  // Everything below is a child of this object or connected with it as context, so deleting it
  // ends the whole capture, timer and connections included.
  auto* context = new QObject();
  auto* camera = new QCamera(QMediaDevices::defaultVideoInput(), context);
  auto* imageCapture = new QImageCapture(context);
  auto* session = new QMediaCaptureSession(context);
  auto* timeOut = new QTimer(context);
  session->setCamera(camera);
  session->setImageCapture(imageCapture);
  imageCapture->setFileFormat(QImageCapture::JPEG);
  _impl->capture = context;

  const QString target = QString::fromStdString(nextPicturePath().string());
  // Shared by the copies of `shoot`, since readiness can change several times but only one picture
  // is wanted.
  auto requested = std::make_shared<bool>(false);
  const auto shoot = [imageCapture, target, requested] {
    if (*requested || !imageCapture->isReadyForCapture()) return;
    *requested = true;
    imageCapture->captureToFile(target);
  };
  QObject::connect(imageCapture, &QImageCapture::readyForCaptureChanged, context, shoot);
  QObject::connect(imageCapture, &QImageCapture::imageSaved, context,
                   [this](int, const QString& file) {
                     const MediaFile picture = MediaFile::fromPath(file.toStdString());
                     // Finished before the outcome is posted, so a listener of `captured` can
                     // start the next capture at once.
                     finishCapture();
                     const std::weak_ptr<int> alive = _impl->alive;
                     RunLoop::current().post([this, alive, picture] {
                       if (!alive.expired()) captured.dispatch(picture);
                     });
                   });
  QObject::connect(imageCapture, &QImageCapture::errorOccurred, context,
                   [this](int, QImageCapture::Error, const QString& text) {
                     reportFailure("capture: " + text.toStdString());
                   });
  QObject::connect(camera, &QCamera::errorOccurred, context,
                   [this](QCamera::Error error, const QString& text) {
                     if (error != QCamera::NoError) reportFailure("camera: " + text.toStdString());
                   });
  timeOut->setSingleShot(true);
  QObject::connect(timeOut, &QTimer::timeout, context,
                   [this] { reportFailure("the camera did not get ready"); });
  timeOut->start(static_cast<int>(std::chrono::milliseconds(CAPTURE_TIME_OUT).count()));
  camera->start();
  // The capture may be ready already, and then no change would be signalled; otherwise this call
  // does nothing.
  shoot();
}

void DesktopCameraDevice::finishCapture() {
  if (!_impl->capture) return;
  QObject* context = _impl->capture.data();
  // Cleared at once though the objects go later, which makes a second call return early and allows
  // a new capture.
  _impl->capture = nullptr;
  // Stopped here because the deletion waits for the event loop.
  if (auto* camera = context->findChild<QCamera*>()) camera->stop();
  context->deleteLater();  // not now: one of its signals may be running
}

void DesktopCameraDevice::reportFailure(const std::string& reason) {
  DiagnosticOutput::note("camera: " + reason);
  finishCapture();
  const std::weak_ptr<int> alive = _impl->alive;
  RunLoop::current().post([this, alive, reason] {
    if (!alive.expired()) failed.dispatch(reason);
  });
}

}  // namespace ossel
