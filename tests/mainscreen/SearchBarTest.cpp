// The search bar: hidden at first, the eye brought in, shown and hidden by the eye,
// closed by the wheel and by the back key, and what it tells its parent; the keyword
// typed into it, searched when the field is left, a hit handed to the start scene and
// a miss shown, and the search tutorial at the end of the first show.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MainScreenSupport.h"
#include "configurations/EventConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/QuorAnimator.h"
#include "mvc/controller/OsselSearchController.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextInput.h"
#include "workers/OsselWorker.h"

namespace ossel::mainscreen {
namespace {

// Drives a real search bar on a test stage through taps, key presses and simulated time, then
// reads back its state and the events and actions it sent. One fixture places the bare bar; a
// second starts a scripted worker, rebuilds the bar over it and leaves it open with three units to
// find. A keyword goes from the field to the worker when focus leaves, and the answer returns
// through the run loop, so tests wait on that loop before checking a result. Static search
// settings are shared between tests, and the worker fixture clears them on teardown.
class SearchBarTest : public MainScreenFixture {
 protected:
  void SetUp() override {
    MainScreenFixture::SetUp();
    search = std::make_shared<OsselSearchComponent>(model);
    // Listening starts before initialize(), because the bar already announces itself hidden there;
    // added later, the listeners would miss that first event.
    for (const char* type : {OsselSearchComponent::SEARCH_VISIBLE_ON, OsselSearchComponent::SEARCH_VISIBLE_OFF}) {
      search->addEventListener(type, [this, type](Event&) { told.emplace_back(type); });
    }
    harness.stage().addChild(search);
    search->initialize();
    // The tutorial test works out its expected rectangle from this 80.
    search->setY(80);
  }
  void tapEye() { harness.tap(*search->eye()); }

  std::shared_ptr<OsselSearchComponent> search;
  // Event types in order of arrival, so back() is the latest state the parent was told.
  std::vector<std::string> told;
};

// Answers "search" with the scripted units whose name holds the keyword, in id order,
// as the store does (null when none), and records every keyword it was sent.
class SearchRoot : public WorkerRoot {
 public:
  // Shared by the worker root, which reads units and records keywords, and the test, which adds
  // units and reads keywords; each side takes the mutex first.
  struct Script {
    std::mutex mutex;
    std::vector<vODataObject> units;
    std::vector<std::string> keywords;
  };
  // The script is held by shared pointer, so what was recorded can still be read after this root
  // is gone. The channel is a plain reference and must outlive the root.
  SearchRoot(WorkerChannel& channel, std::shared_ptr<Script> script) : _channel(channel), _script(std::move(script)) {}

  // A message is an array of name and arguments, and the reply repeats the name with the answer.
  // The answer stays null for a search without hits and for a message of another name.
  void onMessage(const Value& message) override {
    std::lock_guard lock(_script->mutex);
    const std::string name = message[0].get<std::string>();
    Value answer;
    if (name == OsselWorker::SEARCH) {
      const std::string keyword = message[1].get<std::string>();
      _script->keywords.push_back(keyword);
      Value list = Value::array();
      for (const auto& unit : _script->units) {
        // A plain substring match that minds case and spaces: "Pass" finds both Passport units,
        // while " search" does not find "Search". Hits keep the order in which the units were
        // added.
        if (unit.name.find(keyword) != std::string::npos) list.push_back(unit.toValue());
      }
      if (!list.empty()) answer = MessageCodec::toByteArray(Value{{"result", "success"}, {"list", list}});
    }
    _channel.send(Value::array({name, answer}));
  }

 private:
  WorkerChannel& _channel;
  std::shared_ptr<Script> _script;
};

// The bar shown and ready for a keyword, over a worker that searches the scripted units.
class SearchFieldTest : public SearchBarTest {
 protected:
  // The order matters: the worker must run before the model gets it, and the bar is built after
  // that. The eye then needs its entrance and the bar its fade before a test can use the field.
  void SetUp() override {
    SearchBarTest::SetUp();
    // The factory captures its own copy of the shared pointer, so it does not reach back into the
    // fixture.
    worker = std::make_shared<WorkerManager>(
        [script = units](WorkerChannel& channel) { return std::make_unique<SearchRoot>(channel, script); });
    worker->start();
    ASSERT_TRUE(RunLoop::current().runUntil([this] { return worker->isRunning(); }));
    model->setWorkerManager(worker);
    // The bar was built before the worker ran: build it again as the scene does.
    search->removeFromParent();
    // The listeners from the base SetUp stay with the first bar, so told records nothing from this
    // one.
    search = std::make_shared<OsselSearchComponent>(model);
    harness.stage().addChild(search);
    search->initialize();
    search->setY(80);
    search->activateSearch();
    // Longer than the eye's entrance, during which taps are ignored; the 0.6 seconds below
    // likewise outlast the fade that ends with the field shown.
    harness.advanceSeconds(1.1);
    tapEye();
    harness.advanceSeconds(0.6);
    ASSERT_TRUE(search->isSearchOn());
    // "Pass" matches 31 and 40, both in domain 7, and "Search" matches 12 in domain 5, so the
    // domain in a result tells which keyword found it.
    addUnit(31, 7, 2, "Passport");
    addUnit(12, 5, 2, "Search");
    addUnit(40, 7, 1, "Passport photos");
  }
  // The search mode, the found object and a miss still waiting to end live outside the fixture and
  // would carry over into the next test.
  void TearDown() override {
    OsselSearchController::cancelSearchFail();
    OsselConfig::searchMode = false;
    OsselConfig::searchObject.reset();
    SearchBarTest::TearDown();
  }

