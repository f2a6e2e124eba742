/*
 * Connects the platform's rating prompt with the stored settings: it decides whether the prompt
 * may appear and records the user's answer. getInstance creates and sets up the single instance,
 * which subscribes to the prompt installed at that moment. Later calls use that prompt only while
 * it is still the installed one. The listeners hold a weak token of the instance, so they do
 * nothing once it is gone.
 */
#include "manager/RatingPromptManager.h"

#include "manager/SettingsManager.h"
#include "platform/RatingPrompt.h"
#include "platform/display/AppLifecycle.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

std::unique_ptr<RatingPromptManager>& instanceSlot() {
  static std::unique_ptr<RatingPromptManager> instance;
  return instance;
}

}  // namespace

RatingPromptManager& RatingPromptManager::getInstance() {
  auto& instance = instanceSlot();
  if (!instance) {
    instance = std::make_unique<RatingPromptManager>();
    instance->setUp();
  }
  return *instance;
}

void RatingPromptManager::resetInstance() { instanceSlot().reset(); }

RatingPromptManager::RatingPromptManager() = default;

// The lifecycle outlives this instance; the platform prompt may be gone already (it
// lives per thread): its listeners are not removed, they find this instance gone.
RatingPromptManager::~RatingPromptManager() {
  if (_invokeConnection != 0) AppLifecycle::instance().onInvoke.remove(_invokeConnection);
}

void RatingPromptManager::setUp() {
  RatingPrompt& prompt = RatingPrompt::instance();
  // Returning here leaves _prompt null, so isSupported stays false and onShowRatingPrompt does
  // nothing.
  if (!prompt.isSupported()) {
    DebugLog::log("rating: no rating prompt on this platform");
    return;
  }
  prompt.create({"", {"", "", "", "", ""}, USES_UNTIL_PROMPT, DAYS_UNTIL_PROMPT, EVENTS_UNTIL_PROMPT});
  prompt.setAutomaticPrompting(false);
  const std::weak_ptr<int> alive = _alive;
  _invokeConnection = AppLifecycle::instance().onInvoke.add([alive, &prompt](const std::vector<std::string>&) {
    // The address is compared before the captured reference is used, so a prompt that has been
    // replaced is not touched.
    if (!alive.expired() && &RatingPrompt::instance() == &prompt) prompt.applicationLaunched();
  });
  subscribe(prompt);
}

void RatingPromptManager::subscribe(RatingPrompt& prompt) {
  _prompt = &prompt;
  const std::weak_ptr<int> alive = _alive;
  // The actions are plain function pointers without access to the instance; the token alone
  // decides whether they run.
  const auto listen = [alive](Signal<>& event, void (*action)()) {
    event.add([alive, action] {
      if (!alive.expired()) action();
    });
  };
  listen(prompt.displayed, &resetCounters);
  listen(prompt.rateChosen, &resetCounters);
  listen(prompt.laterChosen, &resetCounters);
  // Stores the refusal that isNeverRate reads back. The counters are left alone here.
  listen(prompt.neverChosen,
         [] { SettingsManager::getInstance().saveChoice(SettingsManager::KEY_IS_NEVER_RATE, true); });
  listen(prompt.networkUnavailable, [] { DebugLog::log("rating: the network is unavailable"); });
}

void RatingPromptManager::resetCounters() {
  auto& settings = SettingsManager::getInstance();
  for (const char* key : {SettingsManager::KEY_APP_LAUNCH_COUNT, SettingsManager::KEY_PIX_USE_COUNT,
                          SettingsManager::KEY_CAM_USE_COUNT}) {
    settings.saveProperty(key, 0);
  }
}

bool RatingPromptManager::isSupported() const {
  // The order matters: the stored pointer is followed only after it has matched the installed
  // prompt.
  return _prompt != nullptr && &RatingPrompt::instance() == _prompt && _prompt->isSupported();
}

bool RatingPromptManager::isNeverRate() {
  const Value stored = SettingsManager::getInstance().getProperty(SettingsManager::KEY_IS_NEVER_RATE, false);
  // A stored value that is not a boolean, such as the number 1, counts as no refusal.
  return stored.is_boolean() && stored.get<bool>();
}

bool RatingPromptManager::didRateCurrentVersion() const { return isSupported() && _prompt->didRateCurrentVersion(); }

void RatingPromptManager::onShowRatingPrompt() {
  if (!isSupported() || isNeverRate() || didRateCurrentVersion()) return;
  _prompt->showPrompt({TITLE, MESSAGE, BUTTON_RATE, BUTTON_LATER, BUTTON_NEVER});
}

}  // namespace ossel
