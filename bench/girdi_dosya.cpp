// girdi-dosya: how fast input and files cross a session on loopback.
//
// One process holds the reference server's client side, a host that captures
// and injects on a private two-monitor Xvfb display, a viewer, and an
// independent X client on the host's display (the same rig as the session
// tests). Measured:
//  - pointer latency: the viewer sends "fare" on the control channel; the time
//    until the X client receives the MotionNotify at the expected pixel
//    (monotonic clock, min / median / p95 over --ornek samples);
//  - key latency: "tus" press → KeyPress at the X client, likewise;
//  - file throughput: --mib MiB through the "dosya" channel, from "dosyaBasla"
//    to "dosyaAlindi" (written, hashed and verified by the host), in MB/s.
// Everything binds and connects on 127.0.0.1 only.
//
// Build:  cmake --build build --target girdi-dosya zelvano-sunucu
// Run:    build/tests/oturum/girdi-dosya [--ornek 200] [--mib 256]
// Output: readable figures, then one line of JSON. Exit 0 measured, 1 not.

#include "DosyaGonderici.h"
#include "OturumDuzenegi.h"
#include "XvfbEkrani.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <X11/X.h>

namespace {

struct Ozet {
  double min = 0, medyan = 0, p95 = 0;
};

Ozet ozetle(std::vector<double> v) {
  Ozet o;
  if (v.empty()) return o;
  std::sort(v.begin(), v.end());
  o.min = v.front();
  o.medyan = v[v.size() / 2];
  o.p95 = v[std::min(v.size() - 1, size_t(v.size() * 0.95))];
  return o;
}

int arguman(int argc, char** argv, const char* ad, int varsayilan) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], ad) == 0) return std::atoi(argv[i + 1]);
  return varsayilan;
}

}  // namespace

int main(int argc, char** argv) {
  const int ornek = arguman(argc, argv, "--ornek", 200);
  const int mib = arguman(argc, argv, "--mib", 256);
  XvfbEkrani xvfb({.genislik = OturumDuzenegi::genislik, .yukseklik = OturumDuzenegi::yukseklik,
                   .monitorler = OturumDuzenegi::monitorler(), .baglan = false});
  if (!xvfb.hazir()) {
    std::fprintf(stderr, "no private X display\n");
    return 1;
  }
  const QString ekran = xvfb.ad();
  qputenv("DISPLAY", ekran.toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication uygulama(argc, argv);
  OturumDuzenegi::xEkrani = ekran;
  int sonuc = 0;
  {
    OturumDuzenegi d;
    QString neden;
    if (!d.kur(&neden)) {
      std::fprintf(stderr, "session did not come up: %s\n", qPrintable(neden));
      return 1;
    }
    d.host->oturum()->dosyaIzniDegistir(true);

    // Pointer: alternate between two points per sample so every move is a real move.
    std::vector<double> fare, tus;
    for (int i = 0; i < ornek; ++i) {
      const double x = (i % 2) ? 0.25 : 0.75, y = 0.1 + 0.8 * (i % 7) / 6.0;
      const int px = int(std::lround(x * 1279)), py = int(std::lround(y * 719));
      d.gozlemci->topla();
      nlohmann::ordered_json m;
      m["t"] = "fare";
      m["x"] = x;
      m["y"] = y;
      QElapsedTimer t;
      t.start();
      d.gonder(m);
      std::vector<XGozlemci::Olay> olaylar;
      const bool geldi = d.gozlemci->bekle(
          [&](const std::vector<XGozlemci::Olay>& l) {
            return std::any_of(l.begin(), l.end(),
                               [&](const auto& o) { return o.tur == MotionNotify && o.x == px && o.y == py; });
          },
          olaylar, 2000);
      if (geldi) fare.push_back(t.nsecsElapsed() / 1e6);
    }
    // Keys: press and release "KeyA", timing the press.
    for (int i = 0; i < ornek / 2; ++i) {
      d.gozlemci->topla();
      nlohmann::ordered_json bas;
      bas["t"] = "tus";
      bas["k"] = "KeyA";
      bas["d"] = "bas";
      QElapsedTimer t;
      t.start();
      d.gonder(bas);
      std::vector<XGozlemci::Olay> olaylar;
      const bool geldi = d.gozlemci->bekle(
          [](const auto& l) { return std::any_of(l.begin(), l.end(), [](const auto& o) { return o.tur == KeyPress; }); },
          olaylar, 2000);
      if (geldi) tus.push_back(t.nsecsElapsed() / 1e6);
      bas["d"] = "birak";
      d.gonder(bas);
      d.gozlemci->bekle(
          [](const auto& l) {
            return std::any_of(l.begin(), l.end(), [](const auto& o) { return o.tur == KeyRelease; });
          },
          olaylar, 2000);
    }

    // File: one transfer, timed end to end.
    DosyaGonderici g(d);
    DosyaGonderici::Secenekler s;
    s.sureMs = 600000;
    QElapsedTimer t;
    t.start();
    const auto yanit = g.gonder(QStringLiteral("olcum"), QStringLiteral("olcum.bin"), qint64(mib) << 20, s);
    const double saniye = t.nsecsElapsed() / 1e9;
    const bool dosyaTamam = yanit.is_object() && yanit.value("t", "") == "dosyaAlindi";
    const double mbps = dosyaTamam ? (double(mib) * 1048576.0 / 1e6) / saniye : 0;
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                  QStringLiteral("/Zelvano/olcum.bin"));

    const Ozet f = ozetle(fare), k = ozetle(tus);
    std::printf("pointer move → X event: %zu/%d samples, min %.2f ms, median %.2f ms, p95 %.2f ms\n", fare.size(),
                ornek, f.min, f.medyan, f.p95);
    std::printf("key press → X event:    %zu/%d samples, min %.2f ms, median %.2f ms, p95 %.2f ms\n", tus.size(),
                ornek / 2, k.min, k.medyan, k.p95);
    std::printf("file %d MiB: %s in %.2f s, %.1f MB/s\n", mib, dosyaTamam ? "stored and verified" : "FAILED",
                saniye, mbps);
    std::printf(
        "{\"fareMs\":{\"min\":%.2f,\"medyan\":%.2f,\"p95\":%.2f,\"ornek\":%zu},"
        "\"tusMs\":{\"min\":%.2f,\"medyan\":%.2f,\"p95\":%.2f,\"ornek\":%zu},"
        "\"dosya\":{\"mib\":%d,\"saniye\":%.2f,\"mbSaniye\":%.1f,\"tamam\":%s}}\n",
        f.min, f.medyan, f.p95, fare.size(), k.min, k.medyan, k.p95, tus.size(), mib, saniye, mbps,
        dosyaTamam ? "true" : "false");
    if (fare.empty() || tus.empty() || !dosyaTamam) sonuc = 1;
  }
  xvfb.durdur();
  return sonuc;
}
