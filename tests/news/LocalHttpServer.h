/*
 * Plays the web server for tests that run on one thread with it: accepting, reading and replying
 * all happen in Qt signal handlers, so nothing moves until the test runs the event loop. Bytes
 * collect per socket until a request is complete; it is then recorded, and the mode set at that
 * moment decides its fate. A test therefore picks the mode first, starts its client, runs the loop
 * and looks at the recorded requests afterwards.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ossel::test {

// A small HTTP server on 127.0.0.1 for the news tests. It answers every request with
// the reply set last, holds requests until release(), or closes them unanswered. It
// reads at most MAX_REQUEST_BYTES of a request, serves at most MAX_CONNECTIONS
// connections and stops listening after that, and closes everything when destroyed.
class LocalHttpServer {
 public:
  static constexpr int MAX_CONNECTIONS = 16;
  static constexpr qsizetype MAX_REQUEST_BYTES = 64 * 1024;

  enum class Mode { Answer, Hold, Close };
  struct Request {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
  };

  LocalHttpServer() : _server(std::make_unique<QTcpServer>()) {
    QObject::connect(_server.get(), &QTcpServer::newConnection, _server.get(),
                     [this] { acceptAll(); });
    _server->listen(QHostAddress::LocalHost, 0);
  }
  ~LocalHttpServer() {
    _server->close();
    // Aborting runs the disconnected handler, which erases from _buffers. It has to happen here,
    // while the members still exist, because _server is declared first and so would outlive
    // _buffers.
    for (const auto& socket : _server->findChildren<QTcpSocket*>()) socket->abort();
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  [[nodiscard]] std::string origin() const {
    return "http://127.0.0.1:" + std::to_string(_server->serverPort());
  }
  [[nodiscard]] quint16 port() const { return _server->serverPort(); }

  void answer(std::string body, int status = 200) {
    _mode = Mode::Answer;
    _body = std::move(body);
    _status = status;
  }
  void hold() { _mode = Mode::Hold; }
  void closeWithoutAnswer() { _mode = Mode::Close; }
  // Answers every held request with the body.
  void release(const std::string& body) {
    // The mode stays at Answer, so later requests get this body too, with status 200 whatever
    // answer() had set before.
    _mode = Mode::Answer;
    _body = body;
    _status = 200;
    for (const auto& socket : _held) {
      // The pointer is null if the client hung up while it was held, since the socket was then
      // deleted.
      if (socket) respond(socket);
    }
    _held.clear();
  }

  [[nodiscard]] const std::vector<Request>& requests() const { return _requests; }
  [[nodiscard]] int answeredCount() const { return _answered; }

 private:
  void acceptAll() {
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
      socket->setParent(_server.get());
      // Counts connections over the server's whole life, not those open at once. The 16th is still
      // served, but port() is 0 once listening has stopped.
      if (++_connections >= MAX_CONNECTIONS) _server->close();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        _buffers.erase(socket);
        socket->deleteLater();
      });
    }
  }

  void read(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > MAX_REQUEST_BYTES) {
      // This erases the buffer through the disconnected handler, so the reference must not be used
      // afterwards.
      socket->abort();
      return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QByteArray head = buffer.left(headerEnd);
    // A missing header gives 0, which makes the request complete as soon as its headers are.
    const qsizetype length = headerValue(head, "content-length").toLongLong();
    const QByteArray body = buffer.mid(headerEnd + 4);
    if (body.size() < length) return;

    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    _requests.push_back({requestLine.value(0).toStdString(), requestLine.value(1).toStdString(),
                         headerValue(head, "content-type").toStdString(), body.toStdString()});
    // From here the buffer reference is dangling; head and body are copies.
    _buffers.erase(socket);
    switch (_mode) {
      case Mode::Answer:
        respond(socket);
        break;
      case Mode::Hold:
        _held.emplace_back(socket);
        break;
      case Mode::Close:
        socket->abort();
        break;
    }
  }

  // The name must be given in lower case. For "Content-Length: 14\r" the trimming also drops the
  // carriage return and leaves "14"; the first matching line wins.
  static QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().toLower() == name) {
        return line.mid(colon + 1).trimmed();
      }
    }
    return {};
  }

  void respond(QTcpSocket* socket) {
    const QByteArray body = QByteArray::fromStdString(_body);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(_status) + " Reply\r\n";
    reply += "Content-Type: application/x-www-form-urlencoded\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += body;
    socket->write(reply);
    // Qt closes the connection after the queued bytes have been written, so the reply is not cut
    // short.
    socket->disconnectFromHost();
    ++_answered;
  }

  std::unique_ptr<QTcpServer> _server;
  Mode _mode = Mode::Answer;
  std::string _body;
  int _status = 200;
  int _connections = 0;
  int _answered = 0;
  std::map<QTcpSocket*, QByteArray> _buffers;
  std::vector<QPointer<QTcpSocket>> _held;
  std::vector<Request> _requests;
};

}  // namespace ossel::test