  void addUnit(int id, int domainId, int typeId, const std::string& name) {
    vODataObject unit;
    unit.id = id;
    unit.domainId = domainId;
    unit.typeId = typeId;
    unit.name = name;
    std::lock_guard lock(units->mutex);
    units->units.push_back(unit);
  }
  // Returns a copy taken under the lock, so the caller can compare it while the worker goes on
  // recording.
  [[nodiscard]] std::vector<std::string> keywordsSent() {
    std::lock_guard lock(units->mutex);
    return units->keywords;
  }
  TextInput& field() const { return *search->textInput(); }
  [[nodiscard]] std::string notFound() const { return search->notFoundText()->text(); }
  // Taps the field, types, and leaves it by a tap beside the bar; waits for the answer.
  void searchFor(const std::string& keyword) {
    // Focusing selects the resting text, so typing replaces it whatever the previous search left
    // in the field. A failed ASSERT here returns from this helper alone, not from the calling
    // test.
    harness.tap(*search->textInput());
    ASSERT_TRUE(field().hasFocus());
    if (!keyword.empty()) harness.typeText(keyword);
    harness.tap(540, 1500);
    ASSERT_FALSE(field().hasFocus());
    // With an empty keyword nothing is sent, so the wait is over at once.
    ASSERT_TRUE(RunLoop::current().runUntil([this] { return worker->waitingResults(OsselWorker::SEARCH) == 0; },
                                            std::chrono::seconds(5)));
  }

