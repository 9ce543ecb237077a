#pragma once
// A loopback TCP relay that holds every byte for a fixed time in each
// direction: a client behind it sees the server as if across a real network,
// so replies and events reach it in the order and with the gaps they would.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class QTcpSocket;

class GecikmeliVekil : public QObject {
  Q_OBJECT
 public:
  // Relays to 127.0.0.1:`hedefPort`, `gecikmeMs` one way.
  GecikmeliVekil(quint16 hedefPort, int gecikmeMs, QObject* ust = nullptr);
  ~GecikmeliVekil() override;
  QString adres() const;  // http://127.0.0.1:<port>

 private:
  // One direction of one connection: chunks wait until their time has come.
  struct Yon {
    QTcpSocket* hedef = nullptr;
    std::deque<std::pair<qint64, QByteArray>> kuyruk;
    bool kapanacak = false;
    qint64 kapanmaAni = 0;
  };
  struct Cift {
    QTcpSocket* istemci = nullptr;
    QTcpSocket* sunucu = nullptr;
    Yon gidis;  // client → server
    Yon donus;  // server → client
    bool bitti = false;
  };
  void _yeniBaglanti();
  void _oku(Cift& c, QTcpSocket* kaynak, Yon& yon);
  void _bosalt();
  void _kapat(Cift& c);

  QTcpServer _sunucu;
  quint16 _hedefPort;
  int _gecikmeMs;
  QElapsedTimer _saat;
  QTimer _zamanlayici;
  std::vector<std::unique_ptr<Cift>> _ciftler;
};
