/*
 * Hands a mail message to the desktop's mail program by starting xdg-email with the message as its
 * arguments. compose() writes the attachment to a file, lets argumentsFor() build the argument
 * list, starts the program detached and reports the result through the run loop. safeFileName()
 * and isPlainAddress() check the two values that could otherwise be taken for something else: a
 * path outside the folder, or an option. An empty path in _programs stands for a program that is
 * not there.
 */
#include "platform/DesktopMailComposer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "platform/DiagnosticOutput.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"

namespace ossel {

namespace {

constexpr int QUERY_TIMEOUT_MS = 3000;

QStringList toQt(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const auto& argument : arguments) list << QString::fromStdString(argument);
  return list;
}

// compose() reports its outcomes through here, early failures included, so `done` is called from
// the run loop and not from inside compose(). An empty `done` is accepted.
void answerLater(MailComposer::Done done, MailComposer::Result result) {
  RunLoop::current().post([done = std::move(done), result] {
    if (done) done(result);
  });
}

}  // namespace

DesktopMailComposer::Programs DesktopMailComposer::programsOnPath() {
  // findExecutable() gives an empty string when it finds nothing, which is what isSupported() and
  // canSendMail() test for.
  return {QStandardPaths::findExecutable(QStringLiteral("xdg-email")).toStdString(),
          QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).toStdString()};
}

DesktopMailComposer::DesktopMailComposer() : DesktopMailComposer(programsOnPath(), {}) {}

DesktopMailComposer::DesktopMailComposer(Programs programs, std::filesystem::path attachmentFolder)
    : _programs(std::move(programs)), _attachmentFolder(std::move(attachmentFolder)) {}

// Blocks the caller while xdg-mime runs, for up to QUERY_TIMEOUT_MS waiting for it to finish.
// xdg-mime prints the name of the handler, or nothing when none is registered, so the answer
// depends on the output: "mailer.desktop" and a line end mean true, a bare line end is trimmed
// away and means false.
bool DesktopMailComposer::canSendMail() const {
  if (!isSupported()) return false;
  // Without xdg-mime there is no asking; xdg-email finds its own way or fails.
  if (_programs.mime.empty()) return true;
  QProcess query;
  query.start(QString::fromStdString(_programs.mime),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
  // waitForFinished() also returns false when the program could not be started; the exit status
  // catches a crash.
  if (!query.waitForFinished(QUERY_TIMEOUT_MS) || query.exitStatus() != QProcess::NormalExit) {
    DiagnosticOutput::note("mail: could not ask which program handles mail");
    return false;
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

void DesktopMailComposer::compose(const MailMessage& message, Done done) {
  if (!isSupported()) return answerLater(std::move(done), Result::Failed);
  std::optional<std::filesystem::path> attachmentPath;
  if (message.attachment) {
    // xdg-email is given only a path, so the file must be complete before the program starts. If
    // it cannot be written, the whole mail fails instead of going out without its attachment.
    attachmentPath = writeAttachment(*message.attachment);
    if (!attachmentPath) return answerLater(std::move(done), Result::Failed);
  }
  // Each text is one argument; no shell is involved.
  const bool started = QProcess::startDetached(QString::fromStdString(_programs.email),
                                               toQt(argumentsFor(message, attachmentPath)));
  // startDetached() tells only whether the process was started, so Sent here says nothing about
  // how xdg-email itself fares afterwards.
  if (!started) DiagnosticOutput::note("mail: xdg-email did not start");
  answerLater(std::move(done), started ? Result::Sent : Result::Failed);
}

// Subject "Hi", body "Text", attachment "/tmp/x.png" and recipient "a@b" give: --utf8 --subject Hi
// --body Text --attach /tmp/x.png a@b. The recipient has no option name in front of it, which is
// why it must not look like an option. One that is refused is left out and the mail is still
// composed.
std::vector<std::string> DesktopMailComposer::argumentsFor(const MailMessage& message,
                                                           const std::optional<std::filesystem::path>& attachmentPath) {
  std::vector<std::string> arguments{"--utf8", "--subject", message.subject, "--body", message.body};
  if (attachmentPath) {
    arguments.emplace_back("--attach");
    arguments.push_back(attachmentPath->string());
  }
  if (isPlainAddress(message.recipient)) {
    arguments.push_back(message.recipient);
  } else if (!message.recipient.empty()) {
    DiagnosticOutput::note("mail: the recipient is not a plain address and is left out");
  }
  return arguments;
}

std::optional<std::string> DesktopMailComposer::safeFileName(const std::string& name) {
  // Both kinds of separator count, whatever the platform: "pics\a.png" and "pics/a.png" give
  // "a.png", while "pics/" leaves nothing and is refused.
  const auto cut = name.find_last_of("/\\");
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  return last;
}

bool DesktopMailComposer::isPlainAddress(const std::string& address) {
  if (address.empty() || address.front() == '-') return false;
  const bool plain = std::none_of(address.begin(), address.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 limit;
    // the cast keeps addresses with UTF-8 letters acceptable.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == ',' || c == ';' || c == '<' || c == '>';
  });
  const auto at = address.find('@');
  // Something must stand on both sides of a single "@": "a@b" passes, "@b", "a@" and "a@b@c" do
  // not.
  return plain && at != std::string::npos && at > 0 && at + 1 < address.size() &&
         address.find('@', at + 1) == std::string::npos;
}

std::filesystem::path DesktopMailComposer::attachmentFolder() const {
  return _attachmentFolder.empty() ? StorageDirectory::root() / ATTACHMENT_FOLDER : _attachmentFolder;
}

std::optional<std::filesystem::path> DesktopMailComposer::writeAttachment(const MailAttachment& attachment) const {
  const auto name = safeFileName(attachment.fileName);
  if (!name) {
    DiagnosticOutput::note("mail: the attachment has no usable file name");
    return std::nullopt;
  }
  const auto folder = attachmentFolder();
  const auto file = folder / *name;
  // The folder has to exist before the file can be written into it. A file left there by an
  // earlier attachment of the same name is replaced.
  if (!FileSystem::createFolders(folder) || !FileSystem::writeFileAtomically(file, attachment.bytes)) {
    DiagnosticOutput::note("mail: the attachment could not be written");
    return std::nullopt;
  }
  return file;
}

}  // namespace ossel
