/*
 * A client for the SignalR JSON hub protocol over WebSockets. connectOnce negotiates over HTTP,
 * following redirects, then opens the socket and exchanges the handshake; both start and the
 * reconnect loop use it. Incoming text goes through onText, which splits it into records and
 * passes each one to handleMessage, which runs subscribed handlers or completes a pending invoke.
 * A generation counter, bumped on every new connection, stop or loss, makes signals and coroutines
 * of an older socket do nothing. The shared _alive flag tells suspended coroutines that the object
 * was destroyed.
 */
#include "signalr/HubConnection.h"

#include "signalr/OneShot.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCoroWebSocket>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QWebSocket>

namespace signalr {
namespace {

// Every record, outgoing or incoming, ends with this separator; RecordReader splits incoming text
// on it.
constexpr char kRecordSeparator = RecordReader::separator;

// handleMessage acts on Invocation, Completion, Ping and Close only.
enum MessageType { Invocation = 1, StreamItem = 2, Completion = 3, StreamInvocation = 4, CancelInvocation = 5, Ping = 6, Close = 7 };

// Replaces any earlier value of the key; for example, adding id=b to "?id=a" gives "?id=b".
QUrl withQuery(QUrl url, const QString& key, const QString& value) {
  QUrlQuery q(url);
  q.removeAllQueryItems(key);
  q.addQueryItem(key, value);
  url.setQuery(q);
  return url;
}

// For example, the path "/hub//" becomes "/hub/negotiate", with negotiateVersion=1 in the query.
QUrl negotiateUrl(QUrl url) {
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + QStringLiteral("/negotiate"));
  return withQuery(url, QStringLiteral("negotiateVersion"), QStringLiteral("1"));
}

QUrl webSocketUrl(QUrl url) {
  if (url.scheme() == QLatin1String("https"))
    url.setScheme(QStringLiteral("wss"));
  else if (url.scheme() == QLatin1String("http"))
    url.setScheme(QStringLiteral("ws"));
  return url;
}

// Handler names match case-insensitively: on() stores the lower-cased name and handleMessage looks
// it up the same way.
QString lower(const QString& s) { return s.toLower(); }

// Messages are built outside the coroutines: GCC 12 miscompiles braced
// initialiser lists inside coroutine bodies.
json typeOnly(int type) {
  json m = json::object();
  m["type"] = type;
  return m;
}

// A null id gives a call without invocationId, which send uses and which gets no completion.
// Non-array arguments are wrapped, so 5 is sent as [5].
json invocation(const QString* id, const QString& method, const json& arguments) {
  json m = json::object();
  m["type"] = int(Invocation);
  if (id) m["invocationId"] = id->toStdString();
  m["target"] = method.toStdString();
  if (arguments.is_array()) {
    m["arguments"] = arguments;
  } else {
    json a = json::array();
    a.push_back(arguments);
    m["arguments"] = a;
  }
  return m;
}

QString handshakeRecord() {
  json m = json::object();
  m["protocol"] = "json";
  m["version"] = 1;
  return QString::fromStdString(m.dump()) + QChar(kRecordSeparator);
}

}  // namespace

// Shared between the _pending map and the waiting invoke, so the waiter can still read result and
// error after the entry has been erased.
struct HubConnection::Pending {
  OneShot done;
  json result;
  std::optional<QString> error;
};

HubConnection::HubConnection(HubConnectionOptions options, QObject* parent)
    : QObject(parent), _options(std::move(options)), _reader(_options.maxMessageSize) {
  _keepAlive.setSingleShot(false);
  // Pings go out only while Connected. sendRecord restarts this timer on every sent message, so
  // pings fill only silent periods.
  connect(&_keepAlive, &QTimer::timeout, this, [this] {
    if (_state == State::Connected) sendRecord(typeOnly(Ping));
  });
  _serverTimeout.setSingleShot(true);
  // Restarted by every received text after the handshake; when it runs out, the connection counts
  // as lost and may reconnect.
  connect(&_serverTimeout, &QTimer::timeout, this, [this] {
    connectionLost(QStringLiteral("Server timeout elapsed without receiving a message from the server."), true);
  });
}

HubConnection::~HubConnection() {
  *_alive = false;
  _stopping = true;
  failPending(QStringLiteral("Invocation canceled: the hub connection was destroyed."));
  teardownSocket();
}

