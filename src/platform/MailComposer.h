#pragma once

#include <functional>
#include <memory>

#include "platform/MailMessage.h"

namespace ossel {

// The device's mail composer. Main thread only; the result of a composer is posted to
// the calling thread's loop, exactly once.
class MailComposer {
 public:
  // How a composer ended: sent (on a desktop: handed to the mail program), kept as a
  // draft, dismissed by the user, or not possible after all.
  enum class Result { Sent, Saved, Cancelled, Failed };
  using Done = std::function<void(Result)>;

  virtual ~MailComposer() = default;

  // Whether this device has a composer at all.
  [[nodiscard]] virtual bool isSupported() const = 0;
  // Whether mail can be sent from here now (a mail program or account is set up).
  [[nodiscard]] virtual bool canSendMail() const = 0;
  // Opens a composer with the message; `done` follows once.
  virtual void compose(const MailMessage& message, Done done) = 0;

  // The composer the application uses: the desktop one unless another was installed.
  static MailComposer& instance();
  // Installs the composer to use from now on (tests install a scripted outbox); null
  // restores the desktop composer.
  static void setInstance(std::unique_ptr<MailComposer> composer);
};

}  // namespace ossel
