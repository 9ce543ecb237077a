/*
 * Relays each loopback connection to the target port by pairing the accepted client socket with a
 * new socket to the target. Bytes read from either side are queued with a due time of now plus the
 * delay. A 1 ms precise timer writes due chunks once the target socket is connected. A disconnect
 * on one side first takes what that side already sent, then marks its direction to close once the
 * queue is empty and the delay has passed; both sockets of the pair close then.
 */
#include "GecikmeliVekil.h"

#include <QTcpSocket>

GecikmeliVekil::GecikmeliVekil(quint16 hedefPort, int gecikmeMs, QObject* ust)
    : QObject(ust), _hedefPort(hedefPort), _gecikmeMs(gecikmeMs) {
  _saat.start();
  _zamanlayici.setTimerType(Qt::PreciseTimer);
  _zamanlayici.setInterval(1);
  connect(&_zamanlayici, &QTimer::timeout, this, &GecikmeliVekil::_bosalt);
  _zamanlayici.start();
  connect(&_sunucu, &QTcpServer::newConnection, this, &GecikmeliVekil::_yeniBaglanti);
  // Port 0 lets the system pick a free port, which adres() reports.
  _sunucu.listen(QHostAddress::LocalHost, 0);
}

GecikmeliVekil::~GecikmeliVekil() {
  _zamanlayici.stop();
  for (auto& c : _ciftler) {
    for (QTcpSocket* s : {c->istemci, c->sunucu}) {
      if (!s) continue;
      s->disconnect(this);
      s->abort();
      s->deleteLater();
    }
  }
}

QString GecikmeliVekil::adres() const { return QStringLiteral("http://127.0.0.1:%1").arg(_sunucu.serverPort()); }

void GecikmeliVekil::_yeniBaglanti() {
  while (QTcpSocket* istemci = _sunucu.nextPendingConnection()) {
    auto c = std::make_unique<Cift>();
    Cift* p = c.get();
    p->istemci = istemci;
    p->sunucu = new QTcpSocket(this);
    p->gidis.hedef = p->sunucu;
    p->donus.hedef = istemci;
    // The raw p stays valid because _ciftler owns every pair and nothing here erases one.
    connect(istemci, &QTcpSocket::readyRead, this, [this, p] { _oku(*p, p->istemci, p->gidis); });
    connect(p->sunucu, &QTcpSocket::readyRead, this, [this, p] { _oku(*p, p->sunucu, p->donus); });
    // A side that closes closes the other one after the bytes already under way.
    connect(istemci, &QTcpSocket::disconnected, this, [this, p] {
      _oku(*p, p->istemci, p->gidis);
      p->gidis.kapanacak = true;
      p->gidis.kapanmaAni = _saat.elapsed() + _gecikmeMs;
    });
    connect(p->sunucu, &QTcpSocket::disconnected, this, [this, p] {
      _oku(*p, p->sunucu, p->donus);
      p->donus.kapanacak = true;
      p->donus.kapanmaAni = _saat.elapsed() + _gecikmeMs;
    });
    p->sunucu->connectToHost(QHostAddress::LocalHost, _hedefPort);
    _ciftler.push_back(std::move(c));
  }
}

void GecikmeliVekil::_oku(Cift&, QTcpSocket* kaynak, Yon& yon) {
  const QByteArray veri = kaynak->readAll();
  if (!veri.isEmpty()) yon.kuyruk.emplace_back(_saat.elapsed() + _gecikmeMs, veri);
}

void GecikmeliVekil::_bosalt() {
  const qint64 simdi = _saat.elapsed();
  for (auto& c : _ciftler) {
    if (c->bitti) continue;
    for (Yon* y : {&c->gidis, &c->donus}) {
      // The server side may still be connecting: its bytes wait for it.
      if (y->hedef->state() != QAbstractSocket::ConnectedState) continue;
      // Due times only grow along a queue, so stopping at the first chunk not yet due keeps the
      // order: with a 15 ms delay, a chunk read at 100 ms goes out at 115 ms.
      while (!y->kuyruk.empty() && y->kuyruk.front().first <= simdi) {
        y->hedef->write(y->kuyruk.front().second);
        y->kuyruk.pop_front();
      }
      if (y->kapanacak && y->kuyruk.empty() && y->kapanmaAni <= simdi) {
        _kapat(*c);
        // Both sockets are now null, so the other direction of this pair must not be touched.
        break;
      }
    }
  }
}

void GecikmeliVekil::_kapat(Cift& c) {
  c.bitti = true;
  for (QTcpSocket* s : {c.istemci, c.sunucu}) {
    // Detaching first keeps the disconnected handlers from queuing more data for sockets about to
    // be deleted.
    s->disconnect(this);
    s->flush();
    s->disconnectFromHost();
    s->deleteLater();
  }
  c.istemci = c.sunucu = nullptr;
}
