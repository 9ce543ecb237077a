/*
 * Runs a small HTTP responder on loopback. Each accepted socket is tracked, and its bytes are kept
 * in a dynamic property until the end of the header arrives. The request target is then checked
 * once. A matching "/tamam" request carrying the expected durum value gets the return page and
 * schedules kabulEdildi with its "kod" parameter; anything else gets a 404. Each socket is
 * answered at most once and closed after the answer.
 */
#include "hesap/GirisDinleyici.h"

#include <QHostAddress>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Builds a complete HTTP/1.1 answer. Any status other than 200 is sent as 404, and Connection:
// close matches the disconnect that follows each answer.
QByteArray yanit(int durum, const QByteArray& govde) {
  const QByteArray satir = durum == 200 ? QByteArray("HTTP/1.1 200 OK") : QByteArray("HTTP/1.1 404 Not Found");
  return satir + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(govde.size()) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + govde;
}

}  // namespace

GirisDinleyici::GirisDinleyici(QString durum, QByteArray donusSayfasi, QObject* ust)
    : QObject(ust), _durum(std::move(durum)), _donusSayfasi(std::move(donusSayfasi)) {
  connect(&_sunucu, &QTcpServer::newConnection, this, [this] {
    // Drains every pending connection; the QPointer entries become null once a socket deletes
    // itself after disconnecting.
    while (QTcpSocket* s = _sunucu.nextPendingConnection()) {
      _baglantilar.append(s);
      connect(s, &QTcpSocket::readyRead, this, [this, s] { _oku(s); });
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

GirisDinleyici::~GirisDinleyici() { kapat(); }

bool GirisDinleyici::dinle() { return _sunucu.listen(QHostAddress::LocalHost, 0); }

// Detaches this object's handlers before aborting, so no late readyRead reaches _oku. The
// destructor calls this as well.
void GirisDinleyici::kapat() {
  _sunucu.close();
  for (const QPointer<QTcpSocket>& s : std::as_const(_baglantilar)) {
    if (!s) continue;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
  _baglantilar.clear();
}

void GirisDinleyici::_oku(QTcpSocket* s) {
  // After one answer, further input is read and thrown away so it does not pile up.
  if (s->property("yanitlandi").toBool()) {
    s->readAll();
    return;
  }
  // Partial data is carried between readyRead calls in the socket's "tampon" property.
  QByteArray tampon = s->property("tampon").toByteArray() + s->readAll();
  const qsizetype son = tampon.indexOf("\r\n\r\n");
  if (son < 0) {
    // A header that is still incomplete after enBuyukIstek (16384) bytes drops the connection.
    if (tampon.size() > enBuyukIstek) {
      s->abort();
      return;
    }
    s->setProperty("tampon", tampon);
    return;
  }
  // Marked before answering so that bytes arriving later are ignored.
  s->setProperty("yanitlandi", true);
  // "GET /tamam?durum=...&kod=... HTTP/1.1"
  const QByteArray ilkSatir = tampon.left(tampon.indexOf("\r\n"));
  const QList<QByteArray> parcalar = ilkSatir.split(' ');
  // The target is the second space-separated word of the request line. A malformed line passes an
  // empty target, which gets a 404.
  _yanitla(s, parcalar.size() >= 2 ? parcalar[1] : QByteArray());
}

void GirisDinleyici::_yanitla(QTcpSocket* s, const QByteArray& hedef) {
  bool kabul = false;
  std::optional<QString> kod;
  if (hedef.startsWith('/')) {
    // The target is parsed as a URL on a fixed host. Strict mode rejects malformed escapes, and
    // only the exact path "/tamam" is accepted.
    const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(hedef), QUrl::StrictMode);
    if (url.isValid() && url.path(QUrl::FullyEncoded) == QLatin1String("/tamam")) {
      const QUrlQuery sorgu(url);
      // The state must match exactly after decoding; "kod" is optional and stays nullopt when
      // absent.
      if (sorgu.hasQueryItem(QStringLiteral("durum")) &&
          sorgu.queryItemValue(QStringLiteral("durum"), QUrl::FullyDecoded) == _durum) {
        kabul = true;
        if (sorgu.hasQueryItem(QStringLiteral("kod")))
          kod = sorgu.queryItemValue(QStringLiteral("kod"), QUrl::FullyDecoded);
      }
    }
  }
  s->write(kabul ? yanit(200, _donusSayfasi) : yanit(404, "<!doctype html><meta charset=\"utf-8\">"));
  s->disconnectFromHost();
  if (!kabul) return;
  // Delivered from the event loop: the receiver may close this listener.
  QPointer<GirisDinleyici> ben(this);
  // The callback runs after this handler returns and checks through QPointer that the listener
  // still exists and has a receiver set.
  QTimer::singleShot(0, this, [ben, kod] {
    if (ben && ben->kabulEdildi) ben->kabulEdildi(kod);
  });
}
