/*
 * Checks what a news fetch reports, keeps as its payload and leaves in its cache file when the
 * reply is good, empty, late, refused or missing. Each fixture test points the host setting at a
 * local server or away from it, prepares the server's mode and the cache, starts a fetch and then
 * runs the thread's loop until an event or a request shows up. Time is split in two: the fetch's
 * ten seconds pass on a frame clock the test moves by hand, while the request's own time-out and
 * the helpers' waits use real time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "foundation/TempFolder.h"
#include "manager/SettingsManager.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/Value.h"
#include "platform/display/ManualFrameClock.h"
#include "utils/NewsFlashFetcher.h"

namespace ossel {
namespace {

using Item = NewsFlashFetcher::NewsItem;
using Items = std::vector<Item>;

// Spelled exactly as the fetcher writes it, without spaces and with the title first, because some
// tests compare the file's text and not its parsed value.
const char* const CACHED_NEWS = R"([{"title":"old","content":"news"}])";

// A fetcher on a fresh storage folder whose news host is the local server, with the
// events it reported counted.
class NewsFlashFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The storage root is set first, so that the settings saved next go to this test's folder.
    StorageDirectory::setRoot(_storage.path());
    SettingsManager::resetInstance();
    setHost(_server.origin());
    FrameClock::setCurrent(_frames);
  }
  void TearDown() override {
    // The current clock and the settings instance are reached through static calls and would carry
    // over into the next test.
    FrameClock::setCurrent(nullptr);
    SettingsManager::resetInstance();
  }

  static void setHost(const std::string& host) {
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_NEWS_HOST, host);
  }
  static void writeCache(const std::string& text) {
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_TRUE(FileSystem::createFolders(NewsFlashFetcher::cacheFolder()));
    ASSERT_TRUE(FileSystem::writeTextAtomically(NewsFlashFetcher::cacheFile(), text));
  }
  static std::string cacheText() {
    return FileSystem::readText(NewsFlashFetcher::cacheFile()).value_or("<none>");
  }
  static Value cacheValue() { return Value::parse(cacheText(), nullptr, false); }

  // Makes the fetcher and counts its events.
  NewsFlashFetcher& fetcher(
      std::chrono::milliseconds requestTimeOut = NewsFlashFetcher::REQUEST_TIME_OUT) {
    // Each call replaces the fetcher of the call before, so an older reference must not be used
    // again. All of them count into the same two counters, which is why loops over cases set these
    // to zero first.
    _fetcher = NewsFlashFetcher::create(requestTimeOut);
    _fetcher->success.add([this] { ++_successes; });
    _fetcher->fail.add([this] { ++_fails; });
    return *_fetcher;
  }
  bool waitForEvent() {
    // Returns at the first event, or false after five seconds. A second event would go unseen
    // here, so tests that must rule one out call settle() afterwards.
    return RunLoop::current().runUntil([this] { return _successes + _fails > 0; },
                                       std::chrono::seconds(5));
  }
  bool waitForRequests(std::size_t count) {
    return RunLoop::current().runUntil([&] { return _server.requests().size() >= count; },
                                       std::chrono::seconds(5));
  }
  // Lets whatever is still on its way arrive.
  static void settle() {
    // The condition never holds, so the loop runs for the full 200 ms. This is how a test shows
    // that something does not happen.
    RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(200));
  }

  // Members are destroyed in reverse order, so the fixture lets go of the fetcher before the
  // server and the folder it works with disappear.
  test::TempFolder _storage;
  test::LocalHttpServer _server;
  // The frames that count towards the time-out move only when a test says so.
  std::shared_ptr<ManualFrameClock> _frames = std::make_shared<ManualFrameClock>();
  std::shared_ptr<NewsFlashFetcher> _fetcher;
  int _successes = 0;
  int _fails = 0;
};

TEST_F(NewsFlashFetcherTest, RepliedItemsBecomeThePayloadAndTheCache) {
  // Commas part the items and a colon parts title from content, so this reply holds two items.
  _server.answer("newslist=A:B,C:D");
  NewsFlashFetcher& news = fetcher();
  news.fetchNews();
  ASSERT_TRUE(waitForEvent());
  EXPECT_EQ(_successes, 1);
  EXPECT_EQ(news.payload(), (Items{{"A", "B"}, {"C", "D"}}));
  EXPECT_EQ(cacheValue(),
            Value::parse(R"([{"title":"A","content":"B"},{"title":"C","content":"D"}])"));

  ASSERT_EQ(_server.requests().size(), 1u);
  const auto& request = _server.requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/ossel/newsflash/");
  EXPECT_EQ(request.body, "name=newsflash");
  EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
}

TEST_F(NewsFlashFetcherTest, RepliesAndWhatTheyReport) {
  enum class Event { Success, Fail, None };
  struct Case {
    std::string reply;
    Event event;
    Items payload;
  };
  // The "no data" text counts in any letter case, form-encoded or with a line break after it. A
  // proper form without newslist causes no event at all, while text that is no form is a failure.
  // Items are split after decoding: "Sale%3A%20today:50%25 off" becomes "Sale: today:50% off",
  // whose first two parts are "Sale" and " today", and the third is dropped. An item without a
  // colon, such as D, gets empty content.
  const std::vector<Case> cases = {
      {"newslist=NO DATA AVAILABLE", Event::Fail, {}},
      {"newslist=No+Data%20Available", Event::Fail, {}},
      {"newslist=no data available\r\n", Event::Fail, {}},
      {"other=1", Event::None, {}},
      {"this is not a form", Event::Fail, {}},
      {"newslist=A:B:C,D", Event::Success, {{"A", "B"}, {"D", ""}}},
      {"newslist=Sale%3A%20today:50%25 off", Event::Success, {{"Sale", " today"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    _successes = _fails = 0;
    writeCache(CACHED_NEWS);
    _server.answer(c.reply);
    NewsFlashFetcher& news = fetcher();
    news.fetchNews();
    if (c.event == Event::None) {
      // The server records requests while the loop runs, so the size read here does not yet
      // include this fetch's own request. Waiting for one more proves that the fetch got as far as
      // the server before silence is checked.
      ASSERT_TRUE(waitForRequests(_server.requests().size() + 1));
      settle();
      EXPECT_EQ(_successes + _fails, 0);
    } else {
      ASSERT_TRUE(waitForEvent());
      settle();
      EXPECT_EQ(_successes, c.event == Event::Success ? 1 : 0);
      EXPECT_EQ(_fails, c.event == Event::Fail ? 1 : 0);
    }
    EXPECT_EQ(news.payload(), c.payload);
    // Replies that bring no items must leave the older news on disk.
    if (c.event != Event::Success) {
      EXPECT_EQ(cacheText(), CACHED_NEWS);
    }
  }
}

TEST_F(NewsFlashFetcherTest, AReplyAfterTenSecondsIsIgnoredAndTheCacheShown) {
  writeCache(CACHED_NEWS);
  _server.hold();
  NewsFlashFetcher& news = fetcher();
  news.fetchNews();
  ASSERT_TRUE(waitForRequests(1));

  _frames->advance(5);
  _frames->advance(5);  // exactly 10 s: not yet over
  settle();
  EXPECT_EQ(_successes + _fails, 0);

  // Makes 12 s in all, past the limit. The time-out counts as a success because the cached items
  // take the place of the reply.
  _frames->advance(2);
  ASSERT_TRUE(waitForEvent());
  EXPECT_EQ(_successes, 1);
  EXPECT_EQ(news.payload(), (Items{{"old", "news"}}));
  EXPECT_EQ(cacheValue(), Value::parse(CACHED_NEWS));  // rewritten with the same items

  _server.release("newslist=late:reply");
  // The server skips held sockets that have gone, so reaching 1 also shows that the connection was
  // still open after the time-out. The late reply really was sent, and the checks below show it
  // being ignored.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return _server.answeredCount() == 1; }));
  settle();
  EXPECT_EQ(_successes, 1);
  EXPECT_EQ(_fails, 0);
  EXPECT_EQ(news.payload(), (Items{{"old", "news"}}));
  EXPECT_EQ(cacheValue(), Value::parse(CACHED_NEWS));
}

// The fetch runs to its end after its owner has let it go: a late reply still
// rewrites the cache, and a time-out still reads it.
TEST_F(NewsFlashFetcherTest, AFetchLetGoByItsOwnerRunsToItsEnd) {
  writeCache(CACHED_NEWS);
  _server.hold();
  // A weak pointer watches the fetch without keeping it alive, so expired() tells when its last
  // holder has let go.
  std::weak_ptr<NewsFlashFetcher> running;
  {
    auto news = NewsFlashFetcher::create();
    news->fetchNews();
    running = news;
  }
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_FALSE(running.expired());
  _server.release("newslist=Fresh:news");
  // Nobody listens to this fetch's events, so the changed file is the sign that the reply was
  // handled.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return cacheText() != CACHED_NEWS; }, std::chrono::seconds(5)));
  EXPECT_EQ(cacheValue(), Value::parse(R"([{"title":"Fresh","content":"news"}])"));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return running.expired(); }, std::chrono::seconds(5)));

  _server.hold();
  {
    auto news = NewsFlashFetcher::create();
    news->fetchNews();
    running = news;
  }
  // The server's list still holds the first fetch's request, so the second one makes two.
  ASSERT_TRUE(waitForRequests(2));
  // The same items with other spacing: the text can equal CACHED_NEWS again only if the fetch
  // reads this and writes it back. Writing it after the request has arrived also shows that the
  // cache is read at the time-out, not at the start.
  writeCache(R"([ {"title": "old", "content": "news"} ])");
  _frames->advance(11);
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return running.expired(); }, std::chrono::seconds(5)));
  EXPECT_EQ(cacheText(), CACHED_NEWS);  // read and written again
}

// What the fetch waits on is all that holds it: when the thread's clock goes (as at
// the end of the program) a fetch still waiting goes with it instead of leaking.
TEST_F(NewsFlashFetcherTest, AFetchWaitingOnAClockThatIsLetGoGoesWithIt) {
  _server.hold();
  auto clock = std::make_shared<ManualFrameClock>();
  FrameClock::setCurrent(clock);
  std::weak_ptr<NewsFlashFetcher> running;
  {
    auto news = NewsFlashFetcher::create();
    news->fetchNews();
    running = news;
  }
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_FALSE(running.expired());
  // Two holders keep this clock, the thread's current clock and the local pointer, and both must
  // let go. The fetch has to be gone right after the second, without another turn of the loop.
  FrameClock::setCurrent(_frames);
  clock.reset();
  EXPECT_TRUE(running.expired());
}

TEST_F(NewsFlashFetcherTest, WithoutFramesTheRequestsOwnTimeOutShowsTheCache) {
  writeCache(CACHED_NEWS);
  _server.hold();
  // The frame clock is never moved here, so the ten seconds cannot run out. The request's 100 ms
  // end the wait, and that too shows the cache as a success, not a failure.
  NewsFlashFetcher& news = fetcher(std::chrono::milliseconds(100));
  news.fetchNews();
  ASSERT_TRUE(waitForEvent());
  EXPECT_EQ(_successes, 1);
  EXPECT_EQ(news.payload(), (Items{{"old", "news"}}));
}

TEST_F(NewsFlashFetcherTest, WithoutAHostTheCacheIsShownAtOnce) {
  // Plain http to another machine gives no usable address, so the second host ends like the empty
  // one, with nothing sent.
  for (const std::string host : {"", "http://news.example.com"}) {
    SCOPED_TRACE(host);
    setHost(host);
    _successes = _fails = 0;
    writeCache(CACHED_NEWS);
    NewsFlashFetcher& news = fetcher();
    news.fetchNews();
    EXPECT_EQ(_successes, 0);  // never inside the call
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(_successes, 1);
    EXPECT_EQ(news.payload(), (Items{{"old", "news"}}));
  }
  EXPECT_TRUE(_server.requests().empty());
}

TEST_F(NewsFlashFetcherTest, TheDefaultHostIsEmptyAndAMissingCacheGivesAnEmptyList) {
  // SetUp has saved the local server as the host. Both the instance and its file must go before
  // the default can show.
  SettingsManager::resetInstance();
  std::filesystem::remove(SettingsManager::storeFile());
  NewsFlashFetcher& news = fetcher();
  news.fetchNews();
  ASSERT_TRUE(waitForEvent());
  EXPECT_EQ(_successes, 1);
  EXPECT_TRUE(news.payload().empty());
  EXPECT_EQ(cacheText(), "[]");
  // Getting "" and not the fallback "x" shows that the setting has a default of its own.
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_NEWS_HOST, "x"), "");
  EXPECT_TRUE(_server.requests().empty());
}

TEST_F(NewsFlashFetcherTest, ARequestFailureReportsFailAndLeavesTheCacheAlone) {
  // Unlike a time-out, a failed request does not fall back on the cache: the payload stays empty.
  // The 500 reply carries a valid list, so the status alone makes it fail.
  for (const bool closeUnanswered : {true, false}) {
    SCOPED_TRACE(closeUnanswered ? "connection closed" : "status 500");
    _successes = _fails = 0;
    writeCache(CACHED_NEWS);
    if (closeUnanswered) {
      _server.closeWithoutAnswer();
    } else {
      _server.answer("newslist=A:B", 500);
    }
    NewsFlashFetcher& news = fetcher();
    news.fetchNews();
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(_fails, 1);
    EXPECT_TRUE(news.payload().empty());
    EXPECT_EQ(cacheText(), CACHED_NEWS);
    _frames->advance(11);  // the wait has ended: no time-out follows
    settle();
    EXPECT_EQ(_successes + _fails, 1);
  }
}

TEST_F(NewsFlashFetcherTest, NewsIsPlainTextBoundedInLengthAndCount) {
  std::string list;
  for (int i = 0; i < 15; ++i) list += (i ? "," : "") + ("t" + std::to_string(i)) + ":c";
  const std::string longText(500, 'x');
  // The title carries an encoded bell, a line feed and the character that turns the text
  // direction, and all three must vanish. With the 15 short items the list has 16. The long item
  // takes index 0, so t8 ends up at index 9 and the rest is cut off.
  _server.answer("newslist=" + std::string("Bell%07%0AMark%E2%80%AE:") + longText + "," + list);
  NewsFlashFetcher& news = fetcher();
  news.fetchNews();
  ASSERT_TRUE(waitForEvent());
  ASSERT_EQ(news.payload().size(), NewsFlashFetcher::MAX_ITEMS);
  EXPECT_EQ(news.payload()[0].title, "BellMark");
  EXPECT_EQ(news.payload()[0].content, std::string(NewsFlashFetcher::MAX_TEXT_LENGTH, 'x'));
  EXPECT_EQ(news.payload()[9], (Item{"t8", "c"}));
  EXPECT_EQ(cacheValue().size(), NewsFlashFetcher::MAX_ITEMS);
}

TEST_F(NewsFlashFetcherTest, ACachedListIsCleanedLikeAReply) {
  Value cached = Value::array();
  // An entry that is no object is skipped without leaving a gap, so t0 follows directly at index
  // 1. Content that is a number or absent becomes empty text, and the 13 usable entries are cut to
  // the limit.
  cached.push_back("not an item");
  cached.push_back({{"title", "Bell\u0007\ttab"}, {"content", 42}});
  for (int i = 0; i < 12; ++i) cached.push_back({{"title", "t" + std::to_string(i)}});
  writeCache(cached.dump());
  setHost("");
  NewsFlashFetcher& news = fetcher();
  news.fetchNews();
  ASSERT_TRUE(waitForEvent());
  ASSERT_EQ(news.payload().size(), NewsFlashFetcher::MAX_ITEMS);
  EXPECT_EQ(news.payload()[0], (Item{"Belltab", ""}));
  EXPECT_EQ(news.payload()[1], (Item{"t0", ""}));
  // The cleaned list also replaces the one on disk.
  EXPECT_EQ(cacheValue()[0], Value::parse(R"({"title":"Belltab","content":""})"));
}

TEST_F(NewsFlashFetcherTest, AnUnreadableCacheReportsNothingAndStaysAsItWas) {
  writeCache("{not a list");
  setHost("");
  fetcher().fetchNews();
  // With no event to wait for, the full settling time has to pass. A damaged cache differs from a
  // missing one, which gives an empty list and a success.
  settle();
  EXPECT_EQ(_successes + _fails, 0);
  EXPECT_EQ(cacheText(), "{not a list");
}

TEST_F(NewsFlashFetcherTest, ACacheThatCannotBeWrittenReportsFail) {
  ASSERT_TRUE(FileSystem::createFolders(NewsFlashFetcher::cacheFile()));  // a folder in its place
  _server.answer("newslist=A:B");
  // The reply itself is good, so the failure shows that success is reported only if the cache
  // could be written too.
  fetcher().fetchNews();
  ASSERT_TRUE(waitForEvent());
  EXPECT_EQ(_fails, 1);
  EXPECT_EQ(_successes, 0);
}

TEST(NewsFlashFetcherUrlTest, TheHostSettingGivesAnHttpsEndpoint) {
  struct Case {
    std::string host;
    std::optional<std::string> url;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"news.example.com", "https://news.example.com/ossel/newsflash/"},
      {" news.example.com:8443 ", "https://news.example.com:8443/ossel/newsflash/"},
      {"https://news.example.com/", "https://news.example.com/ossel/newsflash/"},
      {"http://news.example.com", std::nullopt},  // no plain http off this machine
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/ossel/newsflash/"},
      {"news.example.com/other?x=", std::nullopt},
      {"user@news.example.com", std::nullopt},
      {"ftp://127.0.0.1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(NewsFlashFetcher::newsUrl(c.host), c.url);
  }
}

}  // namespace
}  // namespace ossel
