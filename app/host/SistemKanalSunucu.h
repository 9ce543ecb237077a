#pragma once
// The system-mode side of the session channel: publishes the host's state in
// "durum.json", carries out the commands the interface process writes, makes
// the hub calls it asks for and takes over the strip rectangle it reports.
#include "ZelvanoApi.h"
#include "cekirdek/OturumKanali.h"

#include <QCoroTask>
#include <QObject>
#include <QByteArray>
#include <optional>

class HostServisi;
class QTimer;

class ZELVANO_API SistemKanalSunucu : public QObject {
  Q_OBJECT
 public:
  SistemKanalSunucu(HostServisi& host, OturumKanali kanal, QObject* ust = nullptr);
  ~SistemKanalSunucu() override;

  // Clears leftovers, puts the host into channel mode, starts the timers and
  // writes the status once.
  QCoro::Task<void> baslat();

  // The status as built from the host now.
  OturumDurumu durumKur() const;
  // Writes the status unless it is the same as the last one written (`zorla`: always).
  QCoro::Task<void> durumYaz(bool zorla);
  // One pass over the waiting commands and calls (the timer runs one every 250 ms).
  QCoro::Task<void> komutlariIsle();
  // Reads the strip rectangle and hands it to the host.
  void seritOku();

  OturumKanali& kanal() { return _kanal; }

 private:
  QCoro::Task<void> _uygula(KanalKomutu komut);

  HostServisi& _host;
  OturumKanali _kanal;
  std::optional<QByteArray> _sonYazilan;
  bool _isleniyor = false;
  QTimer* _zorunluZamanlayici = nullptr;
  QTimer* _seritZamanlayici = nullptr;
  QTimer* _komutZamanlayici = nullptr;
};
