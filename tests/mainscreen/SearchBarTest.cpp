// The search bar's shell: hidden at first, the eye brought in, shown and hidden by
// the eye, closed by the wheel and by the back key, and what it tells its parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainScreenSupport.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextInput.h"

namespace ossel::mainscreen {
namespace {

class SearchBarTest : public MainScreenFixture {
 protected:
  void SetUp() override {
    MainScreenFixture::SetUp();
    search = std::make_shared<OsselSearchComponent>(model);
    for (const char* type : {OsselSearchComponent::SEARCH_VISIBLE_ON, OsselSearchComponent::SEARCH_VISIBLE_OFF}) {
      search->addEventListener(type, [this, type](Event&) { told.emplace_back(type); });
    }
    harness.stage().addChild(search);
    search->initialize();
    search->setY(80);
  }
  void tapEye() { harness.tap(*search->eye()); }

  std::shared_ptr<OsselSearchComponent> search;
  std::vector<std::string> told;
};

TEST_F(SearchBarTest, TheEyeShowsAndHidesTheBarOnceItHasComeIn) {
  EXPECT_FALSE(search->isSearchOn());
  EXPECT_FALSE(search->eye()->visible());
  EXPECT_EQ(told, std::vector<std::string>{"searchVisibleOff"});
  EXPECT_DOUBLE_EQ(search->x(), (harness.stageWidth() - search->barWidth()) / 2);
  EXPECT_NE(harness.stage().hitTestStage(StageHarness::centerOf(*search->textInput())), search->textInput().get())
      << "the hidden bar's field takes no touches";

  search->activateSearch();
  harness.advanceSeconds(0.5);
  tapEye();  // still coming in
  EXPECT_FALSE(search->searchAllowed());
  harness.advanceSeconds(0.6);
  EXPECT_DOUBLE_EQ(search->eye()->alpha(), OsselSearchComponent::EYE_DIM_ALPHA);

  tapEye();
  EXPECT_TRUE(search->searchAllowed());
  EXPECT_EQ(told.back(), "searchVisibleOn");
  EXPECT_FALSE(search->isSearchOn()) << "the field shows at the end of the fade";
  tapEye();  // during the fade: ignored
  EXPECT_TRUE(search->searchAllowed());
  harness.advanceSeconds(0.6);
  EXPECT_TRUE(search->isSearchOn());
  EXPECT_EQ(search->eye()->alpha(), 1);
  EXPECT_EQ(search->textInput()->text(), OsselSearchComponent::RESTING_TEXT);

  search->hideSearch();  // the wheel was touched: the toggle stays
  harness.advanceSeconds(0.6);
  EXPECT_FALSE(search->isSearchOn());
  EXPECT_TRUE(search->searchAllowed());
  EXPECT_EQ(told.back(), "searchVisibleOff");

  tapEye();  // turns the toggle off; the bar stays hidden
  harness.advanceSeconds(0.6);
  EXPECT_FALSE(search->searchAllowed());
  EXPECT_FALSE(search->isSearchOn());
  tapEye();
  harness.advanceSeconds(0.6);
  ASSERT_TRUE(search->isSearchOn());

  search->forceHideSearch();  // the back key
  EXPECT_FALSE(search->searchAllowed());
  EXPECT_DOUBLE_EQ(search->eye()->alpha(), OsselSearchComponent::EYE_DIM_ALPHA);
  harness.advanceSeconds(0.6);
  EXPECT_FALSE(search->isSearchOn());
  EXPECT_FALSE(SettingsManager::getInstance().getProperty(SettingsManager::KEY_SEARCH_TOGGLE, true).get<bool>());
}

}  // namespace
}  // namespace ossel::mainscreen
