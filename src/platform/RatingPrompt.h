#pragma once

#include <memory>
#include <string>

#include "platform/Signal.h"

namespace ossel {

// The texts a rating prompt shows: a title, a message and its three buttons.
struct RatingPromptTexts {
  std::string title;
  std::string message;
  std::string rate;
  std::string later;
  std::string never;
};

// What a rating prompt is made with: the application's identity, default texts and
// its own usage conditions (uses and days before it may ask of itself, and the
// significant events it waits for).
struct RatingPromptSetup {
  std::string identity;
  RatingPromptTexts texts;
  int usesUntilPrompt = 0;
  int daysUntilPrompt = 0;
  int significantEventsUntilPrompt = 0;
};

// The device's prompt that asks the user to rate the application. Main thread only;
// its events arrive on the main thread.
class RatingPrompt {
 public:
  virtual ~RatingPrompt() = default;

  [[nodiscard]] virtual bool isSupported() const = 0;
  virtual void create(const RatingPromptSetup& setup) = 0;
  // Off: the prompt shows only when showPrompt asks.
  virtual void setAutomaticPrompting(bool on) = 0;
  // The application was launched or invoked.
  virtual void applicationLaunched() = 0;
  [[nodiscard]] virtual bool didRateCurrentVersion() const = 0;
  virtual void showPrompt(const RatingPromptTexts& texts) = 0;

  Signal<> displayed;
  Signal<> rateChosen;
  Signal<> laterChosen;
  Signal<> neverChosen;
  Signal<> networkUnavailable;

  // The prompt the application uses; one that reports itself unsupported until
  // another is installed (the application installs its own dialog on a desktop).
  static RatingPrompt& instance();
  // Installs the prompt to use from now on; null restores the unsupported one.
  // Listeners of the old one are dropped with it.
  static void setInstance(std::unique_ptr<RatingPrompt> prompt);
  // Whether a prompt other than the unsupported one is installed.
  [[nodiscard]] static bool isInstalled();
};

}  // namespace ossel
