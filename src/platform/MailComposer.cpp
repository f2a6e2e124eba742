/*
 * Holds one mail composer per thread in a thread_local pointer, made on first use by instance()
 * and replaced, with the old one destroyed, by setInstance().
 */
#include "platform/MailComposer.h"

#include "platform/DesktopMailComposer.h"

namespace ossel {

namespace {

thread_local std::unique_ptr<MailComposer> installedComposer;

}  // namespace

MailComposer& MailComposer::instance() {
  if (!installedComposer) installedComposer = std::make_unique<DesktopMailComposer>();
  return *installedComposer;
}

void MailComposer::setInstance(std::unique_ptr<MailComposer> composer) { installedComposer = std::move(composer); }

}  // namespace ossel
