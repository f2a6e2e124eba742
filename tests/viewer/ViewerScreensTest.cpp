// Pictures of the photo viewer at the two phone sizes: pages as wide as the screen
// whatever the picture's own width, and the heading's captions with their whole line.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "ViewerAppFixture.h"
#include "mvc/view/popups/PhotoSlideHeading.h"
#include "platform/display/TextField.h"
#include "support/PhoneScreens.h"
#include "support/PictureChecks.h"

namespace ossel::viewertest {
namespace {

using Screen = test::PhoneScreen;

class ViewerScreens : public ViewerAppFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  ViewerScreens() : ViewerAppFixture(GetParam().options()) {}

  QImage shoot(const std::string& name) {
    return test::screenshotImage(harness.screenshot(name + "_" + GetParam().name()));
  }
  QColor colourAt(const QImage& image, const Point& stagePoint) {
    const double scale = harness.stageHarness().screenScale();
    return image.pixelColor(static_cast<int>(stagePoint.x * scale), static_cast<int>(stagePoint.y * scale));
  }
  // The landscape's sun (test::writeLandscape) stands at 72 % across and 28 % down.
  static bool sunny(const QColor& c) { return test::closeTo(c, qRgb(255, 206, 84), 60); }
};

// A picture narrower than the screen and one wider: both pages fill the screen's
// width, their pictures scaled to it, and each page is as tall as its scaled picture.
TEST_P(ViewerScreens, EveryPageIsAsWideAsTheScreen) {
  const auto tray = addTray("Garden", 4);
  const auto narrow = writeLandscapes(picturesFolder(), "narrow", 1, 700, 900);
  const auto wide = writeLandscapes(picturesFolder(), "wide", 1, 1600, 1200);
  const auto group = storeGroup(tray, "Garden", {narrow[0], wide[0]});
  open(group, 0);
  ASSERT_EQ(pages().size(), 2U);
  ASSERT_TRUE(harness.waitUntil([&] { return allNearPagesShown(); }));
  harness.advanceFrames(2);

  const double width = stageWidth();
  const auto& first = *pages()[0];
  ASSERT_TRUE(first.picture());
  EXPECT_NEAR(first.picture()->width(), width, 1);
  EXPECT_NEAR(first.picture()->height(), width * 900 / 700, 2);
  EXPECT_NEAR(first.getPreloaderHeight(), first.picture()->height(), 1e-6);
  EXPECT_NEAR(pages()[1]->y(), first.picture()->height(), 1e-6) << "the next page right below the picture";
  const QImage top = shoot("viewer_narrow_page");
  EXPECT_TRUE(sunny(colourAt(top, {0.72 * width, 0.28 * first.picture()->height()})))
      << colourAt(top, {0.72 * width, 0.28 * first.picture()->height()}).name().toStdString();
  // No band of the viewer's background beside the picture.
  const Rectangle right{0.9 * width, 0.4 * first.picture()->height(), 0.1 * width - 2, 0.2 * first.picture()->height()};
  EXPECT_LT(test::shareIn(top, right, harness.stageHarness().screenScale(), 2, test::Picture::light), 0.5);

  list().scrollToPosition(0, pages()[1]->y(), 0);
  ASSERT_TRUE(harness.waitUntil([&] { return allNearPagesShown(); }));
  harness.advanceFrames(2);
  const auto& second = *pages()[1];
  ASSERT_TRUE(second.picture());
  EXPECT_NEAR(second.picture()->width(), width, 1);
  EXPECT_NEAR(second.picture()->height(), width * 1200 / 1600, 2);
  const QImage wideShot = shoot("viewer_wide_page");
  EXPECT_TRUE(sunny(colourAt(wideShot, {0.72 * width, 0.28 * second.picture()->height()})))
      << "the picture's right part is on the screen, not cut off";
}

// The sub-tray's caption holds the whole line: the descender of the "p" of "Spices"
// is drawn below the line's base.
TEST_P(ViewerScreens, TheHeadingShowsTheCaptionsWithTheirDescenders) {
  const auto kitchen = addTray("Kitchen", 2);
  const auto sub = addTray("Spices", 2, kitchen.id, kitchen.id);
  OsselConfig::currentTrayName = "Kitchen";
  OsselConfig::currentSubTrayId = sub.id;
  OsselConfig::currentSubTrayName = "Spices";
  const auto group = storeGroup(sub, "Kitchen::Spices", writePictures("spice", 1, 1600, 1200));
  open(group, 0);
  harness.advanceFrames(2);
  const PhotoSlideHeading& heading = *viewer().heading();
  const TextField& text = *heading.rightText();
  EXPECT_LE(text.textHeight(), text.height() + 1e-6) << "the box holds the line";
  const QImage image = shoot("viewer_heading");
  // In the plate's lowest tenth, below every letter's base, only the descender of the
  // "p" is dark; the plate itself is pale there.
  const Rectangle box = text.getBounds(nullptr);
  const Rectangle plate = heading.rightPicture()->getBounds(nullptr);
  const Rectangle descenders{box.x, plate.y + 0.9 * plate.height, text.textWidth(), 0.08 * plate.height};
  EXPECT_GT(test::shareIn(image, descenders, harness.stageHarness().screenScale(), 1,
                          [](const QColor& c) { return c.lightness() < 100; }),
            0.01);
}

INSTANTIATE_TEST_SUITE_P(Phones, ViewerScreens, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel::viewertest