  // Created with the fixture object, so it exists before SetUp hands it to the worker factory.
  std::shared_ptr<SearchRoot::Script> units = std::make_shared<SearchRoot::Script>();
};

TEST_F(SearchBarTest, TheEyeShowsAndHidesTheBarOnceItHasComeIn) {
  EXPECT_FALSE(search->isSearchOn());
  EXPECT_FALSE(search->eye()->visible());
  // The first event comes from initialize() alone; nothing has been tapped yet.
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
  // Two states are checked apart: searchAllowed() is the eye's toggle and changes at the tap,
  // while isSearchOn() turns true when the fade is over.
  EXPECT_TRUE(search->searchAllowed());
  EXPECT_EQ(told.back(), "searchVisibleOn");
  EXPECT_FALSE(search->isSearchOn()) << "the field shows at the end of the fade";
  tapEye();  // during the fade: ignored
  EXPECT_TRUE(search->searchAllowed());
  harness.advanceSeconds(0.6);
  EXPECT_TRUE(search->isSearchOn());
  EXPECT_EQ(search->eye()->alpha(), 1);
  EXPECT_EQ(search->textInput()->text(), OsselSearchComponent::RESTING_TEXT);

  // The toggle stays on although the bar is gone, so the next tap switches it off and a second one
  // is needed to show the bar again.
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

  // Unlike hideSearch(), this clears the toggle and dims the eye at once, before the bar has faded
  // out.
  search->forceHideSearch();  // the back key
  EXPECT_FALSE(search->searchAllowed());
  EXPECT_DOUBLE_EQ(search->eye()->alpha(), OsselSearchComponent::EYE_DIM_ALPHA);
  harness.advanceSeconds(0.6);
  EXPECT_FALSE(search->isSearchOn());
  // The default passed in is true, so a false result proves that the switched-off toggle was
  // really stored.
  EXPECT_FALSE(SettingsManager::getInstance().getProperty(SettingsManager::KEY_SEARCH_TOGGLE, true).get<bool>());
}

TEST_F(SearchFieldTest, TheKeywordAsTypedIsSearchedWhenTheFieldIsLeftAndTheFirstHitTurnsTheWheel) {
  harness.tap(*search->textInput());
  EXPECT_EQ(field().text(), OsselSearchComponent::RESTING_TEXT);
  EXPECT_EQ(field().selectionBeginIndex(), 0) << "the resting text is selected so that a key replaces it";
  EXPECT_EQ(field().selectionEndIndex(), 9);
  harness.typeText("Pass");
  EXPECT_EQ(field().text(), "Pass");
  harness.tap(540, 1500);
  // Waits for the action itself, since the worker's answer still has to pass through the run loop
  // before the bar reports it.
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return last(EventConfig::SEARCH_RESULT) != nullptr; },
                                          std::chrono::seconds(5)));
  // Four keys were typed but one keyword was sent: the search starts on leaving the field, not on
  // each key.
  EXPECT_EQ(keywordsSent(), std::vector<std::string>{"Pass"});
  const SentAction& result = *last(EventConfig::SEARCH_RESULT);
  EXPECT_EQ(result.message, "Pass");
  // The action carries the domain id of the hit as an int; the cast throws if it holds another
  // type.
  EXPECT_EQ(std::any_cast<int>(result.data), 7) << "the hit's slice";
  EXPECT_TRUE(OsselConfig::searchMode);
  EXPECT_EQ(OsselConfig::searchKeyword, "Pass");
  ASSERT_TRUE(OsselConfig::searchObject);
  EXPECT_EQ(OsselConfig::searchObject->id, 31) << "the first of two hits, by id";
  ASSERT_TRUE(model->searchObject());
  EXPECT_EQ(model->searchObject()->id, 31);
  EXPECT_EQ(field().text(), "Pass") << "a hit keeps the keyword";
  EXPECT_EQ(notFound(), "");
  EXPECT_FALSE(search->isAnimating()) << "the eye takes taps at once";

  // Keywords go as typed: no trimming, no change of case; a Settings row is a hit too.
  searchFor(" search");
  // The leading space and small letter make the first of these a miss, and the exact word finds
  // unit 12 in domain 5.
  searchFor("Search");
  EXPECT_EQ(keywordsSent(), (std::vector<std::string>{"Pass", " search", "Search"}));
  EXPECT_EQ(std::any_cast<int>(last(EventConfig::SEARCH_RESULT)->data), 5);
  // The miss on " search" put the not-found text up; focusing the field for the next search took
  // it down and the hit left it empty.
  EXPECT_EQ(notFound(), "");

  // Focusing again puts the resting text back, selected.
  harness.tap(*search->textInput());
  EXPECT_EQ(field().text(), OsselSearchComponent::RESTING_TEXT);
  EXPECT_EQ(field().selectionEndIndex(), 9);
}

TEST_F(SearchFieldTest, LeavingTheFieldWithoutAKeywordSearchesNothing) {
  // The resting text still in the field does not count as a keyword.
  searchFor("");  // left without typing
  EXPECT_EQ(field().text(), OsselSearchComponent::RESTING_TEXT);
  harness.tap(*search->textInput());
  // One backspace empties the field because focusing had selected the whole resting text.
  harness.pressKey(StageHarness::KEY_BACKSPACE);
  EXPECT_EQ(field().text(), "");
  harness.pressKey(StageHarness::KEY_RETURN);  // the keyboard's return key leaves it too
  EXPECT_FALSE(field().hasFocus());
  EXPECT_EQ(field().text(), OsselSearchComponent::RESTING_TEXT);
  EXPECT_TRUE(keywordsSent().empty());
  EXPECT_EQ(count(EventConfig::SEARCH_RESULT), 0);
}

TEST_F(SearchFieldTest, AMissShowsTheShortenedKeywordAndNotFoundUntilTheFieldIsFocusedAgain) {
  // The shown text is the first ten characters plus three dots, and the dots come even when
  // nothing was cut, as in "abc...". The accented row has eleven letters but 22 bytes in UTF-8, so
  // it fails if the cut counts bytes.
  struct Miss {
    std::string keyword;
    std::string shown;
  };
  for (const Miss& miss : {Miss{"abcdefghijk", "abcdefghij..."}, Miss{"abc", "abc..."},
                           Miss{"abcdefghij", "abcdefghij..."}, Miss{"ÄÖÜäöüßéèêë", "ÄÖÜäöüßéèê..."}}) {
    // Set beforehand so that the false below shows the miss switching it off.
    OsselConfig::searchMode = true;
    searchFor(miss.keyword);
    EXPECT_EQ(field().text(), miss.shown) << miss.keyword;
    EXPECT_EQ(notFound(), OsselSearchComponent::NOT_FOUND_TEXT);
    EXPECT_FALSE(OsselConfig::searchMode);
    // Goes past the delayed call that ends a miss. That call must leave the shortened keyword and
    // the message in place.
    harness.advanceSeconds(1.25);
    EXPECT_EQ(field().text(), miss.shown) << "still there after the miss has ended";
    EXPECT_EQ(notFound(), OsselSearchComponent::NOT_FOUND_TEXT);
    EXPECT_FALSE(QuorAnimator::hasDelayedCall(OsselSearchController::SEARCH_FAIL_CALL)) << "the miss has ended";
  }
  EXPECT_EQ(count(EventConfig::SEARCH_RESULT), 0);
  harness.tap(*search->textInput());
  EXPECT_EQ(notFound(), "");
  EXPECT_EQ(field().text(), OsselSearchComponent::RESTING_TEXT);
}

