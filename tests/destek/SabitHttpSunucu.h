#pragma once
// A loopback HTTP endpoint that answers every request with a configured
// status and body. Stands in for a server that is overloaded, refuses or
// answers with garbage: failure paths the reference server does not produce.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class SabitHttpSunucu : public QObject {
  Q_OBJECT
 public:
  struct Istek {
    QByteArray yontem, yol;
    QList<QPair<QByteArray, QByteArray>> basliklar;
    QByteArray govde;
    QByteArray baslik(const QByteArray& ad) const {
      for (const auto& [k, v] : basliklar)
        if (k.compare(ad, Qt::CaseInsensitive) == 0) return v;
      return {};
    }
  };

  SabitHttpSunucu();
  QString adres() const;  // http://127.0.0.1:<port>
  int durum = 200;
  QByteArray govde = "{}";
  bool cevapVerme = false;  // accept the connection but never answer
  QList<Istek> istekler;

 private:
  QTcpServer _sunucu;
  void oku(QTcpSocket* s);
};
