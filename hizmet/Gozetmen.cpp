#include "Gozetmen.h"

#include <QDir>
#include <QMetaObject>
#include <QProcessEnvironment>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

Gozetmen::Gozetmen(GozetmenAyarlari ayarlar, const Gunluk& gunluk, EkranKaynagi ekran, Saat saat,
                   Zamanlayici zamanlayici, QObject* ust)
    : QObject(ust),
      _ayarlar(std::move(ayarlar)),
      _gunluk(gunluk),
      _ekran(std::move(ekran)),
      _saat(std::move(saat)),
      _zamanlayici(std::move(zamanlayici)),
      _geri(_ayarlar.ilkBekleme, _ayarlar.enUzunBekleme, _ayarlar.kararliSure) {
  if (!_saat)
    _saat = [] {
      return std::chrono::duration_cast<ms>(std::chrono::steady_clock::now().time_since_epoch());
    };
  if (!_zamanlayici)
    _zamanlayici = [this](ms sure, std::function<void()> is) { QTimer::singleShot(sure, this, std::move(is)); };
}

Gozetmen::~Gozetmen() {
  // Never leave the application behind, whatever path led here.
  if (_surec && _surec->state() != QProcess::NotRunning) {
    _grubaGonder(SIGKILL);
    _surec->kill();
    _surec->waitForFinished(2000);
  }
}

void Gozetmen::baslat() { _dene(); }

void Gozetmen::_dene() {
  if (_durduruluyor || _surec) return;
  const auto ekran = _ekran();
  if (!ekran) {
    if (!_ekranYokBildirildi) _gunluk.yaz(QStringLiteral("no graphical X display yet; looking again"));
    _ekranYokBildirildi = true;
    _zamanlayici(_ayarlar.ilkBekleme, [this] { _dene(); });
    return;
  }
  _ekranYokBildirildi = false;

  auto* p = new QProcess(this);
  p->setProgram(_ayarlar.uygulama);
  p->setArguments(_ayarlar.uygulamaArgumanlari());
  auto ortam = QProcessEnvironment::systemEnvironment();
  ortam.insert(QStringLiteral("ZELVANO_KANAL"), _ayarlar.kanalKlasoru());
  ortam.insert(QStringLiteral("DISPLAY"), ekran->ad);
  if (ekran->yetkiDosyasi) ortam.insert(QStringLiteral("XAUTHORITY"), *ekran->yetkiDosyasi);
  // A service has no home; the system-mode process keeps its per-user files in its data folder.
  if (ortam.value(QStringLiteral("HOME")).isEmpty())
    ortam.insert(QStringLiteral("HOME"), _ayarlar.sistemVeriKlasoru());
  p->setProcessEnvironment(ortam);
  p->setWorkingDirectory(_ayarlar.sistemVeriKlasoru());
  p->setStandardInputFile(QProcess::nullDevice());
  // Its output goes where ours goes (the journal under systemd).
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  const pid_t ebeveyn = ::getpid();
  // Runs in the child between fork and exec: async-signal-safe calls only.
  p->setChildProcessModifier([ebeveyn] {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    sigset_t bos;
    sigemptyset(&bos);
    ::sigprocmask(SIG_SETMASK, &bos, nullptr);
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The supervisor died before the line above: nobody would stop this child.
    if (::getppid() != ebeveyn) ::_exit(127);
  });
  connect(p, &QProcess::started, this, [this, p] { _basladi(p); });
  connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) _baslayamadi(p);
  });
  connect(p, &QProcess::finished, this,
          [this, p](int kod, QProcess::ExitStatus durum) { _bitti(p, kod, durum); });
  _surec = p;
  _grup = 0;
  _baslamaAni = _saat();
  _gunluk.yaz(QStringLiteral("starting %1 on display %2%3")
                  .arg(_ayarlar.uygulama, ekran->ad,
                       ekran->yetkiDosyasi ? QStringLiteral(" (authority %1)").arg(*ekran->yetkiDosyasi)
                                           : QString()));
  p->start();
  // Known as soon as the fork is done; the group is the child's own (setsid above).
  if (p->processId() > 0) _grup = static_cast<pid_t>(p->processId());
}

void Gozetmen::_basladi(QProcess* p) {
  if (p != _surec) return;
  _grup = static_cast<pid_t>(p->processId());
  _gunluk.yaz(QStringLiteral("application running, pid %1").arg(_grup));
  emit basladi(_grup);
}

void Gozetmen::_baslayamadi(QProcess* p) {
  if (p != _surec) return;
  _gunluk.yaz(QStringLiteral("could not start %1: %2").arg(_ayarlar.uygulama, p->errorString()));
  _grup = 0;
  _surec = nullptr;
  p->deleteLater();
  if (_durduruluyor) {
    emit bitti();
    return;
  }
  _yenidenDene(ms{0});
}

void Gozetmen::_bitti(QProcess* p, int kod, QProcess::ExitStatus durum) {
  if (p != _surec) return;
  const ms calisma = _saat() - _baslamaAni;
  // Whatever it started goes with it (a crashed app leaves its helpers behind).
  _grubaGonder(SIGKILL);
  _grup = 0;
  _surec = nullptr;
  p->deleteLater();
  const QString nasil = durum == QProcess::CrashExit ? QStringLiteral("was killed by a signal")
                                                     : QStringLiteral("exited with code %1").arg(kod);
  _gunluk.yaz(QStringLiteral("application %1 after %2 ms").arg(nasil).arg(calisma.count()));
  if (_durduruluyor) {
    emit bitti();
    return;
  }
  _yenidenDene(calisma);
}

void Gozetmen::_yenidenDene(ms calisma) {
  const ms bekleme = _geri.sonraki(calisma);
  _gunluk.yaz(QStringLiteral("starting again in %1 ms").arg(bekleme.count()));
  _zamanlayici(bekleme, [this] { _dene(); });
}

void Gozetmen::_grubaGonder(int sinyal) {
  if (_grup <= 0) return;
  // Right after the fork the child may not have made its group yet: then the
  // child itself is all there is to reach (only while it runs: a reaped
  // child's number may already belong to somebody else).
  if (::kill(-_grup, sinyal) != 0 && errno == ESRCH && _surec && _surec->state() != QProcess::NotRunning)
    ::kill(_grup, sinyal);
}

void Gozetmen::durdur() {
  if (_durduruluyor) return;
  _durduruluyor = true;
  if (!_surec) {
    _gunluk.yaz(QStringLiteral("stopping; no application running"));
    QMetaObject::invokeMethod(this, &Gozetmen::bitti, Qt::QueuedConnection);
    return;
  }
  QPointer<QProcess> p = _surec;
  _gunluk.yaz(QStringLiteral("stopping the application (pid %1)").arg(p->processId()));
  _grubaGonder(SIGTERM);
  _zamanlayici(_ayarlar.kapanmaSuresi, [this, p] {
    if (!p || p != _surec) return;
    _gunluk.yaz(QStringLiteral("the application did not end within %1 ms; killing it")
                    .arg(_ayarlar.kapanmaSuresi.count()));
    _grubaGonder(SIGKILL);
    p->kill();
  });
}
