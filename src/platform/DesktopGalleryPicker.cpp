#include "platform/DesktopGalleryPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>
#include <QString>

#include "platform/DiagnosticOutput.h"
#include "platform/RunLoop.h"

namespace ossel {

struct DesktopGalleryPicker::Impl {
  QPointer<QFileDialog> dialog;  // the open chooser, deleted by Qt when it closes
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

namespace {

// Platforms that draw nowhere a user could choose a file.
bool isHeadless() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

DesktopGalleryPicker::DesktopGalleryPicker() : _impl(std::make_unique<Impl>()) {}

DesktopGalleryPicker::~DesktopGalleryPicker() {
  if (_impl->dialog && QCoreApplication::instance() != nullptr) _impl->dialog->close();
}

bool DesktopGalleryPicker::isSupported() const {
  // A file dialog is a widget: it needs a widget application on a real display.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && !isHeadless();
}

PermissionStatus DesktopGalleryPicker::permissionStatus() const {
  return isSupported() ? PermissionStatus::Granted : PermissionStatus::Denied;
}

bool DesktopGalleryPicker::requestPermission(PermissionAnswer answer) {
  if (!isSupported()) return false;
  const std::weak_ptr<int> alive = _impl->alive;
  RunLoop::current().post([alive, answer = std::move(answer)] {
    if (!alive.expired() && answer) answer(PermissionStatus::Granted);
  });
  return true;
}

void DesktopGalleryPicker::browseForImage() {
  const std::weak_ptr<int> alive = _impl->alive;
  if (!isSupported()) {
    DiagnosticOutput::note("gallery: no file chooser in this session");
    RunLoop::current().post([this, alive] {
      if (!alive.expired()) cancelled.dispatch();
    });
    return;
  }
  if (_impl->dialog) {  // one chooser at a time
    _impl->dialog->raise();
    _impl->dialog->activateWindow();
    return;
  }
  const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  auto* dialog = new QFileDialog(nullptr, QStringLiteral("Choose a picture"), start,
                                 QString::fromLatin1(IMAGE_FILTER));
  // The window the chooser came over takes the focus back when it closes, so the
  // application is in the foreground again to show what became of the pick; without a
  // window manager nothing else would give it back.
  const QPointer<QWindow> cameFrom = QGuiApplication::focusWindow();
  QObject::connect(dialog, &QFileDialog::finished, dialog, [cameFrom](int) {
    if (cameFrom) cameFrom->requestActivate();
  });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this, alive](const QString& file) {
    const MediaFile picked = MediaFile::fromPath(file.toStdString());
    RunLoop::current().post([this, alive, picked] {
      if (!alive.expired()) selected.dispatch(picked);
    });
  });
  // An accepted dialog has reported its file above; anything else is a cancel.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [this, alive](int result) {
    if (result == QDialog::Accepted) return;
    RunLoop::current().post([this, alive] {
      if (!alive.expired()) cancelled.dispatch();
    });
  });
  _impl->dialog = dialog;
  dialog->open();
}

}  // namespace ossel
