// Whole sessions between real processes: the reference server, a host and a
// viewer, each app on its own X display.
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "UygulamaSureci.h"
#include "XGorunum.h"
#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

using Uygulama = UygulamaSureci;


// The viewer layer of the shell's window: below the window tab strip.
QRect goruntuAlani(const QRect& pencere) { return pencere.adjusted(0, 36, 0, 0); }

bool renkYakin(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 60 && std::abs(qGreen(a) - qGreen(b)) < 60 && std::abs(qBlue(a) - qBlue(b)) < 60;
}

TEST(UcaUc, OturumGoruntuGirdiVeBitis) {
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  XGorunum hostEkrani(1280, 720), izleyiciEkrani(1280, 800);
  ASSERT_TRUE(hostEkrani.hazir() && izleyiciEkrani.hazir());

  Uygulama host("host", hostEkrani.ad(), ortam.yol(),
                {"--sunucu=" + sunucu.adres(), "--otomatik-kabul", "--girdi-kuru", "--profil=host"});
  ASSERT_TRUE(host.bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000))
      << host.durum().dump();
  const QString no = host.alan("cihazNo"), parola = host.alan("parola");
  hostEkrani.desenGoster();

  Uygulama izleyici("izleyici", izleyiciEkrani.ad(), ortam.yol(),
                    {"--sunucu=" + sunucu.adres(), "--uzak-baglan=" + no, "--uzak-parola=" + parola.toLower(),
                     "--profil=izleyici"});
  ASSERT_TRUE(izleyici.bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "bagli"; }, 45000))
      << izleyici.durum().dump() << "\n" << host.durum().dump();
  ASSERT_TRUE(host.bekle([](const Json& d) { return d.value("bagli", false) == true; }, 10000)) << host.durum().dump();
  const QString oturum = host.alan("oturum");
  EXPECT_FALSE(oturum.isEmpty());

  // The host's four quadrants arrive in the viewer's window.
  std::optional<QRect> pencere;
  bool desenGeldi = false;
  QImage goruntu;
  ::bekle(
      [&] {
        pencere = izleyiciEkrani.pencere(QString::fromUtf8("Zelvano — "));
        if (!pencere) return false;
        goruntu = izleyiciEkrani.goruntu();
        // The viewer layer lies under the window's 36-pixel tab strip; the picture is
        // fitted inside it: sample the quadrant centres of the fitted area.
        const QRect r = goruntuAlani(*pencere);
        const double s = std::min(r.width() / 1280.0, r.height() / 720.0);
        const QRectF alan(r.x() + (r.width() - 1280 * s) / 2, r.y() + (r.height() - 720 * s) / 2, 1280 * s, 720 * s);
        const auto renk = [&](double fx, double fy) {
          return goruntu.pixel(int(alan.x() + fx * alan.width()), int(alan.y() + fy * alan.height()));
        };
        desenGeldi = renkYakin(renk(0.25, 0.25), qRgb(255, 0, 0)) && renkYakin(renk(0.75, 0.25), qRgb(0, 255, 0)) &&
                     renkYakin(renk(0.25, 0.75), qRgb(0, 0, 255)) && renkYakin(renk(0.75, 0.75), qRgb(255, 255, 0));
        return desenGeldi;
      },
      20000);
  goruntu.save(ekranKlasoru() + "/uctan-uca-izleyici.png");
  ASSERT_TRUE(pencere.has_value());
  EXPECT_TRUE(desenGeldi);

  // Pointer and button on the picture reach the host's recorded input.
  const QPoint orta = goruntuAlani(*pencere).center();
  izleyiciEkrani.fareTasi(orta.x(), orta.y());
  izleyiciEkrani.tikla(1);
  ASSERT_TRUE(host.bekle(
      [](const Json& d) {
        bool fare = false, bas = false, birak = false;
        for (const auto& g : d.value("girdiler", Json::array())) {
          const std::string t = g.value("t", "");
          if (t == "fare" && std::abs(g.value("x", 0.0) - 0.5) < 0.05 && std::abs(g.value("y", 0.0) - 0.5) < 0.05) fare = true;
          if (t == "dugme" && g.value("d", "") == "bas" && g.value("b", -1) == 0) bas = true;
          if (t == "dugme" && g.value("d", "") == "birak") birak = true;
        }
        return fare && bas && birak;
      },
      10000))
      << host.durum().dump();

  // The viewer closes its window: both sides end, the host shows a new password.
  ASSERT_TRUE(izleyiciEkrani.kapat(QString::fromUtf8("Zelvano — ")));
  ASSERT_TRUE(host.bekle([](const Json& d) { return d.value("oturum", Json(1)).is_null(); }, 10000)) << host.durum().dump();
  EXPECT_NE(host.alan("parola"), parola);
  EXPECT_TRUE(izleyici.bekle([](const Json& d) { return d.value("goruntuleyici", Json(1)).is_null(); }, 10000));
  const auto sonlar = JsonDosya::oku(ortam.yol("izleyici/son-baglanilanlar.json"));
  ASSERT_TRUE(sonlar.has_value());
  ASSERT_TRUE(sonlar->is_array() && !sonlar->empty());
  EXPECT_EQ(QString::fromStdString((*sonlar)[0].value("no", "")), no);
  EXPECT_EQ((*sonlar)[0].value("platform", 0), 5);
}

