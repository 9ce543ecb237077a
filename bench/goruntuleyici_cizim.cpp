// goruntuleyici-cizim: what showing the remote picture costs the viewer
// process, apart from receiving and decoding it (oturum-gecikme measures that).
//
// A private Xvfb (1920x1080x24, no TCP) shows `GoruntuleyiciEkrani` in a real
// X window; 1920x1080 frames arrive at 30 fps the way the decoder hands them
// over (a QImage over a buffer it owns, no copy) with `kareGeldi`. Measured
// per window size, over the measuring window after a warm-up: CPU of this
// process (utime+stime, 100 % = one core), CPU of the X server, frames
// delivered and picture paints done.
//
// Build:  ninja -C <build> goruntuleyici-cizim
// Run:    <build>/bench/goruntuleyici-cizim [--sure SANIYE]   (default 8 s per size)
// Needs:  Xvfb. About 40 seconds.
// Output: readable figures, then exactly one line of JSON as the last line.
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/ZelvanoTema.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/CihazKimligi.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "XvfbEkrani.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

namespace {

double surecCpuSn() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
}

double baskaSurecCpuSn(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray s = f.readAll();
  const QList<QByteArray> p = s.mid(s.lastIndexOf(')') + 2).split(' ');
  if (p.size() < 13) return 0;
  return (p[11].toDouble() + p[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Frames that change everywhere (a moving gradient with bars), made once:
// the decoder's buffers in a real session.
std::vector<QImage> kareler(int sayi) {
  std::vector<QImage> l;
  for (int i = 0; i < sayi; ++i) {
    QImage k(1920, 1080, QImage::Format_RGB32);
    QPainter p(&k);
    QLinearGradient g(i * 40, 0, 1920 + i * 40, 1080);
    g.setColorAt(0, QColor::fromHsv((i * 23) % 360, 160, 200));
    g.setColorAt(1, QColor::fromHsv((i * 23 + 120) % 360, 160, 120));
    p.fillRect(k.rect(), g);
    for (int x = (i * 37) % 120; x < 1920; x += 120) p.fillRect(x, 0, 30, 1080, QColor(255, 255, 255, 40));
    l.push_back(k);
  }
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  int sureSn = 8;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sure" && i + 1 < argc) {
      sureSn = std::max(1, std::atoi(argv[++i]));
    } else {
      std::cerr << "kullanım: goruntuleyici-cizim [--sure SANIYE]\n";
      return 2;
    }
  }
  QTemporaryDir klasor;
  // The display must exist before the application connects to it.
  XvfbEkrani xvfb({.genislik = 1920, .yukseklik = 1080, .baglan = false});
  const QString xEkrani = xvfb.ad();
  if (!xvfb.hazir()) {
    std::cerr << "Xvfb başlamadı\n";
    return 2;
  }
  qputenv("DISPLAY", xEkrani.toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication uygulama(argc, argv);
  Dil::yukleHemen(QStringLiteral("tr"));
  ZelvanoTema::uygula(uygulama);

  const QStringList argumanlar = {QStringLiteral("--veri=") + klasor.filePath(QStringLiteral("v")),
                                  QStringLiteral("--sunucu=http://127.0.0.1:9")};
  std::unique_ptr<Ayarlar> ayarlar = QCoro::waitFor(Ayarlar::yukle(argumanlar));
  GoruntuleyiciYoneticisi yonetici(*ayarlar);
  GoruntuleyiciServisi servis(CihazKimligi(std::make_shared<const CihazKimligi::AnahtarCifti>(), QStringLiteral("111222333")),
                              QStringLiteral("http://127.0.0.1:9"), QStringLiteral("1.0"));
  servis.cihazNo = QStringLiteral("123456789");
  servis.durum = GoruntuleyiciDurum::bagli;
  servis.kanalAcik = true;
  const std::vector<QImage> kaynak = kareler(8);

  QWidget pencere;
  auto* ekran = new GoruntuleyiciEkrani(yonetici, servis, &pencere);
  ekran->girdiGonder = [](const Kontrol::Mesaj&) {};
  int boyamalar = 0;
  struct Sayac : QObject {
    int* n;
    explicit Sayac(int* n) : n(n) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  } sayac(&boyamalar);
  ekran->installEventFilter(&sayac);

  int gonderilen = 0;
  QTimer kaynakZamani;
  kaynakZamani.setTimerType(Qt::PreciseTimer);
  kaynakZamani.setInterval(33);
  QObject::connect(&kaynakZamani, &QTimer::timeout, [&] {
    // As the decoder hands a frame over: an image over its buffer, no copy.
    const QImage& k = kaynak[gonderilen % kaynak.size()];
    servis.sonKare = QImage(k.constBits(), k.width(), k.height(), k.bytesPerLine(), QImage::Format_RGB32);
    ++gonderilen;
    emit servis.kareGeldi();
  });

  struct Olcum {
    std::string ad;
    QSize boyut;
    bool tam;
    double cpu = 0, xCpu = 0, kareHizi = 0, boyamaHizi = 0;
  };
  std::vector<Olcum> olcumler = {{"1280x800 pencere (ölçekli)", {1280, 800}, false},
                                 {"1600x900 pencere (ölçekli)", {1600, 900}, false},
                                 {"1920x1080 tam ekran (1:1)", {1920, 1080}, true}};
  const auto bekle = [](int ms) {
    QEventLoop dongu;
    QTimer::singleShot(ms, &dongu, &QEventLoop::quit);
    dongu.exec();
  };
  servis.sonKare = kaynak[0];
  emit servis.degisti();
  kaynakZamani.start();
  for (Olcum& o : olcumler) {
    if (o.tam) {
      pencere.setGeometry(0, 0, 1920, 1080);
      pencere.showFullScreen();
    } else {
      pencere.showNormal();
      pencere.resize(o.boyut);
      pencere.show();
    }
    ekran->setGeometry(pencere.rect());
    bekle(1500);
    ekran->setGeometry(pencere.rect());
    const double cpu0 = surecCpuSn(), x0 = baskaSurecCpuSn(xvfb.sunucuPid());
    const int k0 = gonderilen, b0 = boyamalar;
    QElapsedTimer t;
    t.start();
    bekle(sureSn * 1000);
    const double sn = t.elapsed() / 1000.0;
    o.cpu = 100.0 * (surecCpuSn() - cpu0) / sn;
    o.xCpu = 100.0 * (baskaSurecCpuSn(xvfb.sunucuPid()) - x0) / sn;
    o.kareHizi = (gonderilen - k0) / sn;
    o.boyamaHizi = (boyamalar - b0) / sn;
    std::printf("%-28s ekran %dx%d: süreç CPU %%%.1f, X sunucusu CPU %%%.1f, %.1f kare/sn verildi, %.1f boyama/sn\n",
                o.ad.c_str(), ekran->width(), ekran->height(), o.cpu, o.xCpu, o.kareHizi, o.boyamaHizi);
    std::fflush(stdout);
  }
  kaynakZamani.stop();
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const Olcum& o : olcumler)
    j.push_back({{"durum", o.ad}, {"cpuYuzde", std::round(o.cpu * 10) / 10}, {"xCpuYuzde", std::round(o.xCpu * 10) / 10},
                 {"kareHizi", std::round(o.kareHizi * 10) / 10}, {"boyamaHizi", std::round(o.boyamaHizi * 10) / 10}});
  std::cout << j.dump() << std::endl;
  delete ekran;
  xvfb.durdur();
  return 0;
}
