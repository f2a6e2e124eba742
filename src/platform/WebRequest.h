#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ossel {

// One POST of URL-encoded form variables over Qt Network. TLS certificates are always
// verified and nothing falls back to plain http: a URL is accepted only with https,
// or with http when its host is a loopback address (the local servers of tests).
// The completion is posted to the calling thread's loop exactly once per post();
// destroying the request drops it (the transfer is aborted).
class WebRequest {
 public:
  enum class Outcome { Success, Failed, TimedOut };
  struct Reply {
    Outcome outcome = Outcome::Failed;
    int status = 0;     // the HTTP status, 0 when none arrived
    std::string body;   // the reply's bytes (a success only)
    std::string error;  // what went wrong, for the debug log
  };
  using Form = std::vector<std::pair<std::string, std::string>>;
  using Callback = std::function<void(const Reply&)>;

  static constexpr std::size_t DEFAULT_MAX_REPLY_BYTES = 1024 * 1024;

  WebRequest();
  ~WebRequest();

  // Sends the form. A URL that is not allowed, a second post while one runs, a
  // network or TLS error, a status outside 2xx and a reply over maxReplyBytes end as
  // Failed; no answer within the time-out as TimedOut.
  void post(const std::string& url, const Form& form, std::chrono::milliseconds timeout,
            Callback done, std::size_t maxReplyBytes = DEFAULT_MAX_REPLY_BYTES);
  [[nodiscard]] bool isRunning() const;

  // https with a host, or http with a loopback host (127.0.0.0/8, ::1).
  [[nodiscard]] static bool isAllowedUrl(const std::string& url);
  // "a=1&b=x%20y" as form data: every name and value percent-encoded.
  [[nodiscard]] static std::string encodeForm(const Form& form);
  // The variables of URL-encoded text ("+" is a space); the first of a repeated name
  // wins. nullopt when a non-empty piece has no "=".
  [[nodiscard]] static std::optional<std::map<std::string, std::string>> decodeVariables(
      const std::string& text);

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

 private:
  struct Impl;
  void finish(Reply reply);
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
