#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/AppHarness.h"

namespace ossel::test {

// A phone screen that screen tests run at, in pixels.
struct PhoneScreen {
  int width;
  int height;

  // "1080x1920": the name of a test case and of its screenshots.
  [[nodiscard]] std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
  // The running application on a screen of this size.
  [[nodiscard]] AppHarness::Options options() const {
    AppHarness::Options options;
    options.screenWidth = width;
    options.screenHeight = height;
    return options;
  }
};

// How a test's parameter reads in its output.
inline void PrintTo(const PhoneScreen& screen, std::ostream* out) { *out << screen.name(); }

// The two phone shapes every screen is checked at: the reference one and a taller one.
inline auto phoneScreens() { return ::testing::Values(PhoneScreen{1080, 1920}, PhoneScreen{1080, 2340}); }

// The case name of a test over phoneScreens().
inline std::string phoneScreenName(const ::testing::TestParamInfo<PhoneScreen>& info) { return info.param.name(); }

}  // namespace ossel::test
