#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Signal.h"
#include "platform/Value.h"
#include "platform/WebRequest.h"
#include "platform/display/FrameClock.h"

namespace ossel {

// Fetches the start-up news once: a POST to the news host (the setting "newsHost"),
// answered by URL-encoded variables whose "newslist" holds "title:content" items
// joined by ",". The last list is cached in "newsflash.txt" of the Infobase folder,
// and the cache is shown instead when the host does not answer within 10 seconds or
// no host is set. News is plain text: every item is cleaned of control characters
// and cut to a bounded length, and the list to a bounded count.
//
// A fetch runs to its end on its own: once fetchNews() is called, the fetcher keeps
// itself alive until its reply, failure or time-out has been handled and the cache
// written, however soon its owner lets it go; listeners that are gone by then are
// simply not told. The time-out counts the frames of the thread's frame clock. The
// request has its own time-out as well, for a run without frames. Exactly one of
// `success` and `fail` follows a fetch, or none (a reply without a news list, or an
// unreadable cache); both are posted to the loop.
class NewsFlashFetcher : public std::enable_shared_from_this<NewsFlashFetcher> {
 public:
  struct NewsItem {
    std::string title;
    std::string content;
    bool operator==(const NewsItem&) const = default;
  };

  static constexpr const char* NEWS_RESULT_SUCCESS = "success";
  static constexpr const char* NEWS_RESULT_FAIL = "fail";
  static constexpr const char* NEWS_PATH = "/ossel/newsflash/";
  static constexpr const char* FORM_FIELD = "name";
  static constexpr const char* FORM_VALUE = "newsflash";
  static constexpr const char* NEWS_LIST_VARIABLE = "newslist";
  static constexpr const char* CACHE_FILE = "newsflash.txt";
  static constexpr double TIME_OUT_SECONDS = 10;
  static constexpr std::chrono::milliseconds REQUEST_TIME_OUT{10000};
  static constexpr std::size_t MAX_ITEMS = 10;
  static constexpr std::size_t MAX_TEXT_LENGTH = 200;  // characters of a title or content
  static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;
  static constexpr std::size_t MAX_CACHE_BYTES = 64 * 1024;

  static std::shared_ptr<NewsFlashFetcher> create(std::chrono::milliseconds requestTimeOut = REQUEST_TIME_OUT);
  ~NewsFlashFetcher();

  // Sends the request (or, without a usable host, goes to the cache); once only.
  void fetchNews();
  // Whether a fetch is under way (it keeps the fetcher alive).
  [[nodiscard]] bool isRunning() const { return _running; }
  // The list of the last success; empty until then.
  [[nodiscard]] const std::vector<NewsItem>& payload() const { return _payload; }

  Signal<> success;
  Signal<> fail;

  // "ossel/ossel_data" under the storage directory, and the cache file in it.
  [[nodiscard]] static std::filesystem::path cacheFolder();
  [[nodiscard]] static std::filesystem::path cacheFile();
  // The endpoint's URL for a host setting: a bare host (with an optional port) means
  // https; a value with a scheme is taken as the origin. nullopt when unusable.
  [[nodiscard]] static std::optional<std::string> newsUrl(const std::string& host);
  // The items of a "newslist" text, cleaned and bounded.
  [[nodiscard]] static std::vector<NewsItem> parseNewsList(const std::string& text);
  // The text without control characters, cut to MAX_TEXT_LENGTH characters.
  [[nodiscard]] static std::string plainText(const std::string& text);

  NewsFlashFetcher(const NewsFlashFetcher&) = delete;
  NewsFlashFetcher& operator=(const NewsFlashFetcher&) = delete;

 private:
  enum class Event { Success, Fail };
  struct Token {};

 public:
  NewsFlashFetcher(Token, std::chrono::milliseconds requestTimeOut);

 private:
  void onFrame(double elapsedSeconds);
  void watchFrames();
  void stopWatchingFrames();
  // The fetch has ended.
  void finish();

  void onReply(const WebRequest::Reply& reply);
  void takeReplyText(const std::string& body);
  void timeOut();
  void getInfoFromDirectory();
  void takeCachedText(const std::optional<Bytes>& bytes);
  void createNewsFile(std::vector<NewsItem> list);
  void report(Event event);
  [[nodiscard]] static std::vector<NewsItem> itemsOfArray(const Value& array);
  [[nodiscard]] static Value arrayOfItems(const std::vector<NewsItem>& list);

  std::chrono::milliseconds _requestTimeOut;
  WebRequest _request;
  std::vector<NewsItem> _payload;
  bool _started = false;
  bool _watching = false;  // counting frames towards the time-out
  // Weak: the clock's frame listener holds the fetcher, so a clock that is let go
  // takes a fetch still waiting on it along.
  std::weak_ptr<FrameClock> _frameClock;
  Signal<double>::Connection _frameConnection = 0;
  bool _running = false;   // from fetchNews() until the fetch has ended
  bool _handled = false;   // reply, failure or time-out has ended the wait
  double _elapsed = 0;
};

}  // namespace ossel
