/*
 * Records what the prompt was made with and shown, and turns a scripted choice into the matching
 * signal.
 */
#include "platform/ScriptedRatingPrompt.h"

namespace ossel {

void ScriptedRatingPrompt::create(const RatingPromptSetup& setup) { _creations.push_back(setup); }

void ScriptedRatingPrompt::showPrompt(const RatingPromptTexts& texts) {
  // Recorded before the dispatch, so a displayed handler already finds these texts in shown().
  _shown.push_back(texts);
  displayed.dispatch();
}

void ScriptedRatingPrompt::choose(Choice choice) {
  switch (choice) {
    case Choice::Rate:
      return rateChosen.dispatch();
    case Choice::Later:
      return laterChosen.dispatch();
    case Choice::Never:
      return neverChosen.dispatch();
    case Choice::NetworkUnavailable:
      return networkUnavailable.dispatch();
  }
}

}  // namespace ossel
