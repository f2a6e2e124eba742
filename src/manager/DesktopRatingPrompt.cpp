/*
 * Hands the rating question to a dialog supplied by the application and turns the user's answer
 * into one of the dispatched events. The dialog receives the texts and three callbacks; only the
 * rate answer stores anything, and didRateCurrentVersion later compares that stored version with
 * the running build.
 */
#include "manager/DesktopRatingPrompt.h"

#include "manager/SettingsManager.h"
#include "platform/BrowserLauncher.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

DesktopRatingPrompt::DesktopRatingPrompt(ShowDialog showDialog) : _showDialog(std::move(showDialog)) {}

std::string DesktopRatingPrompt::projectPage() {
  const Value stored = SettingsManager::getInstance().getProperty(SettingsManager::KEY_PROJECT_PAGE, "");
  return stored.is_string() ? stored.get<std::string>() : std::string();
}

bool DesktopRatingPrompt::didRateCurrentVersion() const {
  const Value stored = SettingsManager::getInstance().getProperty(SettingsManager::KEY_RATED_VERSION, "");
  // An empty stored version never counts as rated, even if the build version were empty too.
  return stored.is_string() && !stored.get<std::string>().empty() && stored.get<std::string>() == Utils::getBuildVersion();
}

void DesktopRatingPrompt::showPrompt(const RatingPromptTexts& texts) {
  if (!_showDialog) return;
  // The dialog may outlive this object; once _alive is gone, a late answer does nothing.
  const std::weak_ptr<int> alive = _alive;
  Answers answers{[this, alive] {
                    if (!alive.expired()) onRate();
                  },
                  [this, alive] {
                    if (!alive.expired()) laterChosen.dispatch();
                  },
                  [this, alive] {
                    if (!alive.expired()) neverChosen.dispatch();
                  }};
  if (_showDialog(texts, std::move(answers))) displayed.dispatch();
}

void DesktopRatingPrompt::onRate() {
  // Stored before the page is tried, so the version counts as rated even when no page opens.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_RATED_VERSION, Utils::getBuildVersion());
  const std::string page = projectPage();
  if (!page.empty() && !BrowserLauncher::open(page)) DebugLog::log("rating: the project page could not be opened");
  rateChosen.dispatch();
}

}  // namespace ossel
