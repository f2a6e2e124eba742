#pragma once

#include <cstdint>
#include <string>

#include "platform/display/Rectangle.h"

namespace ossel {

// The reference stage, the scale values, the platform name, the unit type ids and the
// scene names. Every thread has its own copy; only the main thread uses it. The
// stage and scale values start at the reference and are set by the app shell.
class Config {
 public:
  static inline thread_local double STAGE_WIDTH = 1080;
  static inline thread_local double STAGE_HEIGHT = 1920;
  static inline thread_local Rectangle baseRectangle{0, 0, 1080, 1920};
  static inline thread_local Rectangle appBounds{0, 0, 1080, 1920};  // the drawing stage
  static inline thread_local int scaleId = 1;
  static inline thread_local double scaleWidth = 1;  // the global UI scale
  static inline thread_local unsigned FPS = 60;
  static inline thread_local std::string system = "linux";

  static constexpr const char* SYSTEM_WINDOWS = "windows";
  static constexpr const char* SYSTEM_IOS = "ios";
  static constexpr const char* SYSTEM_LINUX = "linux";
  static constexpr const char* SYSTEM_ANDROID = "android";

  static constexpr std::int32_t UNIT_TYPE_CONCEPT = 0;  // tray
  static constexpr std::int32_t UNIT_TYPE_NUGGET = 1;   // jot
  static constexpr std::int32_t UNIT_TYPE_SNIPPET = 2;
  static constexpr std::int32_t UNIT_TYPE_PIX = 3;      // photo group
  static constexpr std::int32_t UNIT_TYPE_DOMAIN = 4;   // wheel slice

  static constexpr const char* PAGE_START = "startscene";
  static constexpr const char* PAGE_ABOUT_US = "aboutUs";
  static constexpr double POPUP_ANIMATION_TIME = 0.25;  // seconds

  // The texture scale id of a width ratio (screen width / 1080), stored in scaleId.
  static int calculateScaleId(double scaleFactor);
  // The drawing stage for a screen of w by h device pixels: the screen's aspect
  // ratio with one side equal to the reference side.
  static Rectangle stageForScreen(double screenWidth, double screenHeight);
  // Sets appBounds and scaleId for the screen.
  static void setScreen(double screenWidth, double screenHeight);
  // The global UI scale for a stage and the background image's size.
  static double scaleForBackground(double stageWidth, double stageHeight, double backgroundWidth,
                                   double backgroundHeight);
  // "windows", "ios", "linux" or "android" from the platform's manufacturer text.
  static std::string platformNameFromManufacturer(const std::string& manufacturer);
};

}  // namespace ossel
