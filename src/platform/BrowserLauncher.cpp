/*
 * Every address passes the isWebAddress check before it reaches either the installed opener or the
 * desktop's browser, so a replaced opener sees only accepted ones. The opener is kept per thread
 * and affects only calls from the thread that set it.
 */
#include "platform/BrowserLauncher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/DiagnosticOutput.h"

namespace ossel {

namespace {

thread_local BrowserLauncher::Opener installedOpener;

bool openInBrowser(const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

}  // namespace

bool BrowserLauncher::isWebAddress(const std::string& url) {
  // Strict parsing makes a malformed address invalid instead of letting Qt repair it.
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
         !parsed.host().isEmpty();
}

bool BrowserLauncher::open(const std::string& url) {
  if (!isWebAddress(url)) {
    DiagnosticOutput::note("browser: refused to open an address that is not a web page");
    return false;
  }
  return installedOpener ? installedOpener(url) : openInBrowser(url);
}

void BrowserLauncher::setOpener(Opener opener) { installedOpener = std::move(opener); }

}  // namespace ossel
