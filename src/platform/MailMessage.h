#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace ossel {

// A file that travels with a mail: its bytes, its type and the name the receiver sees.
struct MailAttachment {
  Bytes bytes;
  std::string mimeType;
  std::string fileName;

  bool operator==(const MailAttachment&) const = default;
};

// One mail as the composer opens it. An empty recipient leaves the address to the user.
struct MailMessage {
  std::string subject;
  std::string recipient;
  std::string body;
  bool isHtml = false;
  std::optional<MailAttachment> attachment;

  bool operator==(const MailMessage&) const = default;
};

}  // namespace ossel
