#pragma once

#include <memory>
#include <string>
#include <vector>

#include "manager/Manager.h"
#include "platform/Signal.h"

namespace ossel {

class RatingPrompt;

// Asks the user to rate the application through the platform's rating prompt, unless
// the user chose never to be asked or has rated this version. Made and set up the
// first time a usage counter reaches 3. Main thread only.
class RatingPromptManager : public Manager {
 public:
  static constexpr const char* TITLE = "Loving Ossel?";
  static constexpr const char* MESSAGE = "Please rate us 5 stars!";
  static constexpr const char* BUTTON_RATE = "Rate it Now";
  static constexpr const char* BUTTON_LATER = "Not now";
  static constexpr const char* BUTTON_NEVER = "Don't ask again";
  // The prompt's own conditions, which never come into play with automatic prompting off.
  static constexpr int USES_UNTIL_PROMPT = 3;
  static constexpr int DAYS_UNTIL_PROMPT = 0;
  static constexpr int EVENTS_UNTIL_PROMPT = 1;

  // Creates the instance and sets it up on the first call.
  static RatingPromptManager& getInstance();
  // Forgets the instance (tests install other prompts).
  static void resetInstance();

  // Shows the prompt unless the platform has none, the user chose never to be asked,
  // or the platform reports the current version rated (asked in that order).
  void onShowRatingPrompt();
  [[nodiscard]] static bool isNeverRate();
  [[nodiscard]] bool didRateCurrentVersion() const;
  [[nodiscard]] bool isSupported() const;

  RatingPromptManager();
  ~RatingPromptManager() override;

 private:
  void setUp();
  void subscribe(RatingPrompt& prompt);
  static void resetCounters();

  RatingPrompt* _prompt = nullptr;  // the platform prompt subscribed to; compared, used while installed
  Signal<const std::vector<std::string>&>::Connection _invokeConnection = 0;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
