#include "manager/MailComposerManager.h"

#include "utils/DebugLog.h"

namespace ossel {

MailComposerManager& MailComposerManager::getInstance() {
  static MailComposerManager instance;
  return instance;
}

MailComposerManager::MailComposerManager() {
  DebugLog::log("mail: no mail composer on this platform; mail requests are not available");
}

}  // namespace ossel
