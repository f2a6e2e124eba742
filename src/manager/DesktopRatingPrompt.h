#pragma once

#include <functional>

#include "platform/RatingPrompt.h"

namespace ossel {

// The rating prompt on a desktop, where the platform has none: the application's own
// dialog asks. "Rate" records that this version was rated and opens the project's
// web page when the setting "projectPage" names one; "Not now" and "Don't ask again"
// are only reported. The dialog itself is the application's to show.
class DesktopRatingPrompt : public RatingPrompt {
 public:
  // The user's three answers, one of which the dialog calls.
  struct Answers {
    std::function<void()> rate;
    std::function<void()> later;
    std::function<void()> never;
  };
  // Puts the dialog up with the texts; false when it cannot be shown.
  using ShowDialog = std::function<bool(const RatingPromptTexts& texts, Answers answers)>;

  explicit DesktopRatingPrompt(ShowDialog showDialog);

  [[nodiscard]] bool isSupported() const override { return true; }
  void create(const RatingPromptSetup& setup) override { _setup = setup; }
  // Prompting of its own is never done here.
  void setAutomaticPrompting(bool /*on*/) override {}
  void applicationLaunched() override {}
  // The setting "ratedVersion" holds the application's version.
  [[nodiscard]] bool didRateCurrentVersion() const override;
  void showPrompt(const RatingPromptTexts& texts) override;

  // The project's page, "" when none is configured.
  [[nodiscard]] static std::string projectPage();

 private:
  void onRate();

  ShowDialog _showDialog;
  RatingPromptSetup _setup;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
