// The rating prompt on the running application: the start scene counts its showings,
// and the third brings the application's own rating dialog.
#include <gtest/gtest.h>

#include <string>

#include <QColor>
#include <QImage>

#include "configurations/Config.h"
#include "manager/OsselSceneManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/view/BaseScene.h"
#include "mvc/view/popups/RatingPromptPopup.h"
#include "platform/display/Button.h"
#include "platform/display/TextField.h"
#include "popups/RunningAppFixture.h"
#include "utils/Utils.h"

namespace ossel::popuptest {
namespace {

// The fixture's popup lookup goes by name, so this has to be the name under which the portrait
// popup manager registers the prompt.
constexpr const char* RATING = PopupManagerOsselPortrait::POPUPNAME_RATING_PROMPT;
// The router goes by this id together with type 0. The name passed beside it does not decide: the
// same id with an empty name still opens the about page.
constexpr int ABOUT_ROW = 16;

class RatingOnTheApp : public RunningAppFixture {
 protected:
  RatingPromptPopup& prompt() { return popup<RatingPromptPopup>(RATING); }
  static Value setting(const std::string& key) { return SettingsManager::getInstance().getProperty(key, Value()); }
  // The Settings row "About", then the back key: the start scene shows once more.
  void visitAboutAndComeBack() {
    SettingsSingleController::getInstance().executeWithParams(ABOUT_ROW, "About", 0, true);
    harness.advanceSeconds(0.5);
    // An ASSERT in a helper leaves only the helper. The calling test runs on with the failure
    // recorded, so its later checks may fail as a consequence.
    ASSERT_EQ(app().sceneManager()->getCurrentScene()->name(), Config::PAGE_ABOUT_US);
    harness.back();
    harness.advanceSeconds(0.5);
    ASSERT_EQ(app().sceneManager()->getCurrentScene()->name(), Config::PAGE_START);
  }
};

TEST_F(RatingOnTheApp, TheThirdStartSceneShowingAsksOnceAndRatingOpensTheProjectPage) {
  // Stored before Rate is tapped, because the page is looked up when the answer is given. Without
  // one, the rating would only be recorded and no page opened.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_PROJECT_PAGE, "https://ossel.example/rate");
  // Starting the application was already the first showing, so the two visits below make the
  // second and the third.
  EXPECT_EQ(setting("appLaunchCount"), Value(1));
  visitAboutAndComeBack();
  EXPECT_FALSE(prompt().visible());
  EXPECT_EQ(setting("appLaunchCount"), Value(2));
  visitAboutAndComeBack();
  ASSERT_TRUE(prompt().visible());
  EXPECT_TRUE(popups().hasPopup());
  EXPECT_EQ(prompt().titleField()->text(), "Loving Ossel?");
  EXPECT_EQ(prompt().messageField()->text(), "Please rate us 5 stars!");
  EXPECT_EQ(prompt().rateBtn()->text(), "Rate it Now");
  EXPECT_EQ(prompt().laterBtn()->text(), "Not now");
  EXPECT_EQ(prompt().neverBtn()->text(), "Don't ask again");
  // Its display restarts every counter.
  EXPECT_EQ(setting("appLaunchCount"), Value(0));
  EXPECT_EQ(setting("camUseCount"), Value(0));
  EXPECT_EQ(setting("pixUseCount"), Value(0));

  harness.advanceSeconds(1);
  const QImage image(QString::fromStdString(harness.screenshot("rating_prompt_1080x1920")));
  ASSERT_FALSE(image.isNull());
  // Image pixels for one stage unit. An image 1080 wide over a stage 540 wide would give 2. The
  // one factor serves both axes, which holds as long as the image keeps the stage's proportions.
  const double toScreen = image.width() / harness.stage().stageWidth();
  // Reads the colour at a share of the object's box. A button at x 100 with width 400 and share
  // 0.05 is read at stage x 120, close to its left edge and away from a centred label.
  const auto pixel = [&](const DisplayObject& object, double shareX, double shareY) {
    const auto bounds = object.getBounds(nullptr);
    return image.pixelColor(static_cast<int>((bounds.x + shareX * bounds.width) * toScreen),
                            static_cast<int>((bounds.y + shareY * bounds.height) * toScreen));
  };
  EXPECT_EQ(pixel(*prompt().rateBtn(), 0.05, 0.5).blue() > 150 && pixel(*prompt().rateBtn(), 0.05, 0.5).red() < 60,
            true);                                                  // the blue pill
  EXPECT_EQ(pixel(*prompt().laterBtn(), 0.05, 0.5), QColor(Qt::white));  // the white pill inside its outline
  EXPECT_LT(image.pixelColor(4, 4).lightness(), 140);                    // the dimmed screen around the card

  harness.tap(*prompt().rateBtn());
  EXPECT_EQ(harness.openedPages(), std::vector<std::string>{"https://ossel.example/rate"});
  EXPECT_EQ(setting("ratedVersion"), Value(Utils::getBuildVersion()));
  // After an answer the prompt may take up to two seconds to go, so its closing is awaited and not
  // read straight after the tap.
  ASSERT_TRUE(harness.waitUntil([&] { return !prompt().visible(); }, 2));
  EXPECT_FALSE(popups().hasPopup());

  // This version is rated: three more showings ask nothing.
  for (int i = 0; i < 3; ++i) visitAboutAndComeBack();
  EXPECT_FALSE(prompt().visible());
  // Reaching 3 does not reset the counter; only a display does. A rated version holds the display
  // back, so the count stays at 3.
  EXPECT_EQ(setting("appLaunchCount"), Value(3));
}

TEST_F(RatingOnTheApp, DontAskAgainIsFinalAndTheBackKeyClosesThePromptWithoutAnAnswer) {
  visitAboutAndComeBack();
  visitAboutAndComeBack();
  ASSERT_TRUE(prompt().visible());
  harness.advanceSeconds(1);
  EXPECT_TRUE(harness.back());
  // No waiting here: the back key has to hide the prompt at once, and the stored answer stays
  // false, so the prompt may return.
  EXPECT_FALSE(prompt().visible());
  EXPECT_EQ(setting("isNeverRate"), Value(false));

  // The display set the counter back to 0, so it now takes three visits. The first time two were
  // enough, as the start itself had counted.
  for (int i = 0; i < 3; ++i) visitAboutAndComeBack();
  ASSERT_TRUE(prompt().visible());
  harness.advanceSeconds(1);
  harness.tap(*prompt().neverBtn());
  EXPECT_EQ(setting("isNeverRate"), Value(true));
  ASSERT_TRUE(harness.waitUntil([&] { return !prompt().visible(); }, 2));
  // Four showings go one past the threshold of 3, so a prompt that was merely late would be
  // noticed too.
  for (int i = 0; i < 4; ++i) visitAboutAndComeBack();
  EXPECT_FALSE(prompt().visible());
  EXPECT_TRUE(harness.openedPages().empty());
}

}  // namespace
}  // namespace ossel::popuptest