// Starts a host and a viewer and waits until the viewer shows the host's screen.
struct Oturum {
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  XGorunum hostEkrani{1280, 720}, izleyiciEkrani{1280, 800};
  std::unique_ptr<Uygulama> host, izleyici;
  QString no, parola, oturum;
  bool girdiKuru = true;

  explicit Oturum(const QByteArray& sunucuAyari) : sunucu(sunucuAyari) {}
  bool kur() {
    if (!hostEkrani.hazir() || !izleyiciEkrani.hazir()) return false;
    QStringList hostArg{"--sunucu=" + sunucu.adres(), "--otomatik-kabul"};
    if (girdiKuru) hostArg << "--girdi-kuru";
    host = std::make_unique<Uygulama>("host", hostEkrani.ad(), ortam.yol(), hostArg);
    if (!host->bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000)) return false;
    no = host->alan("cihazNo");
    parola = host->alan("parola");
    izleyici = std::make_unique<Uygulama>("izleyici", izleyiciEkrani.ad(), ortam.yol(),
                                          QStringList{"--sunucu=" + sunucu.adres(), "--uzak-baglan=" + no,
                                                      "--uzak-parola=" + parola});
    if (!izleyici->bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "bagli"; }, 45000)) return false;
    oturum = host->alan("oturum");
    return !oturum.isEmpty();
  }
};

TEST(UcaUc, SinyalKopuklugunuOturumaDonKoprular) {
  // A short client time-out lets the server drop a frozen viewer's hub connection quickly.
  Oturum o(R"({"pingAraligiMs":1000,"istemciZamanAsimiMs":4000,"donusSuresiMs":30000})");
  ASSERT_TRUE(o.kur()) << (o.izleyici ? o.izleyici->durum().dump() : std::string());
  ::kill(o.izleyici->pid(), SIGSTOP);
  QTest::qWait(6000);
  ::kill(o.izleyici->pid(), SIGCONT);
  // The viewer's hub comes back, re-attaches with "OturumaDon", and the session goes on.
  QTest::qWait(6000);
  EXPECT_EQ(o.izleyici->durum().value("goruntuleyici", Json()), "bagli") << o.izleyici->durum().dump();
  EXPECT_EQ(o.host->alan("oturum"), o.oturum);
  EXPECT_EQ(o.host->durum().value("bagli", false), true);
  EXPECT_EQ(o.host->durum().value("durum", ""), "cevrimici");
}

// The server gone for a minute (killed, then started again on the same port):
// the picture runs peer to peer and the session goes on; both copies come back
// online by themselves, within the back-off cap, without a click.
TEST(UcaUc, SunucuBirDakikaYokkenOturumSurerVeIkiTarafGeriGelir) {
  Oturum o(QByteArray{});
  ASSERT_TRUE(o.kur()) << (o.izleyici ? o.izleyici->durum().dump() : std::string());
  const QString parola = o.host->alan("parola");
  ::kill(o.sunucu.pid(), SIGKILL);
  o.sunucu.durdur();
  ASSERT_TRUE(o.host->bekle([](const Json& d) { return d.value("durum", "") == "baglantiYok"; }, 40000))
      << o.host->durum().dump();
  QElapsedTimer yok;
  yok.start();
  while (yok.elapsed() < 60000) {
    QTest::qWait(5000);
    const Json h = o.host->durum(), v = o.izleyici->durum();
    ASSERT_EQ(v.value("goruntuleyici", Json()), "bagli") << v.dump();
    ASSERT_EQ(h.value("bagli", false), true) << h.dump();
    // Truthful on the way: reconnecting, never given up.
    EXPECT_EQ(h.value("durum", ""), "baglantiYok") << h.dump();
  }
  o.sunucu.baslat();
  // The longest wait after the first delays is a minute plus 20 %.
  ASSERT_TRUE(o.host->bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 90000))
      << o.host->durum().dump();
  ASSERT_TRUE(o.izleyici->bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 90000))
      << o.izleyici->durum().dump();
  EXPECT_EQ(o.host->alan("oturum"), o.oturum);
  EXPECT_EQ(o.host->alan("parola"), parola);
  EXPECT_EQ(o.izleyici->durum().value("goruntuleyici", Json()), "bagli") << o.izleyici->durum().dump();
}

