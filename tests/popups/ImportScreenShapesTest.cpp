// The import screen at rest at both screen shapes, with a few folders and exports in
// the Infobase folder: written to the test output and checked for what a broken
// layout would lack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QColor>
#include <QImage>

#include "PopupFixture.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "mvc/view/components/ImportInfobaseNavigationComponent.h"
#include "mvc/view/popups/ImportInfobasePopup.h"
#include "platform/RunLoop.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/ui/List.h"
#include "support/PhoneScreens.h"

namespace ossel::popuptest {
namespace {

namespace fs = std::filesystem;

using Screen = test::PhoneScreen;

// Runs once for each phone screen, with the stage built to that size.
class ImportScreenShapes : public PopupFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  ImportScreenShapes() : PopupFixture(GetParam().width, GetParam().height) {}

  void SetUp() override {
    // The folder is filled before the base set-up, so the files are in place before the
    // application can look for them.
    const fs::path infobase = storage.path() / "ossel" / "ossel_data";
    fs::create_directories(infobase / "Older exports");
    for (const char* name : {"Ossel_Current.xml", "Ossel_Current.json", "Ossel_Backup.xml",
                             "Ossel_Master_27122026205718.xml"}) {
      std::ofstream(infobase / name) << "<ossel/>";
    }
    PopupFixture::SetUp();
    // The font size is a static shared by the whole test process, so the old value is kept for
    // TearDown; tests that run later would otherwise lay out with this one.
    previousFontSize = OsselConfig::standardFontSize;
    OsselConfig::standardFontSize = 50 * Config::scaleWidth;  // as the start-up sets it
  }
  void TearDown() override {
    OsselConfig::standardFontSize = previousFontSize;
    PopupFixture::TearDown();
  }
  double previousFontSize = 50;
  QColor at(const QImage& image, double x, double y) const {
    // Screenshot pixels per stage point, taken from the widths and used for both axes. An image
    // 540 wide of a stage 1080 wide gives 0.5, so the point (100, 40) is read at pixel (50, 20).
    const double toScreen = image.width() / harness.stageWidth();
    return image.pixelColor(static_cast<int>(x * toScreen), static_cast<int>(y * toScreen));
  }
};

TEST_P(ImportScreenShapes, TheScreenFitsTheStageWithTheListBetweenTheArrowsAndTheMascot) {
  PopupRequest data;
  data.name = PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE;
  data.type = DiririzPopup::TYPE_IMPORT_INFOBASE;
  request(data);
  auto& screen = popupNamed<ImportInfobasePopup>(data.name);
  // Four rows are the one folder and the three .xml files, without the .json companion. The
  // listing comes through the run loop and not the manual clock, so it is awaited before the clock
  // is moved.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return screen.navigator()->list()->numItems() == 4; }));
  harness.advanceSeconds(0.5);
  // Hidden before the screenshot, so that the colours read below come from the screen itself.
  screen.helpOverlay()->setVisible(false);

  const std::string shape = GetParam().name();
  const QImage image(QString::fromStdString(harness.screenshot("import_screen_rows_" + shape)));
  ASSERT_FALSE(image.isNull());
  const auto header = screen.header()->getBounds(nullptr);
  const auto list = screen.navigator()->list()->getBounds(nullptr);
  const auto mascot = screen.mascot()->getBounds(nullptr);
  const auto notNow = screen.notNowButton()->getBounds(nullptr);
  EXPECT_GE(header.left(), 0);
  EXPECT_LE(header.right(), harness.stageWidth());
  // Y grows downwards, so a bottom smaller than the next top means a gap: arrows, then list, then
  // mascot.
  EXPECT_LT(screen.leftArrow()->getBounds(nullptr).bottom(), list.top());
  EXPECT_LT(list.bottom(), mascot.top());
  EXPECT_LE(notNow.bottom(), harness.stageHeight());
  EXPECT_NEAR(header.x + header.width / 2, harness.stageWidth() / 2, 1) << "centred";

  // Lightness and saturation run from 0 to 255. The header must be dark here and the row nearly
  // white, which a blank picture of one colour cannot satisfy together.
  EXPECT_LT(at(image, header.x + 0.5 * header.width, header.y + 0.8 * header.height).lightness(), 100);
  const auto firstRow = screen.navigator()->list()->itemRendererAt(0)->getBounds(nullptr);
  EXPECT_GT(at(image, firstRow.x + 0.5 * firstRow.width, firstRow.y + 10).lightness(), 245) << "a white row plate";
  // Near the button's left end, away from its middle; a saturation above 20 rules out white and
  // plain grey.
  EXPECT_GT(at(image, notNow.x + 0.1 * notNow.width, notNow.y + 0.3 * notNow.height).saturation(), 20);
  manager->forceCloseOnBackPress();
}

INSTANTIATE_TEST_SUITE_P(Screens, ImportScreenShapes, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel::popuptest
