#pragma once

#include "manager/Manager.h"

namespace ossel {

// The mail composer service. Created once; on creation it sets up the platform's mail
// composer where the platform offers one. This platform offers none yet, so mail
// requests have nowhere to go and the service says so in the debug log.
class MailComposerManager : public Manager {
 public:
  static MailComposerManager& getInstance();

  // Whether a platform mail composer was set up.
  [[nodiscard]] bool isSupported() const { return _supported; }

  MailComposerManager(const MailComposerManager&) = delete;
  MailComposerManager& operator=(const MailComposerManager&) = delete;

 private:
  MailComposerManager();

  bool _supported = false;
};

}  // namespace ossel
