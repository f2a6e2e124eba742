#pragma once

#include <vector>

#include "platform/RatingPrompt.h"

namespace ossel {

// A rating prompt for tests: whether it exists and whether the current version was
// rated are scripted; what it was made with and every prompt shown are recorded; the
// test makes the user's choice. Showing a prompt reports it displayed at once.
class ScriptedRatingPrompt : public RatingPrompt {
 public:
  enum class Choice { Rate, Later, Never, NetworkUnavailable };

  [[nodiscard]] bool isSupported() const override { return _supported; }
  void create(const RatingPromptSetup& setup) override;
  void setAutomaticPrompting(bool on) override { _automatic = on; }
  void applicationLaunched() override { ++_launches; }
  [[nodiscard]] bool didRateCurrentVersion() const override { return _rated; }
  void showPrompt(const RatingPromptTexts& texts) override;

  void setSupported(bool supported) { _supported = supported; }
  void setRatedCurrentVersion(bool rated) { _rated = rated; }
  // The user's answer to the prompt on screen (or the network's failure).
  void choose(Choice choice);

  [[nodiscard]] const std::vector<RatingPromptSetup>& creations() const { return _creations; }
  [[nodiscard]] const std::vector<RatingPromptTexts>& shown() const { return _shown; }
  [[nodiscard]] bool automaticPrompting() const { return _automatic; }
  [[nodiscard]] int launchNotices() const { return _launches; }

 private:
  bool _supported = true;
  bool _rated = false;
  bool _automatic = true;
  int _launches = 0;
  std::vector<RatingPromptSetup> _creations;
  std::vector<RatingPromptTexts> _shown;
};

}  // namespace ossel
