/*
 * Posts a form over HTTP through Qt and reports one outcome, success, timeout or failure, to a
 * callback. post() checks the URL, then starts the request and a timer. An answer, an error, an
 * oversized reply and a timeout all arrive at the reply's finished handler, which picks the
 * outcome and calls finish(). That clears the running state and hands the callback to the current
 * RunLoop. One request runs at a time, and the stored callback is what marks it as running.
 */
#include "platform/WebRequest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

#include "platform/RunLoop.h"

namespace ossel {

struct WebRequest::Impl {
  std::unique_ptr<QNetworkAccessManager> manager;
  // Turns null by itself when Qt deletes the reply.
  QPointer<QNetworkReply> reply;
  std::unique_ptr<QTimer> timer;
  Callback done;
  std::size_t maxReplyBytes = DEFAULT_MAX_REPLY_BYTES;
  bool timedOut = false;
  bool tooLarge = false;
  // Only its lifetime matters: posted tasks hold it weakly, and it expires with this object, so a
  // callback still waiting then is dropped.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

namespace {

QByteArray percentDecoded(std::string_view text) {
  QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  // Plus signs must become spaces before the percent decoding: "a+b%2Bc" gives "a b+c", while the
  // other order would lose the encoded plus.
  bytes.replace('+', ' ');
  return QByteArray::fromPercentEncoding(bytes);
}

int clampedMilliseconds(std::chrono::milliseconds timeout) {
  // Zero and negative timeouts become 1 ms, since Qt takes a transfer timeout of 0 as none at all.
  // Values beyond the range of int are cut to its maximum.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
      timeout.count(), 1, std::numeric_limits<int>::max()));
}

WebRequest::Reply failure(std::string error, int status = 0) {
  WebRequest::Reply reply;
  reply.outcome = WebRequest::Outcome::Failed;
  reply.status = status;
  reply.error = std::move(error);
  return reply;
}

}  // namespace

WebRequest::WebRequest() : _impl(std::make_unique<Impl>()) {}

WebRequest::~WebRequest() {
  if (QCoreApplication::instance() == nullptr) {
    // Qt is gone already at the end of the process: let its objects go with it.
    static_cast<void>(_impl->manager.release());
    static_cast<void>(_impl->timer.release());
    return;
  }
  if (_impl->reply) {
    // abort() emits finished at once, so the handlers are cut off first. Otherwise they would run
    // finish() on an object that is being destroyed.
    QObject::disconnect(_impl->reply, nullptr, nullptr, nullptr);
    _impl->reply->abort();
    _impl->reply->deleteLater();
  }
}

bool WebRequest::isRunning() const { return static_cast<bool>(_impl->done); }

bool WebRequest::isAllowedUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  QHostAddress address;
  return address.setAddress(parsed.host()) && address.isLoopback();
}

std::string WebRequest::encodeForm(const Form& form) {
  QByteArray body;
  for (const auto& [name, value] : form) {
    // After the first pair the body holds at least its '=', so this test works even when the first
    // name is empty.
    if (!body.isEmpty()) body += '&';
    body += QUrl::toPercentEncoding(QString::fromStdString(name));
    body += '=';
    body += QUrl::toPercentEncoding(QString::fromStdString(value));
  }
  return body.toStdString();
}

// Reads "name=value" pairs joined by '&'. Empty text gives an empty map, and a piece without '='
// makes the whole result nothing.
std::optional<std::map<std::string, std::string>> WebRequest::decodeVariables(
    const std::string& text) {
  std::map<std::string, std::string> variables;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further '&' the piece runs to the end of the text. start then becomes size + 1,
    // which ends the loop.
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string_view piece(text.data() + start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits, so "a=b=c" gives a the value "b=c". emplace keeps the first value
    // of a repeated name: "a=1&a=2" leaves a as "1".
    variables.emplace(percentDecoded(piece.substr(0, equals)).toStdString(),
                      percentDecoded(piece.substr(equals + 1)).toStdString());
  }
  return variables;
}

