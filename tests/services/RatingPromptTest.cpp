// Usage counting and the rating prompt through the service facade, over the scripted
// platform prompt and over the desktop's own prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "manager/DesktopRatingPrompt.h"
#include "manager/SingletonMediator.h"
#include "utils/Utils.h"

namespace ossel::servicestest {
namespace {

using Choice = ScriptedRatingPrompt::Choice;

class Rating : public ServicesFixture {
 protected:
  // Each call reports one use under the given rule, so times is the number of uses and not a value
  // to store.
  static void count(const std::string& rule, int times = 1) {
    for (int i = 0; i < times; ++i) SingletonMediator::getInstance().callRatingPrompt(rule);
  }
  // Reads the three counters from the settings store in the order launch, camera, gallery, so one
  // comparison shows a reset that missed any of them.
  static Value counters() {
    return Value::array({setting("appLaunchCount"), setting("camUseCount"), setting("pixUseCount")});
  }
  static constexpr const char* LAUNCH = SingletonMediator::RULE_LAUNCH_COUNT;
  static constexpr const char* CAMERA = SingletonMediator::RULE_CAM_COUNT;
  static constexpr const char* GALLERY = SingletonMediator::RULE_PIX_COUNT;
};

TEST_F(Rating, TheThirdLaunchAsksOnceWithItsTextsAndTheDisplayResetsEveryCounter) {
  count(LAUNCH, 2);
  count(CAMERA);
  // Three uses have been reported, but they are two launches and one camera use. No single counter
  // stands at 3, so the platform prompt does not exist yet.
  EXPECT_TRUE(prompt->creations().empty());  // made when a counter first reaches 3
  count(LAUNCH);
  ASSERT_EQ(prompt->creations().size(), 1U);
  const RatingPromptSetup& setup = prompt->creations()[0];
  EXPECT_EQ(setup.identity + setup.texts.title + setup.texts.message + setup.texts.rate + setup.texts.later +
                setup.texts.never,
            "");
  EXPECT_EQ((std::vector<int>{setup.usesUntilPrompt, setup.daysUntilPrompt, setup.significantEventsUntilPrompt}),
            (std::vector<int>{3, 0, 1}));
  // The platform prompt must not come up by its own reckoning; the counters in the settings store
  // decide when it is shown.
  EXPECT_FALSE(prompt->automaticPrompting());
  ASSERT_EQ(prompt->shown().size(), 1U);
  const RatingPromptTexts& shown = prompt->shown()[0];
  EXPECT_EQ(shown.title, "Loving Ossel?");
  EXPECT_EQ(shown.message, "Please rate us 5 stars!");
  EXPECT_EQ((std::vector<std::string>{shown.rate, shown.later, shown.never}),
            (std::vector<std::string>{"Rate it Now", "Not now", "Don't ask again"}));
  // The camera counter stood at 1 and is cleared too, although the launches brought the prompt.
  EXPECT_EQ(counters(), Value::array({0, 0, 0}));

  // Each counter runs on its own: two of each ask nothing, the next of either asks.
  count(LAUNCH, 2);
  count(GALLERY, 2);
  // Four uses since the reset, two and two, still ask nothing because the counters are not added
  // up.
  EXPECT_EQ(prompt->shown().size(), 1U);
  count(GALLERY);
  EXPECT_EQ(prompt->shown().size(), 2U);
  // A rule that is none of the three changes no counter and brings no prompt, even after five
  // calls.
  count("shareCount", 5);
  EXPECT_EQ(counters(), Value::array({0, 0, 0}));
}

TEST_F(Rating, AnAnswerDecidesWhetherAndWhenTheNextPromptComes) {
  count(LAUNCH, 3);
  prompt->choose(Choice::Later);
  // Later has nothing to reset, as the display already did. Three uses of another kind are then
  // enough to ask again.
  EXPECT_EQ(counters(), Value::array({0, 0, 0}));
  count(CAMERA, 3);
  EXPECT_EQ(prompt->shown().size(), 2U);

  prompt->choose(Choice::Rate);
  // The scripted prompt is told separately that the version is rated, so this state can be
  // withdrawn again further down.
  prompt->setRatedCurrentVersion(true);
  count(LAUNCH, 5);
  EXPECT_EQ(prompt->shown().size(), 2U);  // rated: held back while the counter grows
  EXPECT_EQ(setting("appLaunchCount"), Value(5));

  // With the rated state withdrawn, only the Never answer can hold back the prompt in the checks
  // that follow.
  prompt->setRatedCurrentVersion(false);
  prompt->choose(Choice::NetworkUnavailable);
  prompt->choose(Choice::Never);
  EXPECT_EQ(setting("isNeverRate"), Value(true));
  // Ten uses pass the threshold many times over. The counter keeps its 10, since no display comes
  // to reset it.
  count(GALLERY, 10);
  EXPECT_EQ(prompt->shown().size(), 2U);
  EXPECT_EQ(setting("pixUseCount"), Value(10));
}

TEST_F(Rating, WithoutAPromptCountingGoesOnAndAnInvokeIsALaunchNotice) {
  prompt->setSupported(false);
  count(LAUNCH, 4);
  EXPECT_TRUE(prompt->shown().empty());
  EXPECT_TRUE(prompt->creations().empty());
  EXPECT_EQ(setting("appLaunchCount"), Value(4));

  // Drops the managers so that new ones meet the changed support. The scripted prompt and the
  // stored counters stay, so the launch count is still 4 here.
  resetServices();
  prompt->setSupported(true);
  // The platform prompt is made only once a counter reaches 3, so the camera uses come before the
  // invoke it is to be told of.
  count(CAMERA, 3);
  AppLifecycle::instance().dispatchInvoke({"ossel"});
  EXPECT_EQ(prompt->launchNotices(), 1);
}

TEST_F(Rating, TheDesktopPromptRecordsTheRatedVersionAndOpensTheProjectPage) {
  std::vector<RatingPromptTexts> dialogs;
  DesktopRatingPrompt::Answers answers;
  DesktopRatingPrompt desktop([&](const RatingPromptTexts& texts, DesktopRatingPrompt::Answers given) {
    dialogs.push_back(texts);
    // The answers are kept outside the callback, so the test can give them after showPrompt has
    // returned, and more than once.
    answers = std::move(given);
    return true;
  });
  int displayed = 0;
  int rated = 0;
  desktop.displayed.add([&] { ++displayed; });
  desktop.rateChosen.add([&] { ++rated; });
  desktop.showPrompt({"Loving Ossel?", "Please rate us 5 stars!", "Rate it Now", "Not now", "Don't ask again"});
  ASSERT_EQ(dialogs.size(), 1U);
  EXPECT_EQ(displayed, 1);
  // Showing the dialog alone does not count as a rating.
  EXPECT_FALSE(desktop.didRateCurrentVersion());

  answers.rate();  // no page configured: only recorded
  EXPECT_EQ(rated, 1);
  EXPECT_TRUE(openedPages.empty());
  EXPECT_TRUE(desktop.didRateCurrentVersion());
  EXPECT_EQ(setting("ratedVersion"), Value(Utils::getBuildVersion()));

  store(SettingsManager::KEY_PROJECT_PAGE, "https://ossel.example/rate");
  // The page is looked up at each answer. Of the three rate calls, the first finds no page, the
  // second a web page and the third a file address; only the second reaches the browser.
  answers.rate();
  store(SettingsManager::KEY_PROJECT_PAGE, "file:///etc/passwd");
  answers.rate();
  EXPECT_EQ(openedPages, std::vector<std::string>{"https://ossel.example/rate"});

  // The stored version has to match the running build, so a rating given to 0.9.0 does not silence
  // the prompt after an update.
  store(SettingsManager::KEY_RATED_VERSION, "0.9.0");  // an older version was rated
  EXPECT_FALSE(desktop.didRateCurrentVersion());
}

}  // namespace
}  // namespace ossel::servicestest
