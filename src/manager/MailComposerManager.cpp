/*
 * Builds the feedback mail and the attachment mail and passes them to the platform's composer.
 * Both requests first go through canOpenComposer, which answers the callback itself when no mail
 * can be opened, so the senders simply return. Otherwise the composer reports a result later
 * through a lambda that does not touch the manager, which may therefore be gone by then.
 */
#include "manager/MailComposerManager.h"

#include "manager/SettingsManager.h"
#include "platform/MailComposer.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

std::unique_ptr<MailComposerManager>& instanceSlot() {
  static std::unique_ptr<MailComposerManager> instance;
  return instance;
}

const char* resultName(MailComposer::Result result) {
  switch (result) {
    case MailComposer::Result::Sent:
      return "sent";
    case MailComposer::Result::Saved:
      return "saved";
    case MailComposer::Result::Cancelled:
      return "cancelled";
    case MailComposer::Result::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumeration.
  return "unknown";
}

}  // namespace

MailComposerManager& MailComposerManager::getInstance() {
  auto& instance = instanceSlot();
  if (!instance) instance = std::make_unique<MailComposerManager>();
  return *instance;
}

void MailComposerManager::resetInstance() { instanceSlot().reset(); }

// Support is looked up once and kept until resetInstance; whether mail can be sent is asked again
// for each request, as an account may be added while the application runs.
MailComposerManager::MailComposerManager() : _supported(MailComposer::instance().isSupported()) {
  if (!_supported) DebugLog::log("mail: no mail composer on this platform; mail requests answer null");
}

std::string MailComposerManager::feedbackMailbox() {
  const Value stored =
      SettingsManager::getInstance().getProperty(SettingsManager::KEY_FEEDBACK_MAILBOX, DEFAULT_FEEDBACK_MAILBOX);
  // A stored value that is not a string, or is empty, falls back to the default address.
  return stored.is_string() && !stored.get<std::string>().empty() ? stored.get<std::string>()
                                                                  : std::string(DEFAULT_FEEDBACK_MAILBOX);
}

std::string MailComposerManager::feedbackSubject() {
  const std::string version = Utils::getBuildVersion();
  // The space is added only with a version, so the subject has no trailing blank: version 2.1
  // gives "My comments on Ossel 2.1".
  return version.empty() ? std::string(FEEDBACK_SUBJECT) : std::string(FEEDBACK_SUBJECT) + " " + version;
}

std::string MailComposerManager::attachmentSubject() {
  return ATTACHMENT_SUBJECT_PREFIX + Utils::getBuildVersion() + ATTACHMENT_SUBJECT_SUFFIX;
}

// On false the callback, if there is one, has already run before this returns, so a caller must
// not answer it again.
bool MailComposerManager::canOpenComposer(const Callback& callback) const {
  if (!_supported) {
    if (callback) callback(Value());
    return false;
  }
  if (!MailComposer::instance().canSendMail()) {
    // Without a mail program no composer would ever answer: the caller hears it now.
    DebugLog::log("mail: no mail program or account to send from");
    if (callback) callback(Value(RESULT_UNAVAILABLE));
    return false;
  }
  return true;
}

void MailComposerManager::sendEmail(const std::string& /*message*/, Callback callback) {
  if (!canOpenComposer(callback)) return;
  MailMessage mail;
  mail.subject = feedbackSubject();
  mail.recipient = feedbackMailbox();
  mail.body = FEEDBACK_BODY;
  MailComposer::instance().compose(mail, [](MailComposer::Result result) {
    DebugLog::log(std::string("mail: the feedback mail was ") + resultName(result));
  });
}

void MailComposerManager::sendEmailWithAttachment(const std::string& fileNameWithExtension, const std::string& message,
                                                  const Bytes& bytes, Callback callback) {
  // The callback is only borrowed here; it is moved into the lambda below once the composer is
  // known to open.
  if (!canOpenComposer(callback)) return;
  MailMessage mail;
  mail.subject = attachmentSubject();
  mail.body = message;
  mail.attachment = MailAttachment{bytes, ATTACHMENT_TYPE, fileNameWithExtension};
  MailComposer::instance().compose(mail, [callback = std::move(callback)](MailComposer::Result result) {
    DebugLog::log(std::string("mail: the Infobase mail was ") + resultName(result));
    // RESULT_NULL is the text "null", distinct from the empty Value given when there is no
    // composer. Saved, cancelled and failed all answer with it.
    if (callback) callback(Value(result == MailComposer::Result::Sent ? RESULT_SUCCESS : RESULT_NULL));
  });
}

}  // namespace ossel