void WebRequest::post(const std::string& url, const Form& form, std::chrono::milliseconds timeout,
                      Callback done, std::size_t maxReplyBytes) {
  // The running request goes on undisturbed, and only the new caller hears of the failure.
  // finish() would not do here, as it would take the running request's callback.
  if (isRunning()) {
    const std::weak_ptr<int> alive = _impl->alive;
    RunLoop::current().post([alive, done = std::move(done)] {
      if (!alive.expired() && done) done(failure("a request is already running"));
    });
    return;
  }
  // A caller without a callback gets an empty one, because isRunning() depends on something being
  // stored. It is stored before the URL check, since finish() takes it from there.
  _impl->done = done ? std::move(done) : Callback([](const Reply&) {});
  _impl->maxReplyBytes = maxReplyBytes;
  _impl->timedOut = false;
  _impl->tooLarge = false;
  if (!isAllowedUrl(url)) {
    finish(failure("only https URLs are allowed (http only on the loopback address)"));
    return;
  }

  const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
  QNetworkRequest request(target);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  // Redirects never lead from https to http; a loopback test server may only
  // redirect to itself.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       target.scheme().toLower() == QLatin1String("https")
                           ? QNetworkRequest::NoLessSafeRedirectPolicy
                           : QNetworkRequest::SameOriginRedirectPolicy);
  // Qt's transfer timeout starts again whenever data arrives, while the timer below limits the
  // whole request. With 10 s, a reply that trickles in every 5 s is still ended at 10 s.
  request.setTransferTimeout(clampedMilliseconds(timeout));

  if (!_impl->manager) _impl->manager = std::make_unique<QNetworkAccessManager>();
  QNetworkReply* reply = _impl->manager->post(request, QByteArray::fromStdString(encodeForm(form)));
  _impl->reply = reply;

  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [this, reply](qint64 received, qint64 total) {
                     const auto limit = static_cast<qint64>(_impl->maxReplyBytes);
                     // total is -1 while the length is unknown, which passes. With a limit of
                     // 1000, an announced total of 5000 aborts even if only 200 bytes have
                     // arrived.
                     if (received <= limit && total <= limit) return;
                     // The flag must be set before abort(), which runs the finished handler before
                     // it returns.
                     _impl->tooLarge = true;
                     reply->abort();
                   });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
    if (_impl->timer) _impl->timer->stop();
    _impl->reply = nullptr;
    // The reply is still emitting its signal here, so its deletion has to wait for the event loop.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Tested before the timeout, because an abort for size also reports OperationCanceledError,
    // which the next branch takes as a timeout.
    if (_impl->tooLarge) {
      finish(failure("the reply is too large", status));
    } else if (_impl->timedOut || error == QNetworkReply::TimeoutError ||
               error == QNetworkReply::OperationCanceledError) {
      Reply timedOut;
      timedOut.outcome = Outcome::TimedOut;
      timedOut.error = "no answer in time";
      finish(std::move(timedOut));
    } else if (error != QNetworkReply::NoError) {
      // Qt reports statuses such as 404 as errors, so they end here with the server's status kept.
      finish(failure(reply->errorString().toStdString(), status));
    } else if (status < 200 || status > 299) {
      finish(failure("HTTP status " + std::to_string(status), status));
    } else {
      const QByteArray body = reply->readAll();
      // Counts the bytes actually read, as the earlier check rests on progress signals alone.
      if (static_cast<std::size_t>(body.size()) > _impl->maxReplyBytes) {
        finish(failure("the reply is too large", status));
        return;
      }
      Reply success;
      success.outcome = Outcome::Success;
      success.status = status;
      success.body = body.toStdString();
      finish(std::move(success));
    }
  });

  if (!_impl->timer) {
    _impl->timer = std::make_unique<QTimer>();
    _impl->timer->setSingleShot(true);
    QObject::connect(_impl->timer.get(), &QTimer::timeout, _impl->timer.get(), [this] {
      // The timer is made once and serves later requests too, so it looks up the current reply and
      // does nothing when there is none.
      if (!_impl->reply) return;
      _impl->timedOut = true;
      _impl->reply->abort();
    });
  }
  _impl->timer->start(clampedMilliseconds(timeout));
}

void WebRequest::finish(Reply reply) {
  Callback done = std::move(_impl->done);
  // A moved-from std::function may still hold something, so it is cleared explicitly. This comes
  // before the task is posted, so the callback can itself start the next request.
  _impl->done = nullptr;
  const std::weak_ptr<int> alive = _impl->alive;
  RunLoop::current().post([alive, done = std::move(done), reply = std::move(reply)] {
    if (!alive.expired() && done) done(reply);
  });
}

}  // namespace ossel
