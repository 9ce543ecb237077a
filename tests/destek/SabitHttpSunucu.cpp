/*
 * A minimal HTTP server on a loopback port. Each accepted socket gathers bytes in a "tampon"
 * property until a whole request (headers plus Content-Length body) has arrived. The request is
 * then added to istekler. Unless cevapVerme is set, the server replies with the fixed durum and
 * govde and closes the connection.
 */
#include "SabitHttpSunucu.h"

#include <QHostAddress>

SabitHttpSunucu::SabitHttpSunucu() {
  // Port 0 lets the system choose a free port; adres reads back the one chosen.
  _sunucu.listen(QHostAddress::LocalHost, 0);
  connect(&_sunucu, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = _sunucu.nextPendingConnection()) {
      // Parented to the server so the sockets are freed with it.
      s->setParent(this);
      s->setProperty("tampon", QByteArray());
      connect(s, &QTcpSocket::readyRead, this, [this, s] { oku(s); });
    }
  });
}

QString SabitHttpSunucu::adres() const { return QStringLiteral("http://127.0.0.1:%1").arg(_sunucu.serverPort()); }

void SabitHttpSunucu::oku(QTcpSocket* s) {
  // Buffered per socket because one request can arrive over several readyRead signals.
  QByteArray tampon = s->property("tampon").toByteArray() + s->readAll();
  s->setProperty("tampon", tampon);
  const int son = tampon.indexOf("\r\n\r\n");
  if (son < 0) return;
  Istek istek;
  const QList<QByteArray> satirlar = tampon.left(son).split('\n');
  const QList<QByteArray> ilk = satirlar.value(0).trimmed().split(' ');
  istek.yontem = ilk.value(0);
  istek.yol = ilk.value(1);
  qsizetype uzunluk = 0;
  for (int i = 1; i < satirlar.size(); ++i) {
    const int iki = satirlar[i].indexOf(':');
    if (iki < 0) continue;
    const QByteArray ad = satirlar[i].left(iki).trimmed(), deger = satirlar[i].mid(iki + 1).trimmed();
    istek.basliklar.append({ad, deger});
    if (ad.compare("Content-Length", Qt::CaseInsensitive) == 0) uzunluk = deger.toLongLong();
  }
  // Waits for more data until the whole body is there. For example, with headers ending at son=100
  // and Content-Length 20, 124 bytes are needed.
  if (tampon.size() < son + 4 + uzunluk) return;
  istek.govde = tampon.mid(son + 4, uzunluk);
  s->setProperty("tampon", QByteArray());
  istekler.append(istek);
  // The request is still recorded, but the client gets no reply and the connection stays open.
  if (cevapVerme) return;
  QByteArray yanit = "HTTP/1.1 " + QByteArray::number(durum) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(govde.size()) + "\r\nConnection: close\r\n\r\n" + govde;
  s->write(yanit);
  s->disconnectFromHost();
}
