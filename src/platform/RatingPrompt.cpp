/*
 * Keeps one rating prompt per thread and fills the gap with an inert one when none has been
 * installed. Both variables are thread-local, so a prompt installed on one thread is not seen from
 * another.
 */
#include "platform/RatingPrompt.h"

namespace ossel {

namespace {

// A device without a rating prompt: nothing is ever shown.
class NoRatingPrompt : public RatingPrompt {
 public:
  [[nodiscard]] bool isSupported() const override { return false; }
  void create(const RatingPromptSetup& /*setup*/) override {}
  void setAutomaticPrompting(bool /*on*/) override {}
  void applicationLaunched() override {}
  [[nodiscard]] bool didRateCurrentVersion() const override { return false; }
  void showPrompt(const RatingPromptTexts& /*texts*/) override {}
};

thread_local std::unique_ptr<RatingPrompt> installedPrompt;
// Kept apart from the pointer, which instance() also fills with the inert prompt.
thread_local bool installed = false;

}  // namespace

RatingPrompt& RatingPrompt::instance() {
  if (!installedPrompt) installedPrompt = std::make_unique<NoRatingPrompt>();
  return *installedPrompt;
}

void RatingPrompt::setInstance(std::unique_ptr<RatingPrompt> prompt) {
  installed = prompt != nullptr;
  installedPrompt = std::move(prompt);
}

bool RatingPrompt::isInstalled() { return installed; }

}  // namespace ossel