TEST(UcaUc, IzleyiciHostunImleciniSurer) {
  Oturum o(QByteArray{});
  o.girdiKuru = false;
  ASSERT_TRUE(o.kur()) << (o.izleyici ? o.izleyici->durum().dump() : std::string());
  std::optional<QRect> p;
  ASSERT_TRUE(::bekle([&] { return (p = o.izleyiciEkrani.pencere(QString::fromUtf8("Zelvano — "))).has_value(); }, 10000));
  // The picture of the 1280x720 host screen fitted in the viewer layer.
  p = goruntuAlani(*p);
  const double s = std::min(p->width() / 1280.0, p->height() / 720.0);
  const QPointF sol(p->x() + (p->width() - 1280 * s) / 2, p->y() + (p->height() - 720 * s) / 2);
  // Entering the window is one event; the moves after it are the ones that travel.
  // Input goes out only once the control channel is open, which on a loaded
  // machine can come a moment after the picture: wait until a move arrives.
  o.izleyiciEkrani.fareTasi(int(sol.x() + 10), int(sol.y() + 10));
  QTest::qWait(300);
  int adim = 0;
  ASSERT_TRUE(::bekle(
      [&] {
        const int x = (++adim % 2) ? 100 : 120;
        o.izleyiciEkrani.fareTasi(int(sol.x() + x * s), int(sol.y() + 100 * s));
        QTest::qWait(200);
        return std::abs(o.hostEkrani.imlec().y() - 100) <= 6;
      },
      15000))
      << o.hostEkrani.imlec().x() << "," << o.hostEkrani.imlec().y();
  const std::pair<double, double> noktalar[] = {{0.25, 0.75}, {0.9, 0.1}, {0.6, 0.4}};
  for (const auto& [fx, fy] : noktalar) {
    o.izleyiciEkrani.fareTasi(int(sol.x() + fx * 1280 * s), int(sol.y() + fy * 720 * s));
    const QPoint beklenen(int(fx * 1280), int(fy * 720));
    EXPECT_TRUE(::bekle([&] { return (o.hostEkrani.imlec() - beklenen).manhattanLength() <= 6; }, 5000))
        << fx << "," << fy << " -> " << o.hostEkrani.imlec().x() << "," << o.hostEkrani.imlec().y();
  }
}

TEST(UcaUc, YoneticiSonlandirincaIkiTarafBiter) {
  Oturum o(QByteArray{});
  ASSERT_TRUE(o.kur()) << (o.izleyici ? o.izleyici->durum().dump() : std::string());
  QByteArray cikti;
  ASSERT_EQ(o.sunucu.yonet({"oturum-bitir", o.oturum}, {}, &cikti), 0) << cikti.toStdString();
  ASSERT_TRUE(o.izleyici->bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "bitti"; }, 15000))
      << o.izleyici->durum().dump();
  EXPECT_EQ(QString::fromStdString(o.izleyici->durum().value("goruntuleyiciMesaj", std::string())),
            QString::fromUtf8("Oturum yönetici tarafından sonlandırıldı."));
  ASSERT_TRUE(o.host->bekle([](const Json& d) { return d.value("oturum", Json(1)).is_null(); }, 15000))
      << o.host->durum().dump();
  EXPECT_NE(o.host->alan("parola"), o.parola);
  EXPECT_EQ(o.host->durum().value("bagli", true), false);
}

TEST(UcaUc, HostSurecininOlmesiIzleyiciyiBitirir) {
  // A killed process closes its sockets: the server sees the host go at once.
  Oturum o(R"({"donusSuresiMs":2000})");
  ASSERT_TRUE(o.kur()) << (o.izleyici ? o.izleyici->durum().dump() : std::string());
  o.host->oldur();
  ASSERT_TRUE(o.izleyici->bekle(
      [](const Json& d) {
        const Json g = d.value("goruntuleyici", Json());
        return g == "bitti" || g == "hata";
      },
      30000))
      << o.izleyici->durum().dump();
  const Json d = o.izleyici->durum();
  EXPECT_EQ(d.value("goruntuleyici", Json()), "bitti") << d.dump();
  const QString mesaj = QString::fromStdString(d.value("goruntuleyiciMesaj", std::string()));
  EXPECT_TRUE(mesaj == QString::fromUtf8("Karşı tarafın bağlantısı koptu.") ||
              mesaj == QString::fromUtf8("Görüntü bağlantısı kurulamadı (ağ / TURN)."))
      << mesaj.toStdString();
}

}  // namespace
