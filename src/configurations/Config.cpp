/*
 * Derives the drawing stage, the texture scale id and the platform name from what the device
 * reports. setScreen() writes the shared appBounds and scaleId, while the background scale is only
 * returned, for the caller to store.
 */
#include "configurations/Config.h"

#include <algorithm>
#include <cctype>

namespace ossel {

int Config::calculateScaleId(double scaleFactor) {
  if (scaleFactor <= 1.5) {
    scaleId = 1;
  } else if (scaleFactor <= 2) {
    scaleId = 2;
  } else if (scaleFactor <= 3) {
    scaleId = 3;
  } else {
    scaleId = 4;
  }
  return scaleId;
}

Rectangle Config::stageForScreen(double screenWidth, double screenHeight) {
  // The larger ratio makes neither side exceed its reference. A 1080 by 2400 screen gives max(1,
  // 1.25) = 1.25, so the stage is 864 by 1920.
  const double fit = std::max(screenWidth / STAGE_WIDTH, screenHeight / STAGE_HEIGHT);
  if (fit <= 0) return {0, 0, STAGE_WIDTH, STAGE_HEIGHT};
  return {0, 0, screenWidth / fit, screenHeight / fit};
}

void Config::setScreen(double screenWidth, double screenHeight) {
  appBounds = stageForScreen(screenWidth, screenHeight);
  // Uses the width ratio alone: 1440 / 1080 is about 1.33, which gives id 1.
  calculateScaleId(screenWidth / STAGE_WIDTH);
}

double Config::scaleForBackground(double stageWidth, double stageHeight, double backgroundWidth,
                                  double backgroundHeight) {
  if (backgroundWidth <= 0 || backgroundHeight <= 0) return 1;
  return std::min(stageWidth / backgroundWidth, stageHeight / backgroundHeight);
}

std::string Config::platformNameFromManufacturer(const std::string& manufacturer) {
  std::string lower = manufacturer;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("windows") != std::string::npos) return SYSTEM_WINDOWS;
  if (lower.find("mac") != std::string::npos) return SYSTEM_IOS;
  if (lower.find("linux") != std::string::npos) return SYSTEM_LINUX;
  // Unrecognised text, empty text included, counts as Android.
  return SYSTEM_ANDROID;
}

}  // namespace ossel
