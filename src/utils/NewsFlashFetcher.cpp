/*
 * Turns one web reply, or the cached copy, into a bounded list of plain news items, writes that
 * list to the cache and signals the outcome. A fetch starts either a request with a frame-counted
 * time-out or, without a usable host, a posted cache read; both paths meet in createNewsFile().
 * The _handled flag lets just one of reply and time-out go on. Pending steps hold the fetcher
 * through shared_from_this(), so an instance must be owned by a shared_ptr, as create() arranges.
 */
#include "utils/NewsFlashFetcher.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "configurations/OsselConfig.h"
#include "configurations/SettingsManager.h"
#include "platform/FileSystem.h"
#include "platform/JsonText.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "utils/DebugLog.h"
#include "utils/Utf8.h"

namespace ossel {

namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// For blank text, first is the end and last the beginning, so the comparison fails and the result
// is empty.
std::string trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

// Keeps empty pieces and returns at least one, which is why parseNewsList() may read parts[0]
// unchecked: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Control characters (C0, DEL, C1) and the invisible marks that reorder or break
// lines; none of them belongs in a line of news.
bool isUnwanted(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A missing member and one that is not a string both read as empty text, so a damaged cache entry
// cannot raise a type error.
std::string textMember(const Value& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::shared_ptr<NewsFlashFetcher> NewsFlashFetcher::create(std::chrono::milliseconds requestTimeOut) {
  return std::make_shared<NewsFlashFetcher>(Token{}, requestTimeOut);
}

NewsFlashFetcher::NewsFlashFetcher(Token, std::chrono::milliseconds requestTimeOut)
    : _requestTimeOut(requestTimeOut) {}

NewsFlashFetcher::~NewsFlashFetcher() { stopWatchingFrames(); }

std::filesystem::path NewsFlashFetcher::cacheFolder() {
  return StorageDirectory::root() / OsselConfig::XMLSOURCE_FOLDER;
}

std::filesystem::path NewsFlashFetcher::cacheFile() { return cacheFolder() / CACHE_FILE; }

std::optional<std::string> NewsFlashFetcher::newsUrl(const std::string& host) {
  std::string origin = trimmed(host);
  if (origin.empty()) return std::nullopt;
  const std::size_t schemeEnd = origin.find("://");
  if (schemeEnd == std::string::npos) origin = "https://" + origin;
  const std::size_t authorityStart = origin.find("://") + 3;
  if (origin.size() > authorityStart && origin.back() == '/') origin.pop_back();
  const std::string authority = origin.substr(authorityStart);
  // The setting names a host (and port) only: no path, query, user or spaces.
  const bool plainAuthority =
      !authority.empty() && authority.find_first_of("/?#@\\ \t") == std::string::npos;
  const std::string url = origin + NEWS_PATH;
  if (!plainAuthority || !WebRequest::isAllowedUrl(url)) return std::nullopt;
  return url;
}

std::string NewsFlashFetcher::plainText(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  std::size_t characters = 0;
  // The limit counts characters that are kept, not bytes, so the result can take up to four times
  // as many bytes. Skipped input still moves `at`, so the loop ends.
  while (at < text.size() && characters < MAX_TEXT_LENGTH) {
    const auto c = Utf8::next(text, at);
    if (!c || isUnwanted(*c)) continue;
    Utf8::append(out, *c);
    ++characters;
  }
  return out;
}

// "A:b,C" gives the items {"A", "b"} and {"C", ""}. An empty text gives one item with both fields
// empty, not an empty list.
std::vector<NewsFlashFetcher::NewsItem> NewsFlashFetcher::parseNewsList(const std::string& text) {
  std::vector<NewsItem> list;
  for (const std::string& piece : split(text, ',')) {
    if (list.size() == MAX_ITEMS) break;
    const std::vector<std::string> parts = split(piece, ':');
    list.push_back({plainText(parts[0]), parts.size() > 1 ? plainText(parts[1]) : std::string()});
  }
  return list;
}

// Cached text goes through the same cleaning and limits as a reply, since the file may hold
// anything by the time it is read. Entries that are not objects are skipped and do not count
// towards MAX_ITEMS.
std::vector<NewsFlashFetcher::NewsItem> NewsFlashFetcher::itemsOfArray(const Value& array) {
  std::vector<NewsItem> list;
  for (const Value& entry : array) {
    if (list.size() == MAX_ITEMS) break;
    if (!entry.is_object()) continue;
    list.push_back(
        {plainText(textMember(entry, "title")), plainText(textMember(entry, "content"))});
  }
  return list;
}

Value NewsFlashFetcher::arrayOfItems(const std::vector<NewsItem>& list) {
  // Starting from an explicit array makes an empty list dump as "[]" and not "null", which
  // takeCachedText() would turn away on the next read.
  Value array = Value::array();
  for (const NewsItem& item : list)
    array.push_back({{"title", item.title}, {"content", item.content}});
  return array;
}

void NewsFlashFetcher::fetchNews() {
  if (_started) return;
  // Never cleared again, so a second call does nothing even after the first fetch has ended.
  _started = true;
  _running = true;
  // What the fetch waits on holds the fetcher (the posted step, the cache read, the
  // frame count towards the time-out), so it runs to its end however soon its owner
  // lets it go; the request only refers to it, and goes with it.
  const auto self = shared_from_this();
  const Value host = SettingsManager::getInstance().getProperty(SettingsManager::KEY_NEWS_HOST, "");
  const auto url = newsUrl(host.is_string() ? host.get<std::string>() : std::string());
  if (!url) {
    // No host to ask: as offline, the news comes from the cache.
    DebugLog::log("news: no usable news host, reading the cache");
    _handled = true;
    RunLoop::current().post([self] { self->getInfoFromDirectory(); });
    return;
  }
  // The count starts before the request goes out, so onReply() has a listener to stop however
  // early it runs.
  watchFrames();
  _request.post(
      *url, {{FORM_FIELD, FORM_VALUE}}, _requestTimeOut,
      [weak = weak_from_this()](const WebRequest::Reply& reply) {
        if (const auto self = weak.lock()) self->onReply(reply);
      },
      MAX_REPLY_BYTES);
}

void NewsFlashFetcher::watchFrames() {
  _watching = true;
  _elapsed = 0;
  const auto clock = FrameClock::current();
  _frameClock = clock;
  _frameConnection = clock->onFrame.add([self = shared_from_this()](double seconds) { self->onFrame(seconds); });
}

// Several paths and the destructor call this, so it has to bear repetition: connection 0 means
// there is nothing to remove, and a clock that is already gone fails the lock.
void NewsFlashFetcher::stopWatchingFrames() {
  _watching = false;
  if (const auto clock = _frameClock.lock(); clock && _frameConnection != 0) clock->onFrame.remove(_frameConnection);
  _frameConnection = 0;
  _frameClock.reset();
}

void NewsFlashFetcher::onFrame(double elapsedSeconds) {
  if (!_watching) return;
  // Negative steps count as zero, so the clock cannot push the time-out back. The comparison is
  // strict: at exactly 10 seconds the wait goes on until a later frame.
  _elapsed += std::max(0.0, elapsedSeconds);
  if (_elapsed > TIME_OUT_SECONDS) timeOut();
}

void NewsFlashFetcher::finish() {
  stopWatchingFrames();
  _running = false;
}

// Reached from the frame count and from the request's own time-out; whichever comes first sets
// _handled and reads the cache.
void NewsFlashFetcher::timeOut() {
  stopWatchingFrames();
  if (_handled) return;
  _handled = true;  // a reply that comes later is ignored
  DebugLog::log("news: no reply in time, reading the cache");
  getInfoFromDirectory();
}

void NewsFlashFetcher::onReply(const WebRequest::Reply& reply) {
  if (_handled) return;
  stopWatchingFrames();
  // Must come before _handled is set, because timeOut() returns early once it is, and the cache
  // would not be read.
  if (reply.outcome == WebRequest::Outcome::TimedOut) {
    timeOut();
    return;
  }
  _handled = true;
  // Unlike a time-out, a failed request does not fall back to the cache; listeners are told of the
  // failure.
  if (reply.outcome == WebRequest::Outcome::Failed) {
    DebugLog::log("news: request failed: " + reply.error);
    report(Event::Fail);
    return;
  }
  takeReplyText(reply.body);
}

void NewsFlashFetcher::takeReplyText(const std::string& body) {
  const auto variables = WebRequest::decodeVariables(trimmed(body));
  if (!variables) {
    DebugLog::log("news: the reply is not URL-encoded variables");
    report(Event::Fail);
    return;
  }
  const auto newsList = variables->find(NEWS_LIST_VARIABLE);
  // A reply without the variable ends the fetch quietly: neither signal is sent and the cache
  // keeps its old list.
  if (newsList == variables->end()) {
    DebugLog::log("news: the reply holds no news list");
    finish();
    return;
  }
  // Only the reply is lowered, so the constant has to be in lower case to match.
  if (lowerCase(newsList->second) == OsselConfig::NO_NEWS_DATA_AVAILABLE) {
    report(Event::Fail);
    return;
  }
  createNewsFile(parseNewsList(newsList->second));
}

// A missing folder or file is not an error: an empty list is written and success is reported with
// an empty payload.
void NewsFlashFetcher::getInfoFromDirectory() {
  const std::filesystem::path folder = cacheFolder();
  if (!FileSystem::exists(folder)) {
    FileSystem::createFolders(folder);
    createNewsFile({});
    return;
  }
  const std::filesystem::path file = cacheFile();
  if (!FileSystem::exists(file)) {
    createNewsFile({});
    return;
  }
  // An unknown size counts as 0 and passes; if the read then fails, takeCachedText() deals with
  // it.
  if (FileSystem::size(file).value_or(0) > MAX_CACHE_BYTES) {
    DebugLog::log("news: the cache file is too large to be news");
    finish();
    return;
  }
  FileSystem::readFileAsync(file, [self = shared_from_this()](std::optional<Bytes> bytes) {
    self->takeCachedText(bytes);
  });
}

void NewsFlashFetcher::takeCachedText(const std::optional<Bytes>& bytes) {
  if (!bytes) {
    DebugLog::log("news: the cache file could not be read");
    report(Event::Fail);
    return;
  }
  // Text that does not parse becomes a null value, so broken JSON and JSON of another kind both
  // end in the check below, without a signal.
  const Value cached =
      JsonText::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                      "the news cache file")
          .value_or(Value());
  if (!cached.is_array()) {
    DebugLog::log("news: the cache file holds no news list");
    finish();
    return;
  }
  createNewsFile(itemsOfArray(cached));
}

void NewsFlashFetcher::createNewsFile(std::vector<NewsItem> list) {
  _payload = std::move(list);
  FileSystem::createFolders(cacheFolder());
  // Compact output on one line. The replace handler keeps dump() from throwing on invalid UTF-8.
  const std::string text =
      arrayOfItems(_payload).dump(-1, ' ', false, Value::error_handler_t::replace);
  if (!FileSystem::writeTextAtomically(cacheFile(), text)) {
    DebugLog::log("news: the cache file could not be written");
    report(Event::Fail);
    return;
  }
  report(Event::Success);
}

// Posting lets the calling step return before listeners run, and the captured pointer keeps the
// fetcher alive until then. finish() comes after the dispatch, so isRunning() is still true inside
// a listener.
void NewsFlashFetcher::report(Event event) {
  RunLoop::current().post([self = shared_from_this(), event] {
    if (event == Event::Success) {
      self->success.dispatch();
    } else {
      self->fail.dispatch();
    }
    self->finish();
  });
}

}  // namespace ossel