void HubConnection::on(const QString& method, Handler handler) { _handlers[lower(method)].push_back(std::move(handler)); }

void HubConnection::setState(State s) {
  if (_state == s) return;
  _state = s;
  emit stateChanged(s);
}

// Starts only from Disconnected. If connectOnce fails, the state goes back to Disconnected only
// while still Connecting. A stop() during start sets _stopping, so start throws even when
// connectOnce succeeded.
QCoro::Task<void> HubConnection::start() {
  if (_state != State::Disconnected) throw HubError("The connection can only be started from the Disconnected state.");
  _stopping = false;
  setState(State::Connecting);
  try {
    co_await connectOnce();
  } catch (...) {
    if (_state == State::Connecting) setState(State::Disconnected);
    throw;
  }
  if (_stopping) throw HubError("The connection was stopped during start.");
  setState(State::Connected);
}

QCoro::Task<void> HubConnection::connectOnce() {
  auto alive = _alive;
  // The fresh generation makes signals and handshake waits of any earlier socket be ignored.
  const quint64 generation = ++_generation;
  teardownSocket();

  QString token;
  if (_options.accessTokenProvider) {
    token = co_await _options.accessTokenProvider();
    // Each resume after an await checks the shared flag first, because the object may have been
    // destroyed meanwhile.
    if (!*alive) throw HubError("The hub connection was destroyed.");
  }

  // Negotiate (following redirects of the service, as the official clients do).
  QUrl url = _options.url;
  json negotiation;
  for (int redirects = 0;; ++redirects) {
    // redirects runs from 0 to 100, so at most 101 negotiate requests are made. A redirect answer
    // replaces the URL, and also the token when it carries one.
    if (redirects > 100) throw HubError("Negotiate redirection limit exceeded.");
    QNetworkRequest request(negotiateUrl(url));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain;charset=UTF-8"));
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setTransferTimeout(int(_options.negotiateTimeout.count()));
    std::unique_ptr<QNetworkReply> reply(_network.post(request, QByteArray()));
    // One second more than the transfer timeout, so Qt's own timeout normally ends the reply
    // first; a reply still unfinished after that is aborted.
    co_await qCoro(reply.get()).waitForFinished(_options.negotiateTimeout + std::chrono::milliseconds(1000));
    if (!*alive) throw HubError("The hub connection was destroyed.");
    if (!reply->isFinished()) {
      reply->abort();
      throw HubError("Negotiate request timed out.");
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A network error with no HTTP status gives Qt's error text; any status other than 200 gives
    // the status number.
    if (reply->error() != QNetworkReply::NoError && status == 0)
      throw HubError(("Failed to complete negotiation with the server: " + reply->errorString()).toStdString());
    if (status != 200)
      throw HubError(("Unexpected status code returned from negotiate '" + QString::number(status) + "'").toStdString());
    const QByteArray body = reply->readAll();
    negotiation = RecordReader::parse(body);
    if (!negotiation.is_object()) throw HubError("Invalid negotiation response received.");
    if (auto e = negotiation.find("error"); e != negotiation.end() && e->is_string())
      throw HubError(e->get<std::string>());
    if (auto u = negotiation.find("url"); u != negotiation.end() && u->is_string()) {
      url = QUrl(QString::fromStdString(u->get<std::string>()));
      if (auto t = negotiation.find("accessToken"); t != negotiation.end() && t->is_string())
        token = QString::fromStdString(t->get<std::string>());
      continue;
    }
    break;
  }

  bool webSockets = false;
  if (auto tr = negotiation.find("availableTransports"); tr != negotiation.end() && tr->is_array()) {
    for (const auto& t : *tr)
      if (t.is_object() && t.value("transport", json()).is_string() && t["transport"] == "WebSockets") webSockets = true;
  }
  if (!webSockets) throw HubError("Unable to connect to the server with any of the available transports.");
  // With negotiateVersion 1 the id query item is connectionToken, otherwise connectionId;
  // _connectionId keeps connectionId, or stays empty when that is not text.
  const json idField = negotiation.value("negotiateVersion", json(0)) == 1 ? negotiation.value("connectionToken", json())
                                                                              : negotiation.value("connectionId", json());
  if (!idField.is_string()) throw HubError("Invalid negotiation response received.");
  _connectionId = QString::fromStdString(negotiation.value("connectionId", json("")).is_string()
                                             ? negotiation.value("connectionId", std::string())
                                             : std::string());

  // WebSocket transport.
  QNetworkRequest wsRequest(webSocketUrl(withQuery(url, QStringLiteral("id"), QString::fromStdString(idField.get<std::string>()))));
  if (!token.isEmpty()) wsRequest.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  auto socket = std::make_unique<QWebSocket>();
  socket->setMaxAllowedIncomingMessageSize(quint64(_options.maxMessageSize));
  QWebSocket* raw = socket.get();
  _socket = std::move(socket);
  // The reader and handshake flags are reset for each attempt, so leftovers of an earlier socket
  // do not count.
  _reader.clear();
  _handshakeDone = false;
  _handshakeError.clear();
  auto handshake = std::make_shared<OneShot>();
  // handshake fires when this text moved the handshake from undecided to decided, whether it
  // succeeded or failed.
  connect(raw, &QWebSocket::textMessageReceived, this, [this, generation, handshake](const QString& text) {
    if (generation != _generation) return;
    const bool before = _handshakeDone || !_handshakeError.isEmpty();
    onText(text);
    if (!before && (_handshakeDone || !_handshakeError.isEmpty())) handshake->fire();
  });
  connect(raw, &QWebSocket::binaryMessageReceived, this, [this, generation](const QByteArray&) {
    if (generation == _generation) connectionLost(QStringLiteral("Binary frames are not supported by the JSON protocol."), true);
  });
  // A close before the handshake is done only wakes the waiting handshake, which reports it. After
  // the handshake, a close is a lost connection with the close reason.
  connect(raw, &QWebSocket::disconnected, this, [this, generation, handshake] {
    if (generation != _generation) return;
    handshake->fire();
    if (_handshakeDone) {
      const QString reason = _socket ? _socket->closeReason() : QString();
      connectionLost(reason.isEmpty() ? QStringLiteral("WebSocket closed.") : reason, true);
    }
  });

  const bool opened = co_await qCoro(raw).open(wsRequest, _options.handshakeTimeout);
  if (!*alive || generation != _generation) throw HubError("The connection was replaced during start.");
  if (!opened || raw->state() != QAbstractSocket::ConnectedState) {
    const QString why = raw->errorString();
    teardownSocket();
    throw HubError(("WebSocket failed to connect: " + why).toStdString());
  }

  // Handshake.
  raw->sendTextMessage(handshakeRecord());
  // While Connecting, connectionLost stores its reason here; the field is cleared so that only a
  // loss during this wait is reported.
  _lostDuringStart.clear();
  const bool answered = co_await handshake->wait(_options.handshakeTimeout);
  if (!*alive) throw HubError("The hub connection was destroyed.");
  if (generation != _generation) {
    throw HubError(_lostDuringStart.isEmpty() ? std::string("The connection was replaced during start.")
                                              : _lostDuringStart.toStdString());
  }
  // The reason is chosen in order: the server's error text, then a wake without success (a close),
  // else the timeout.
  if (!answered || !_handshakeDone) {
    const QString why = !_handshakeError.isEmpty() ? _handshakeError
                        : answered                 ? QStringLiteral("The server closed the connection during the handshake.")
                                                   : QStringLiteral("Server handshake timed out.");
    teardownSocket();
    throw HubError(("Handshake failed: " + why).toStdString());
  }
  resetServerTimeout();
  _keepAlive.start(_options.keepAliveInterval);
}

// Sends Close only over an open socket after a finished handshake. Bumps the generation so the old
// socket's signals are ignored and fails every pending invoke. Calls _closed with no error only
// when the connection was not already Disconnected. _stopping also ends a running reconnect loop
// at its next check.
QCoro::Task<void> HubConnection::stop() {
  _stopping = true;
  const bool wasActive = _state != State::Disconnected;
  if (_socket && _socket->state() == QAbstractSocket::ConnectedState && _handshakeDone) sendRecord(typeOnly(Close));
  ++_generation;
  teardownSocket();
  failPending(QStringLiteral("Invocation canceled due to the underlying connection being closed."));
  setState(State::Disconnected);
  if (wasActive && _closed) _closed(QString());
  co_return;
}

void HubConnection::teardownSocket() {
  _keepAlive.stop();
  _serverTimeout.stop();
  if (_socket) {
    // The socket is released, its signals to this object are cut, and it is deleted later rather
    // than now, because this can run inside one of that socket's own signals.
    QWebSocket* s = _socket.release();
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
}

void HubConnection::sendRecord(const json& message) {
  if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) return;
  _socket->sendTextMessage(QString::fromStdString(message.dump()) + QChar(kRecordSeparator));
  if (_keepAlive.isActive()) _keepAlive.start(_options.keepAliveInterval);  // any message counts as keep-alive
}

void HubConnection::resetServerTimeout() { _serverTimeout.start(_options.serverTimeout); }

void HubConnection::onText(const QString& text) {
  if (!_reader.append(text.toUtf8())) {
    connectionLost(QStringLiteral("Message from the server exceeds the size limit."), true);
    return;
  }
  // Before the handshake is decided, received text does not start the server timeout.
  if (_handshakeDone || !_handshakeError.isEmpty()) resetServerTimeout();
  const quint64 generation = _generation;
  auto alive = _alive;
  while (const std::optional<QByteArray> record = _reader.next()) {
    const json message = RecordReader::parse(*record);
    // The first record is the handshake answer: an object without an error text accepts it. On
    // error the rest of the text is left unread; on success the loop goes on with records that
    // arrived in the same frame.
    if (!_handshakeDone) {
      if (!message.is_object()) {
        _handshakeError = QStringLiteral("Invalid handshake response.");
      } else if (auto e = message.find("error"); e != message.end() && e->is_string()) {
        _handshakeError = QString::fromStdString(e->get<std::string>());
      } else {
        _handshakeDone = true;
      }
      if (!_handshakeDone) return;
      continue;
    }
    // After the handshake, every record must be an object with an integer type; anything else
    // drops the connection.
    if (!message.is_object() || !message.contains("type") || !message["type"].is_number_integer()) {
      connectionLost(QStringLiteral("Invalid message received from the server."), true);
      return;
    }
    handleMessage(message);
    if (!*alive || generation != _generation) return;  // a handler stopped or replaced the connection
  }
}

void HubConnection::handleMessage(const json& message) {
  switch (message["type"].get<int>()) {
    case Invocation: {
      const auto target = message.find("target");
      if (target == message.end() || !target->is_string()) return;
      // A missing or non-array arguments value reaches handlers as an empty array.
      const json args = message.value("arguments", json::array());
      const auto it = _handlers.find(lower(QString::fromStdString(target->get<std::string>())));
      if (it == _handlers.end()) return;  // no handler: ignored, as the official clients do
      const auto handlers = it->second;  // a handler may subscribe more
      auto alive = _alive;
      const quint64 generation = _generation;
      for (const auto& h : handlers) {
        h(args.is_array() ? args : json::array());
        if (!*alive || generation != _generation) return;
      }
      return;
    }
    case Completion: {
      const auto id = message.find("invocationId");
      // A completion with an unknown id, such as one whose invoke already timed out, is ignored.
      // An error text wins over the result, and a missing result reads as null.
      if (id == message.end() || !id->is_string()) return;
      const auto it = _pending.find(QString::fromStdString(id->get<std::string>()));
      if (it == _pending.end()) return;
      auto pending = it->second;
      _pending.erase(it);
      if (auto e = message.find("error"); e != message.end() && e->is_string())
        pending->error = QString::fromStdString(e->get<std::string>());
      else
        pending->result = message.value("result", json());
      pending->done.fire();
      return;
    }
    case Ping:
      return;
    case Close: {
      const auto e = message.find("error");
      const QString error = (e != message.end() && e->is_string()) ? QString::fromStdString(e->get<std::string>())
                                                                   : QStringLiteral("Server returned an error on close.");
      // Reconnecting is allowed only when allowReconnect is exactly true. The reason is passed on
      // only when the server sent an error text; otherwise it is empty.
      const bool allow = message.value("allowReconnect", json(false)) == true;
      connectionLost(e != message.end() && e->is_string() ? error : QString(), allow);
      return;
    }
    default:
      return;  // stream messages are not used by this client
  }
}

void HubConnection::failPending(const QString& error) {
  // The map is emptied before any waiter is fired, so no fired waiter finds the old entries.
  auto pending = std::move(_pending);
  _pending.clear();
  for (auto& [id, p] : pending) {
    p->error = error;
    p->done.fire();
  }
}

void HubConnection::connectionLost(const QString& error, bool allowReconnect) {
  if (_stopping || _state == State::Disconnected) return;
  ++_generation;
  teardownSocket();
  failPending(QStringLiteral("Invocation canceled due to the underlying connection being closed."));
  // Reconnects only from Connected, only when allowed, and only when a retry policy or a delay
  // list exists.
  if (_state == State::Connected && allowReconnect && (_options.nextRetryDelay || !_options.reconnectDelays.empty())) {
    reconnectLoop(error);  // runs on its own; owns no frame of ours beyond `this` guarded by _alive
    return;
  }
  if (_state == State::Connecting) {
    _lostDuringStart = error;  // start() reports it
    return;
  }
  setState(State::Disconnected);
  if (_closed) _closed(error);
}

// Attempt n waits nextRetryDelay(n) when a policy is set, else reconnectDelays[n]; no value means
// giving up, with Disconnected and _closed carrying the last error. For example, delays {0, 2 s,
// 10 s} give an immediate try, then one after 2 s, then one after 10 s, then the close. A check
// after each await ends the loop quietly on stop, destruction or a state change.
QCoro::Task<void> HubConnection::reconnectLoop(QString error) {
  auto alive = _alive;
  setState(State::Reconnecting);
  if (_reconnecting) _reconnecting(error);
  const auto policy = _options.nextRetryDelay;
  const auto delays = _options.reconnectDelays;
  for (int attempt = 0;; ++attempt) {
    std::optional<std::chrono::milliseconds> next;
    if (policy)
      next = policy(attempt);
    else if (attempt < int(delays.size()))
      next = delays[std::size_t(attempt)];
    if (!next) break;
    const auto delay = *next;
    if (!*alive || _stopping || _state != State::Reconnecting) co_return;
    if (delay.count() > 0) {
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(delay);
      co_await timer;
    }
    if (!*alive || _stopping || _state != State::Reconnecting) co_return;
    try {
      co_await connectOnce();
    } catch (const std::exception& e) {
      if (!*alive) co_return;
      // A failed attempt's message becomes the reason reported if the loop gives up.
      error = QString::fromUtf8(e.what());
      continue;
    }
    if (!*alive || _stopping || _state != State::Reconnecting) co_return;
    setState(State::Connected);
    if (_reconnected) _reconnected();
    co_return;
  }
  if (!*alive || _stopping || _state != State::Reconnecting) co_return;
  setState(State::Disconnected);
  if (_closed) _closed(error);
}

QCoro::Task<json> HubConnection::invoke(QString method, json arguments) {
  co_return co_await invoke(method, std::move(arguments), std::chrono::milliseconds(-1));
}

QCoro::Task<json> HubConnection::invoke(QString method, json arguments, std::chrono::milliseconds timeout) {
  if (_state != State::Connected) throw HubError("Cannot send data if the connection is not in the 'Connected' State.");
  // Ids are consecutive decimal numbers; the entry is registered before sending, so the completion
  // finds it.
  const QString id = QString::number(_nextInvocationId++);
  auto pending = std::make_shared<Pending>();
  _pending[id] = pending;
  sendRecord(invocation(&id, method, arguments));
  auto alive = _alive;
  const bool done = co_await pending->done.wait(timeout);
  if (!done) {
    // After a timeout the entry is removed, so a late completion is ignored; once the object is
    // gone, the map is not touched.
    if (*alive) _pending.erase(id);
    throw HubError(("Invocation of '" + method + "' timed out.").toStdString());
  }
  if (pending->error) throw HubError(pending->error->toStdString());
  co_return pending->result;
}

void HubConnection::send(const QString& method, json arguments) {
  if (_state != State::Connected) throw HubError("Cannot send data if the connection is not in the 'Connected' State.");
  // There is no invocationId, so nothing waits and no result comes back.
  sendRecord(invocation(nullptr, method, arguments));
}

}  // namespace signalr
