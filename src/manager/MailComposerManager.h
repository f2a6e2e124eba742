#pragma once

#include <functional>
#include <memory>
#include <string>

#include "manager/Manager.h"
#include "platform/Value.h"

namespace ossel {

// The mail service: the feedback mail to the makers and the mail that carries the
// exported Infobase. Created once; on creation it looks for the platform's mail
// composer, and without one every request answers null at once.
class MailComposerManager : public Manager {
 public:
  // What a request answers: null (no composer here), RESULT_UNAVAILABLE (no mail
  // program or account), and for the attachment mail RESULT_SUCCESS (sent) or
  // RESULT_NULL (kept as a draft, cancelled or failed).
  using Callback = std::function<void(const Value& result)>;

  static constexpr const char* RESULT_SUCCESS = "success";
  static constexpr const char* RESULT_NULL = "null";
  static constexpr const char* RESULT_UNAVAILABLE = "unavailable";
  static constexpr const char* FEEDBACK_SUBJECT = "My comments on Ossel";
  static constexpr const char* FEEDBACK_BODY = "Type message here...";
  static constexpr const char* ATTACHMENT_SUBJECT_PREFIX = "This is your Ossel ";
  static constexpr const char* ATTACHMENT_SUBJECT_SUFFIX = " data!";
  static constexpr const char* ATTACHMENT_TYPE = "text/xml";
  // The feedback address unless the setting "feedbackMailbox" names another.
  static constexpr const char* DEFAULT_FEEDBACK_MAILBOX = "feedback@ossel.example";

  static MailComposerManager& getInstance();
  // Forgets the instance, so the next getInstance() sets up afresh over the composer
  // installed then (tests install a scripted outbox).
  static void resetInstance();

  // Whether a platform mail composer was found.
  [[nodiscard]] bool isSupported() const { return _supported; }

  // The feedback mail to the feedback mailbox, with its fixed subject and body
  // (`message` is not used). The composer's result only goes to the debug log; the
  // callback hears only of a mail that could not be opened (null or "unavailable").
  void sendEmail(const std::string& message, Callback callback);
  // The attachment mail: no recipient, the body `message`, `bytes` attached as
  // "text/xml" under the file name. The callback is called once.
  void sendEmailWithAttachment(const std::string& fileNameWithExtension, const std::string& message,
                               const Bytes& bytes, Callback callback);

  [[nodiscard]] static std::string feedbackMailbox();
  // "My comments on Ossel" and the version, so the makers know which version speaks.
  [[nodiscard]] static std::string feedbackSubject();
  // "This is your Ossel <version> data!".
  [[nodiscard]] static std::string attachmentSubject();

  MailComposerManager();
  MailComposerManager(const MailComposerManager&) = delete;
  MailComposerManager& operator=(const MailComposerManager&) = delete;

 private:
  // False (and the callback told why) when no composer can open.
  [[nodiscard]] bool canOpenComposer(const Callback& callback) const;

  bool _supported = false;
};

}  // namespace ossel
