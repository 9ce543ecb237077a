#pragma once
// Client of a SignalR hub speaking the JSON hub protocol over WebSockets:
// negotiate, handshake, invocations with completion, server-to-client
// invocations, keep-alive pings, server time-out and automatic reconnect.
#include "signalr/RecordReader.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

class QWebSocket;

namespace signalr {

using json = nlohmann::ordered_json;

// A failed start, a failed invocation (the server's error text) or a lost connection.
class HubError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HubConnectionOptions {
  QUrl url;  // hub URL, e.g. http://127.0.0.1:5000/hubs/sinyal?dil=tr
  std::chrono::milliseconds negotiateTimeout{15000};
  std::chrono::milliseconds handshakeTimeout{15000};
  std::chrono::milliseconds serverTimeout{30000};
  std::chrono::milliseconds keepAliveInterval{15000};
  // Delays before each reconnect attempt; empty: no automatic reconnect.
  std::vector<std::chrono::milliseconds> reconnectDelays;
  // When set, replaces reconnectDelays: the delay before attempt `retryCount`
  // (0 first); none stops reconnecting.
  std::function<std::optional<std::chrono::milliseconds>(int retryCount)> nextRetryDelay;
  // Access token sent as bearer token; none or an empty text sends nothing.
  std::function<QCoro::Task<QString>()> accessTokenProvider;
  // Largest accepted message from the server.
  qint64 maxMessageSize = 16 * 1024 * 1024;
};

class HubConnection : public QObject {
  Q_OBJECT
 public:
  enum class State { Disconnected, Connecting, Connected, Reconnecting };
  using Handler = std::function<void(const json& arguments)>;

  explicit HubConnection(HubConnectionOptions options, QObject* parent = nullptr);
  ~HubConnection() override;

  // Handlers are kept across reconnects; subscribe before start().
  void on(const QString& method, Handler handler);
  void onReconnecting(std::function<void(const QString& error)> f) { _reconnecting = std::move(f); }
  void onReconnected(std::function<void()> f) { _reconnected = std::move(f); }
  void onClosed(std::function<void(const QString& error)> f) { _closed = std::move(f); }

  QCoro::Task<void> start();
  QCoro::Task<void> stop();
  // Invokes a hub method and waits for its completion; throws HubError with the
  // server's error text or when the connection goes away first.
  QCoro::Task<json> invoke(QString method, json arguments = json::array());
  // Same, failing with HubError when no completion arrives within `timeout`.
  QCoro::Task<json> invoke(QString method, json arguments, std::chrono::milliseconds timeout);
  // Invocation without completion (fire and forget).
  void send(const QString& method, json arguments = json::array());

  State state() const { return _state; }
  QString connectionId() const { return _connectionId; }

 signals:
  void stateChanged(signalr::HubConnection::State state);

 private:
  struct Pending;
  QCoro::Task<void> connectOnce();
  QCoro::Task<void> reconnectLoop(QString error);
  void setState(State s);
  void sendRecord(const json& message);
  void onText(const QString& text);
  void handleMessage(const json& message);
  void connectionLost(const QString& error, bool allowReconnect);
  void failPending(const QString& error);
  void teardownSocket();
  void resetServerTimeout();

  HubConnectionOptions _options;
  QNetworkAccessManager _network;
  std::unique_ptr<QWebSocket> _socket;
  State _state = State::Disconnected;
  QString _connectionId;
  RecordReader _reader;
  bool _handshakeDone = false;
  QString _handshakeError;
  QString _lostDuringStart;  // why the connection went away while starting
  bool _stopping = false;
  quint64 _generation = 0;  // bumped for each socket; stale callbacks compare it
  quint64 _nextInvocationId = 1;
  std::map<QString, std::shared_ptr<Pending>> _pending;
  std::map<QString, std::vector<Handler>> _handlers;  // keys lower-cased: method names are case-insensitive
  QTimer _keepAlive;
  QTimer _serverTimeout;
  std::function<void(const QString&)> _reconnecting;
  std::function<void()> _reconnected;
  std::function<void(const QString&)> _closed;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace signalr
