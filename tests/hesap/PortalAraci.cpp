/*
 * Runs a recording HTTP endpoint on loopback for tests. Each accepted socket gathers bytes in a
 * dynamic property until the headers and the Content-Length body are complete. The request is then
 * appended to istekler and answered exactly once. The answer is a canned reply keyed by method
 * plus path without query (optionally delayed), otherwise the upstream reply with its status and
 * body copied back, otherwise a 404 envelope. Every reply carries Connection: close and
 * disconnects, so each socket carries one request.
 */
#include "PortalAraci.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Drops the query, e.g. "/api/x?a=1" becomes "/api/x". Both the canned-reply lookup and sayi
// compare paths in this form.
QByteArray yolKismi(const QByteArray& yol) {
  const qsizetype s = yol.indexOf('?');
  return s < 0 ? yol : yol.left(s);
}

// Only the listed codes get their standard reason phrase; any other code gets a generic word, with
// the numeric status unchanged.
QByteArray durumMetni(int d) {
  switch (d) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Sends a complete response with an exact Content-Length, then disconnects. The disconnected
// signal wired in the constructor then schedules the socket's deletion.
void yaz(QTcpSocket* s, int durum, const QByteArray& govde) {
  s->write("HTTP/1.1 " + QByteArray::number(durum) + ' ' + durumMetni(durum) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(govde.size()) +
           "\r\nConnection: close\r\n\r\n" + govde);
  s->disconnectFromHost();
}

}  // namespace

QByteArray PortalAraci::Istek::baslik(const QByteArray& ad) const {
  for (const auto& [k, v] : basliklar)
    if (k.compare(ad, Qt::CaseInsensitive) == 0) return v;
  return {};
}

PortalAraci::PortalAraci(QString yukari) : _yukari(std::move(yukari)) {
  // Port 0 lets the system pick a free port, which adres() reads back through serverPort().
  _sunucu.listen(QHostAddress::LocalHost, 0);
  connect(&_sunucu, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = _sunucu.nextPendingConnection()) {
      connect(s, &QTcpSocket::readyRead, this, [this, s] { _oku(s); });
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

QString PortalAraci::adres() const { return QStringLiteral("http://127.0.0.1:%1").arg(_sunucu.serverPort()); }

void PortalAraci::cevapla(const QByteArray& yontem, const QByteArray& yol, int durum, const QByteArray& govde,
                          int gecikmeMs) {
  // The key is "METHOD path". Registering the same key again replaces the earlier reply.
  _cevaplar.insert(yontem + ' ' + yol, Cevap{durum, govde, gecikmeMs});
}

void PortalAraci::cevabiKaldir(const QByteArray& yontem, const QByteArray& yol) { _cevaplar.remove(yontem + ' ' + yol); }

int PortalAraci::sayi(const QByteArray& yol) const {
  int n = 0;
  for (const Istek& i : istekler)
    if (yolKismi(i.yol) == yol) ++n;
  return n;
}

// mesaj is placed between quotes without escaping, so it must not contain quotes or backslashes. A
// null mesaj gives JSON null, an empty non-null one gives "". For example, zarf(true, "[]") yields
// {"success":true,"data":[],"message":null}.
QByteArray PortalAraci::zarf(bool basari, const QByteArray& veriJson, const QByteArray& mesaj) {
  return "{\"success\":" + QByteArray(basari ? "true" : "false") + ",\"data\":" + veriJson + ",\"message\":" +
         (mesaj.isNull() ? QByteArray("null") : "\"" + mesaj + "\"") + "}";
}

void PortalAraci::_oku(QTcpSocket* s) {
  // Once a request has been taken from this socket, any further bytes are ignored.
  if (s->property("bitti").toBool()) return;
  // readyRead can deliver a request in pieces, so earlier bytes are carried in the socket's
  // "tampon" property.
  QByteArray tampon = s->property("tampon").toByteArray() + s->readAll();
  const qsizetype son = tampon.indexOf("\r\n\r\n");
  if (son < 0) {
    s->setProperty("tampon", tampon);
    return;
  }
  Istek istek;
  // Splitting on '\n' and trimming each line handles both "\r\n" and bare '\n' endings.
  const QList<QByteArray> satirlar = tampon.left(son).split('\n');
  const QList<QByteArray> ilk = satirlar.value(0).trimmed().split(' ');
  istek.yontem = ilk.value(0);
  istek.yol = ilk.value(1);
  qsizetype uzunluk = 0;
  for (qsizetype i = 1; i < satirlar.size(); ++i) {
    const QByteArray satir = satirlar[i].trimmed();
    const qsizetype iki = satir.indexOf(':');
    // Lines without a colon, or starting with one, are skipped as non-headers.
    if (iki <= 0) continue;
    const QByteArray ad = satir.left(iki).trimmed(), deger = satir.mid(iki + 1).trimmed();
    istek.basliklar.append({ad, deger});
    if (ad.compare("Content-Length", Qt::CaseInsensitive) == 0) uzunluk = deger.toLongLong();
  }
  // Waits for the whole body: with the header end at 100 and Content-Length 20, at least 124 bytes
  // are needed. Without Content-Length the headers alone suffice.
  if (tampon.size() < son + 4 + uzunluk) {
    s->setProperty("tampon", tampon);
    return;
  }
  istek.govde = tampon.mid(son + 4, uzunluk);
  s->setProperty("bitti", true);
  istekler.append(istek);
  _yanitla(s, istek);
}

void PortalAraci::_yanitla(QTcpSocket* s, const Istek& istek) {
  const auto c = _cevaplar.constFind(istek.yontem + ' ' + yolKismi(istek.yol));
  if (c != _cevaplar.constEnd()) {
    if (c->gecikmeMs <= 0) {
      yaz(s, c->durum, c->govde);
      return;
    }
    // The reply is copied into the lambda, so later changes to _cevaplar do not affect it. The
    // timer's context is the socket, so the timer is dropped if the socket goes first.
    QTimer::singleShot(c->gecikmeMs, s, [s, cevap = *c] { yaz(s, cevap.durum, cevap.govde); });
    return;
  }
  if (_yukari.isEmpty()) {
    yaz(s, 404, "{\"success\":false,\"data\":null,\"message\":\"yok\"}");
    return;
  }
  QNetworkRequest r(QUrl(_yukari + QString::fromLatin1(istek.yol)));
  for (const auto& [k, v] : istek.basliklar) {
    // These three headers describe the client's own connection; the network manager sets its own
    // values for the upstream request.
    if (k.compare("Host", Qt::CaseInsensitive) == 0 || k.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
        k.compare("Connection", Qt::CaseInsensitive) == 0)
      continue;
    r.setRawHeader(k, v);
  }
  // Redirects are not followed, so a redirect status passes back to the client unchanged.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* y = _ag.sendCustomRequest(r, istek.yontem, istek.govde);
  // The client may disconnect and its socket be deleted before upstream answers; QPointer turns
  // that into a null check.
  QPointer<QTcpSocket> soket(s);
  connect(y, &QNetworkReply::finished, this, [y, soket] {
    y->deleteLater();
    if (!soket) return;
    const QVariant d = y->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status means the upstream request failed at the network level. The client connection
    // is aborted rather than given a made-up status.
    if (!d.isValid()) {
      soket->abort();
      return;
    }
    yaz(soket, d.toInt(), y->readAll());
  });
}
