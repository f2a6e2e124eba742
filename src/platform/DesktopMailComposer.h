#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/MailComposer.h"

namespace ossel {

// Mail on a desktop: the message goes to the user's mail program through xdg-email
// (subject, recipient, body and the attachment, which is first written to a file of
// its own name in the storage folder). There is a composer when xdg-email is on the
// PATH, and mail can be sent when a program is registered for mailto links. The
// composer counts as sent once the mail program has the message; what the user does
// there belongs to that program.
class DesktopMailComposer : public MailComposer {
 public:
  // Where attachments are written, under the storage folder.
  static constexpr const char* ATTACHMENT_FOLDER = "ossel/mail";

  struct Programs {
    std::string email;  // xdg-email; empty when there is none
    std::string mime;   // xdg-mime, which tells whether a mail program is registered
  };
  // Both programs as found on the PATH.
  [[nodiscard]] static Programs programsOnPath();

  // The programs on the PATH, attachments under the storage folder.
  DesktopMailComposer();
  // Given programs; attachments in `attachmentFolder` (the storage folder's when empty).
  DesktopMailComposer(Programs programs, std::filesystem::path attachmentFolder);

  [[nodiscard]] bool isSupported() const override { return !_programs.email.empty(); }
  [[nodiscard]] bool canSendMail() const override;
  void compose(const MailMessage& message, Done done) override;

  // The arguments xdg-email gets for the message, the attachment at `attachmentPath`.
  [[nodiscard]] static std::vector<std::string> argumentsFor(const MailMessage& message,
                                                             const std::optional<std::filesystem::path>& attachmentPath);
  // The name under which an attachment is written: its last path part, or nullopt
  // when that is empty, "." or "..".
  [[nodiscard]] static std::optional<std::string> safeFileName(const std::string& name);
  // A plain address (no blanks or controls, one "@", not starting with "-").
  [[nodiscard]] static bool isPlainAddress(const std::string& address);

 private:
  [[nodiscard]] std::filesystem::path attachmentFolder() const;
  [[nodiscard]] std::optional<std::filesystem::path> writeAttachment(const MailAttachment& attachment) const;

  Programs _programs;
  std::filesystem::path _attachmentFolder;
};

}  // namespace ossel
