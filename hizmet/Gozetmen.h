#pragma once
// Keeps one system-mode application running on the active graphical display.
//
// The application runs as "ZelvanoApp --sistem --hizmet --veri=DIR/sistem",
// with ZELVANO_KANAL naming the channel folder and DISPLAY (and XAUTHORITY when
// its server has one) the display found when it starts. It gets a session and
// process group of its own, so stopping it reaches whatever it started, and it
// is told to end when the supervisor dies. When it ends it is started again
// after a growing wait (GeriCekilme); a display that is not there yet is looked
// for again after the first wait. `durdur` sends SIGTERM to its group, SIGKILL
// after the grace period, and reports `bitti` once it is gone.
//
// Time and timers are injected, so the restart policy is tested without waiting.
#include "EkranBulucu.h"
#include "GeriCekilme.h"
#include "GozetmenAyarlari.h"
#include "Gunluk.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <chrono>
#include <functional>
#include <optional>

class Gozetmen : public QObject {
  Q_OBJECT
 public:
  using ms = std::chrono::milliseconds;
  // Monotonic time.
  using Saat = std::function<ms()>;
  // Runs `is` once after `sure`, on this object's thread, never after it is gone.
  using Zamanlayici = std::function<void(ms sure, std::function<void()> is)>;
  using EkranKaynagi = std::function<std::optional<XEkrani>()>;

  Gozetmen(GozetmenAyarlari ayarlar, const Gunluk& gunluk, EkranKaynagi ekran, Saat saat = {},
           Zamanlayici zamanlayici = {}, QObject* ust = nullptr);
  ~Gozetmen() override;

  void baslat();
  void durdur();

  // The running application's process id; 0 when none runs.
  qint64 cocukPid() const { return _surec ? _surec->processId() : 0; }

 signals:
  void basladi(qint64 pid);
  void bitti();

 private:
  GozetmenAyarlari _ayarlar;
  const Gunluk& _gunluk;
  EkranKaynagi _ekran;
  Saat _saat;
  Zamanlayici _zamanlayici;
  GeriCekilme _geri;
  QPointer<QProcess> _surec;
  pid_t _grup = 0;
  ms _baslamaAni{0};
  bool _durduruluyor = false;
  bool _ekranYokBildirildi = false;

  void _dene();
  void _yenidenDene(ms calisma);
  void _basladi(QProcess* p);
  void _baslayamadi(QProcess* p);
  void _bitti(QProcess* p, int kod, QProcess::ExitStatus durum);
  void _grubaGonder(int sinyal);
};
