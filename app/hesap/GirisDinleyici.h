#pragma once
// The loopback HTTP listener that receives the browser's return after a
// browser sign-in. Accepts only "/tamam" with this run's state value.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>

class GirisDinleyici : public QObject {
  Q_OBJECT
 public:
  GirisDinleyici(QString durum, QByteArray donusSayfasi, QObject* ust = nullptr);
  ~GirisDinleyici() override;

  // Binds 127.0.0.1 at a port the system chooses.
  bool dinle();
  quint16 port() const { return _sunucu.serverPort(); }
  bool dinliyor() const { return _sunucu.isListening(); }
  // Stops listening and drops every open connection.
  void kapat();

  // Called (from the event loop, after the answer went out) for each accepted
  // request with its "kod" parameter.
  std::function<void(std::optional<QString>)> kabulEdildi;

  static constexpr int enBuyukIstek = 16384;

 private:
  void _oku(QTcpSocket* s);
  void _yanitla(QTcpSocket* s, const QByteArray& hedef);
  QString _durum;
  QByteArray _donusSayfasi;
  QTcpServer _sunucu;
  QList<QPointer<QTcpSocket>> _baglantilar;
};
