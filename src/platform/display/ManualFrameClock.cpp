/*
 * Moves time by hand, dispatching one frame per advance; negative steps count as zero.
 */
#include "platform/display/ManualFrameClock.h"

namespace ossel {

void ManualFrameClock::advance(double seconds) {
  if (seconds < 0) seconds = 0;
  // Added before the dispatch, so listeners reading seconds() see the new time.
  _seconds += seconds;
  onFrame.dispatch(seconds);
}

void ManualFrameClock::advanceFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) advance(frameSeconds);
}

}  // namespace ossel
