#pragma once

#include <optional>
#include <string>

#include "platform/MailMessage.h"

namespace ossel {

// A mail as an RFC 5322 message with MIME parts: the subject as UTF-8 encoded words,
// the body and the attachment as base64 parts. read() takes back what write() wrote.
class MailMessageFile {
 public:
  static constexpr const char* BOUNDARY = "=_ossel_part_=";

  [[nodiscard]] static std::string write(const MailMessage& message);
  // The message of a text that write() made; nullopt for any other text.
  [[nodiscard]] static std::optional<MailMessage> read(const std::string& text);
};

}  // namespace ossel
