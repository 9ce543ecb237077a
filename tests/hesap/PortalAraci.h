#pragma once
// A loopback HTTP endpoint between the account service and the portal: it
// records every request, answers the paths the test configures with canned
// replies and forwards everything else to the real server (when one is set).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

class PortalAraci : public QObject {
  Q_OBJECT
 public:
  struct Istek {
    QByteArray yontem, yol;  // path with the query
    QList<QPair<QByteArray, QByteArray>> basliklar;
    QByteArray govde;
    QByteArray baslik(const QByteArray& ad) const;
  };
  struct Cevap {
    int durum = 200;
    QByteArray govde;
    int gecikmeMs = 0;
  };

  explicit PortalAraci(QString yukari = {});
  QString adres() const;  // http://127.0.0.1:<port>

  // Canned reply for "METHOD /path" (query ignored); takes precedence over forwarding.
  // With `gecikmeMs` the reply leaves that much later (an answer still on its way).
  void cevapla(const QByteArray& yontem, const QByteArray& yol, int durum, const QByteArray& govde, int gecikmeMs = 0);
  void cevabiKaldir(const QByteArray& yontem, const QByteArray& yol);
  QList<Istek> istekler;
  int sayi(const QByteArray& yol) const;  // requests whose path (without query) is `yol`

  // A JSON envelope.
  static QByteArray zarf(bool basari, const QByteArray& veriJson = "null", const QByteArray& mesaj = {});

 private:
  void _oku(QTcpSocket* s);
  void _yanitla(QTcpSocket* s, const Istek& istek);
  QTcpServer _sunucu;
  QString _yukari;
  QHash<QByteArray, Cevap> _cevaplar;
  QNetworkAccessManager _ag;
};
