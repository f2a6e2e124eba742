/*
 * Turns an alignment code into one factor per axis; a code on neither edge of the axis asked
 * about, such as TOP for the horizontal one, gets 0.5.
 */
#include "utils/Alignment.h"

namespace ossel {

double Alignment::horizontalFactor(const std::string& code) {
  if (code == TOP_LEFT || code == LEFT || code == BOTTOM_LEFT) return 0;
  if (code == TOP_RIGHT || code == RIGHT || code == BOTTOM_RIGHT) return 1;
  return 0.5;
}

double Alignment::verticalFactor(const std::string& code) {
  if (code == TOP_LEFT || code == TOP || code == TOP_RIGHT) return 0;
  if (code == BOTTOM_LEFT || code == BOTTOM || code == BOTTOM_RIGHT) return 1;
  return 0.5;
}

}  // namespace ossel
