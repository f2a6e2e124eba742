/*
 * Keeps a usage counter per rule in the settings and calls the rating prompt from the threshold
 * on, while the notification methods forward to the single LocalNotificationManager.
 */
#include "manager/SingletonMediator.h"

#include <cstdint>

#include "manager/LocalNotificationManager.h"
#include "manager/RatingPromptManager.h"
#include "manager/SettingsManager.h"
#include "platform/IntegerFit.h"

namespace ossel {

namespace {

// Null marks an unknown rule; callRatingPrompt then leaves before it reads or writes a setting.
const char* counterOf(const std::string& rule) {
  if (rule == SingletonMediator::RULE_LAUNCH_COUNT) return SettingsManager::KEY_APP_LAUNCH_COUNT;
  if (rule == SingletonMediator::RULE_CAM_COUNT) return SettingsManager::KEY_CAM_USE_COUNT;
  if (rule == SingletonMediator::RULE_PIX_COUNT) return SettingsManager::KEY_PIX_USE_COUNT;
  return nullptr;
}

}  // namespace

SingletonMediator& SingletonMediator::getInstance() {
  static SingletonMediator instance;
  return instance;
}

void SingletonMediator::callRatingPrompt(const std::string& rule) {
  const char* counter = counterOf(rule);
  if (counter == nullptr) return;
  SettingsManager& settings = SettingsManager::getInstance();
  const Value stored = settings.getProperty(counter, 0);
  // A stored value that is no integer, or one IntegerFit gives no result for, counts as 0, so this
  // use becomes the first. A stored 2 becomes 3, which meets RATING_THRESHOLD.
  const std::int32_t count =
      IntegerFit::addClamped(stored.is_number_integer() ? IntegerFit::of<std::int32_t>(stored).value_or(0) : 0, 1);
  settings.saveProperty(counter, count);
  // Every later use calls the prompt again, since the counter is not reset here.
  if (count >= RATING_THRESHOLD) RatingPromptManager::getInstance().onShowRatingPrompt();
}

void SingletonMediator::startNotificationService() { LocalNotificationManager::getInstance(); }

void SingletonMediator::turnOnNotifications() { LocalNotificationManager::getInstance().turnOnNotification(); }

void SingletonMediator::turnOffNotifications() { LocalNotificationManager::getInstance().turnOffNotification(); }

void SingletonMediator::cancelAllNotifications() {
  LocalNotificationManager::getInstance().cancelAllNotifications();
}

void SingletonMediator::startLocalNotification() {
  LocalNotificationManager::getInstance().scheduleNotification();
}

}  // namespace ossel
