/*
 * Checks that a post completes exactly once with the right outcome, and that addresses and form
 * data are screened and coded as expected. Most tests post through one helper, which runs the
 * thread's loop until the completion arrives; the servers live on the same thread and are served
 * by that same loop. Plain replies come from the local HTTP server, and a small TLS server with a
 * certificate of its own covers the refused handshake.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>

#include <optional>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "foundation/TempFolder.h"
#include "platform/RunLoop.h"
#include "platform/WebRequest.h"

namespace ossel {
namespace {

using Outcome = WebRequest::Outcome;

// Posts and waits for the one completion.
std::optional<WebRequest::Reply> postAndWait(
    WebRequest& request, const std::string& url,
    std::chrono::milliseconds timeout = std::chrono::seconds(5),
    std::size_t maxBytes = WebRequest::DEFAULT_MAX_REPLY_BYTES) {
  // Stays empty if no completion comes, so callers assert on it before they look inside.
  std::optional<WebRequest::Reply> answer;
  int calls = 0;
  request.post(
      url, {{"name", "newsflash"}}, timeout,
      [&](const WebRequest::Reply& reply) {
        ++calls;
        answer = reply;
      },
      maxBytes);
  EXPECT_EQ(calls, 0);  // never inside the call
  // Waits longer than the default time-out of 5 s, so that a request that times out still delivers
  // its reply here.
  RunLoop::current().runUntil([&] { return calls > 0; }, std::chrono::seconds(10));
  // Gives a wrongly repeated completion the chance to arrive before the calls are counted.
  RunLoop::current().runPending();
  EXPECT_LE(calls, 1);
  return answer;
}

TEST(WebRequestTest, OnlyHttpsOrLoopbackHttpIsAllowed) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://news.example.com/ossel/newsflash/", true},
      {"HTTPS://news.example.com:8443/x", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.1.2.3/x", true},
      {"http://[::1]:8080/x", true},
      {"http://news.example.com/x", false},
      {"http://localhost/x", false},  // a name, which the hosts file could point anywhere
      {"http://127.0.0.1.example.com/x", false},
      {"http://10.0.0.1/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"https:///x", false},
      {"not a url", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(WebRequest::isAllowedUrl(c.url), c.allowed);
  }
}

TEST(WebRequestTest, FormVariablesAreEncodedAndDecoded) {
  // The pairs keep the order they are given in. A space becomes %20 and a plus sign %2B, so
  // neither can be taken for the other, and a character beyond ASCII is encoded byte by byte from
  // its UTF-8 form.
  EXPECT_EQ(WebRequest::encodeForm({{"name", "newsflash"}, {"a b", "x&y=z+\xC3\xBC"}}),
            "name=newsflash&a%20b=x%26y%3Dz%2B%C3%BC");

  using Variables = std::map<std::string, std::string>;
  // Here a plus sign does mean a space. The empty piece between the two ampersands is skipped, and
  // the first value of a repeated name stays, so a is 1 and not 2.
  EXPECT_EQ(WebRequest::decodeVariables("a=1&b=x+y%21&&c=&a=2"),
            (Variables{{"a", "1"}, {"b", "x y!"}, {"c", ""}}));
  EXPECT_EQ(WebRequest::decodeVariables(""), Variables{});
  // One piece without an equals sign spoils the whole text, which is told apart from an empty text
  // with no variables.
  EXPECT_EQ(WebRequest::decodeVariables("a=1&b"), std::nullopt);
}

TEST(WebRequestTest, APostReachesTheServerAndItsReplyComesBack) {
  test::LocalHttpServer server;
  server.answer("newslist=A:B");
  WebRequest request;
  const auto reply = postAndWait(request, server.origin() + "/ossel/newsflash/");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::Success);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "newslist=A:B");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, "name=newsflash");
}

TEST(WebRequestTest, FailuresAndTimeOutsAnswerOnce) {
  test::LocalHttpServer server;
  // One object makes all the posts below, so each case also shows that it can be used again after
  // the previous outcome.
  WebRequest request;

  // Refused before anything is sent.
  auto reply = postAndWait(request, "http://news.example.com/ossel/newsflash/");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::Failed);
  EXPECT_TRUE(server.requests().empty());

  server.answer(std::string(2000, 'x'));
  // The reply has 2000 bytes and the bound is 1000.
  reply = postAndWait(request, server.origin() + "/", std::chrono::seconds(5), 1000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::Failed);  // over the bound

  server.answer("gone", 404);
  reply = postAndWait(request, server.origin() + "/");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::Failed);
  // A reply with an error status is a failure, yet its status is still passed on.
  EXPECT_EQ(reply->status, 404);

  server.hold();
  // The server keeps the request without answering, so the 100 ms must run out.
  reply = postAndWait(request, server.origin() + "/", std::chrono::milliseconds(100));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::TimedOut);

  // Nobody listens on a port that was just given up.
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  reply = postAndWait(request, "http://127.0.0.1:" + std::to_string(closedPort) + "/");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::Failed);
}

TEST(WebRequestTest, DestroyingTheRequestDropsItsCompletion) {
  test::LocalHttpServer server;
  server.answer("x=1");
  int calls = 0;
  {
    WebRequest request;
    // The loop has not run when the request is destroyed at the end of this block, so the
    // completion is still due. The counter lives outside the block and would show a late call.
    request.post(server.origin() + "/", {}, std::chrono::seconds(5),
                 [&](const WebRequest::Reply&) { ++calls; });
  }
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(calls, 0);
}

// A TLS server on 127.0.0.1 with a self-signed certificate made for the test.
class SelfSignedServer {
 public:
  // Each early return leaves _ready false, so the caller has to ask isReady() before it uses
  // url().
  explicit SelfSignedServer(const std::filesystem::path& folder) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) return;
    const QString key = QString::fromStdString((folder / "key.pem").string());
    const QString cert = QString::fromStdString((folder / "cert.pem").string());
    QProcess make;
    // The key is written without a passphrase, since nobody could enter one, and its type must
    // match the one it is read back with below.
    make.start(openssl,
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
    // Also covers a program that could not be started or took longer than 30 seconds.
    if (!make.waitForFinished(30000) || make.exitCode() != 0) return;
    QFile keyFile(key);
    QFile certFile(cert);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    configuration.setLocalCertificate(QSslCertificate(certFile.readAll()));
    _server.setSslConfiguration(configuration);
    _ready = _server.listen(QHostAddress::LocalHost, 0);
  }
  [[nodiscard]] bool isReady() const { return _ready; }
  [[nodiscard]] std::string url() const {
    return "https://127.0.0.1:" + std::to_string(_server.serverPort()) + "/ossel/newsflash/";
  }

 private:
  QSslServer _server;
  bool _ready = false;
};

TEST(WebRequestTest, AnUntrustedCertificateFailsTheRequest) {
  const test::TempFolder folder;
  const SelfSignedServer server(folder.path());
  // A machine without a working openssl skips the test, as nothing about certificates can be shown
  // there.
  if (!server.isReady()) GTEST_SKIP() << "openssl could not make a test certificate";
  WebRequest request;
  const auto reply = postAndWait(request, server.url());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->outcome, Outcome::Failed);
}

}  // namespace
}  // namespace ossel