TEST_F(SearchFieldTest, AMissStillEndingNeverEndsTheSearchThatFollowsIt) {
  searchFor("Visa");
  ASSERT_TRUE(QuorAnimator::hasDelayedCall(OsselSearchController::SEARCH_FAIL_CALL));
  // Short enough that the first miss has not ended yet when the next search begins.
  harness.advanceSeconds(0.4);
  searchFor("Passport");
  ASSERT_TRUE(OsselConfig::searchMode);
  // By now 1.9 seconds have passed since the miss, more than the 1.25 after which the previous
  // test finds it ended. A leftover call would have switched the search mode off.
  harness.advanceSeconds(1.5);
  EXPECT_TRUE(OsselConfig::searchMode) << "the hit's descent keeps its search mode";
  EXPECT_EQ(OsselConfig::searchKeyword, "Passport");
  EXPECT_EQ(field().text(), "Passport");
}

TEST_F(SearchFieldTest, WithoutTheWorkerAKeywordIsAMissAtOnce) {
  worker->stop();
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return !worker->isRunning(); }, std::chrono::seconds(5)));
  harness.tap(*search->textInput());
  harness.typeText("Passport");
  harness.tap(540, 1500);
  // A unit of this name exists, yet without a worker it is a miss. No wait follows the tap, so the
  // miss must be shown by the time the tap returns.
  EXPECT_EQ(field().text(), "Passport...");
  EXPECT_EQ(notFound(), OsselSearchComponent::NOT_FOUND_TEXT);
}

TEST_F(SearchBarTest, TheSearchTutorialIsAskedForAtTheEndOfAShowWhileItIsDue) {
  // A request is expected when tutorials are on and the stored seen count is still 0; either
  // condition failing gives none.
  struct Case {
    bool tutorials;
    int seen;
    int requests;
  };
  search->activateSearch();
  harness.advanceSeconds(1.1);
  for (const Case& due : {Case{true, 0, 1}, Case{true, 1, 0}, Case{false, 0, 0}}) {
    OsselConfig::hasTutorial = due.tutorials;
    SettingsManager::getInstance().saveProperty("searchTutorial", due.seen);
    // Counted anew for each row, as requests from earlier rows stay in the record.
    const int before = count(ModelEvents::GLOBAL_SHOW_TUTORIAL);
    tapEye();
    // Together with the 0.1 seconds below this brackets the end of the fade: nothing at 0.45, the
    // request by 0.55.
    harness.advanceSeconds(0.45);
    EXPECT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), before) << "not before the fade ends";
    harness.advanceSeconds(0.1);
    EXPECT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), before + due.requests);
    // Also leaves the bar hidden with its toggle off, so the next row's first tap shows it again.
    tapEye();  // hiding asks for nothing
    harness.advanceSeconds(0.6);
    EXPECT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), before + due.requests);
  }
  // Just the first row asked, so the last request is that one.
  const SentAction& asked = *last(ModelEvents::GLOBAL_SHOW_TUTORIAL);
  EXPECT_EQ(asked.message, "searchTutorial");
  const auto& request = std::any_cast<const TutorialRequest&>(asked.data);
  EXPECT_EQ(request.id, 8);
  EXPECT_EQ(request.texturename, "Help/brivet");
  const double width = search->barWidth();
  const double height = search->barHeight();
  // The rectangle is the bar grown by 2.5% of its width on either side and a quarter of its height
  // above and below. A bar 1000 by 100 gives one that starts 25 further left at y 55 and measures
  // 1050 by 150.
  EXPECT_DOUBLE_EQ(request.rectangle.x, search->x() - 0.025 * width);
  EXPECT_DOUBLE_EQ(request.rectangle.y, 80 - 0.25 * height);
  EXPECT_DOUBLE_EQ(request.rectangle.width, 1.05 * width);
  EXPECT_DOUBLE_EQ(request.rectangle.height, 1.5 * height);

  // While a tutorial is pending or shows, the eye takes no taps.
  OsselConfig::hasTriggeredTutorial = true;
  tapEye();
  EXPECT_FALSE(search->searchAllowed());
  EXPECT_FALSE(search->isAnimating());
}

}  // namespace
}  // namespace ossel::mainscreen
