#pragma once
// A loopback hub that speaks just enough of the protocol to complete the
// handshake and then sends what a test tells it to: broken or split records,
// oversized frames. The reference server never misbehaves like this.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>

class BozukHub : public QObject {
  Q_OBJECT
 public:
  BozukHub() : _ws(QStringLiteral("bozuk"), QWebSocketServer::NonSecureMode) {
    _tcp.listen(QHostAddress::LocalHost, 0);
    connect(&_tcp, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _tcp.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { oku(s); });
      }
    });
    connect(&_ws, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* w = _ws.nextPendingConnection()) {
        w->setParent(this);  // handed over without an owner: goes with the hub
        istemci = w;
        connect(w, &QWebSocket::textMessageReceived, this, [this, w](const QString& m) {
          if (m.startsWith(QStringLiteral("{\"protocol\""))) {
            w->sendTextMessage(QStringLiteral("{}\x1e"));
            // Shortly after the handshake, so the client has finished starting.
            QTimer::singleShot(100, w, [this, w] {
              if (elSikismaSonrasi) elSikismaSonrasi(*w);
            });
          }
        });
      }
    });
  }
  QString adres() const { return QStringLiteral("http://127.0.0.1:%1/hub").arg(_tcp.serverPort()); }
  std::function<void(QWebSocket&)> elSikismaSonrasi;
  QWebSocket* istemci = nullptr;

 private:
  void oku(QTcpSocket* s) {
    const QByteArray bas = s->peek(4096);
    if (!bas.contains("\r\n\r\n")) return;
    if (bas.startsWith("GET")) {
      // The WebSocket upgrade: the socket is handed over unread.
      disconnect(s, nullptr, this, nullptr);
      _ws.handleConnection(s);
      return;
    }
    s->readAll();
    const QByteArray govde =
        R"({"negotiateVersion":1,"connectionId":"a","connectionToken":"b","availableTransports":[{"transport":"WebSockets","transferFormats":["Text"]}]})";
    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(govde.size()) +
             "\r\nConnection: close\r\n\r\n" + govde);
    s->disconnectFromHost();
  }
  QTcpServer _tcp;
  QWebSocketServer _ws;
};
