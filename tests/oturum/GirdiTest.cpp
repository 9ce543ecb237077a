// A viewer drives the host's display: an independent X client there sees the
// pointer on the right pixel of each monitor, buttons, wheel notches, keys by
// position with modifiers and typed Unicode text; the shared monitor changes
// without a new negotiation; switching remote control off drops input.
#include "OturumDuzenegi.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using Json = nlohmann::ordered_json;
using Olay = XGozlemci::Olay;

Json mesaj(const char* metin) { return Json::parse(metin); }

Json fare(double x, double y) {
  Json m;
  m["t"] = "fare";
  m["x"] = x;
  m["y"] = y;
  return m;
}

Json tus(const char* kod, bool bas) {
  Json m;
  m["t"] = "tus";
  m["k"] = kod;
  m["d"] = bas ? "bas" : "birak";
  return m;
}

class Girdi : public ::testing::Test {
 protected:
  void SetUp() override {
    QString neden;
    ASSERT_TRUE(d.kur(&neden)) << neden.toStdString();
  }

  // Moves the pointer and waits until the X server has it there.
  bool isaretciBekle(double x, double y, int px, int py) {
    d.gonder(fare(x, y));
    std::vector<Olay> olaylar;
    return d.gozlemci->bekle(
        [&](const std::vector<Olay>&) {
          const auto [ix, iy] = d.gozlemci->imlec();
          return ix == px && iy == py;
        },
        olaylar, 5000);
  }

  static std::vector<Olay> turden(const std::vector<Olay>& l, int tur) {
    std::vector<Olay> s;
    for (const Olay& o : l)
      if (o.tur == tur) s.push_back(o);
    return s;
  }

  OturumDuzenegi d;
};

TEST_F(Girdi, IsaretciHerEkrandaDogruPikseldeVeEkranSecimiYenidenAnlasmasiz) {
  ASSERT_EQ(d.izleyici->ekranlar.size(), 2u);
  const UzakEkran birinci = d.izleyici->ekranlar[0], ikinci = d.izleyici->ekranlar[1];
  EXPECT_TRUE(birinci.birincil);
  EXPECT_EQ(d.izleyici->aktifEkran, birinci.id);
  // The picture shows the first monitor's colour.
  ASSERT_TRUE(bekle([&] { return renkYakin(d.ortaRenk(), OturumDuzenegi::renkler()[0]); }, 10000))
      << d.ortaRenk().name().toStdString();
  EXPECT_EQ(d.izleyici->sonKare.size(), QSize(1280, 720));

  struct Nokta {
    double x, y;
    int px, py;  // on a 1280x720 monitor, relative to its corner
  };
  const Nokta noktalar[] = {{0, 0, 0, 0}, {1, 1, 1279, 719}, {0.5, 0.25, 640, 180}, {0.1, 0.9, 128, 647}};
  for (const Nokta& n : noktalar)
    EXPECT_TRUE(isaretciBekle(n.x, n.y, n.px, n.py))
        << n.x << "," << n.y << " -> " << d.gozlemci->imlec().first << "," << d.gozlemci->imlec().second;

  // The second monitor: same track, new picture, input lands there.
  const QPointer<webrtc::PeerConnection> pc = d.host->oturum()->esBaglantisi();
  bool hepBagli = true;
  const auto izleme = QObject::connect(d.izleyici.get(), &GoruntuleyiciServisi::degisti, d.izleyici.get(),
                   [&] { hepBagli = hepBagli && d.izleyici->durum == GoruntuleyiciDurum::bagli; });
  d.izleyici->ekranSec(ikinci.id);
  ASSERT_TRUE(bekle([&] { return d.izleyici->aktifEkran == ikinci.id; }, 5000));
  EXPECT_TRUE(bekle([&] { return renkYakin(d.ortaRenk(), OturumDuzenegi::renkler()[1]); }, 10000))
      << d.ortaRenk().name().toStdString();
  // The same peer connection carries the new picture; the viewer never left the session.
  EXPECT_EQ(d.host->oturum()->esBaglantisi(), pc);
  QObject::disconnect(izleme);
  EXPECT_TRUE(hepBagli);
  EXPECT_EQ(d.host->oturum()->aktifEkran->x, 1280);
  for (const Nokta& n : noktalar)
    EXPECT_TRUE(isaretciBekle(n.x, n.y, 1280 + n.px, n.py))
        << n.x << "," << n.y << " -> " << d.gozlemci->imlec().first << "," << d.gozlemci->imlec().second;

  // And back.
  d.izleyici->ekranSec(birinci.id);
  EXPECT_TRUE(bekle([&] { return renkYakin(d.ortaRenk(), OturumDuzenegi::renkler()[0]); }, 10000));
  EXPECT_TRUE(isaretciBekle(0.5, 0.5, 640, 360));
}

TEST_F(Girdi, DugmelerVeTekerlekCentikleri) {
  ASSERT_TRUE(isaretciBekle(0.5, 0.5, 640, 360));
  d.gozlemci->topla();
  // Left, middle, right as the viewer numbers them → X buttons 1, 2, 3.
  for (const auto& [b, x] : std::vector<std::pair<int, unsigned>>{{0, 1}, {1, 2}, {2, 3}}) {
    Json bas;
    bas["t"] = "dugme";
    bas["b"] = b;
    bas["d"] = "bas";
    Json birak = bas;
    birak["d"] = "birak";
    d.gonder(bas);
    d.gonder(birak);
    std::vector<Olay> olaylar;
    EXPECT_TRUE(d.gozlemci->bekle([](const auto& l) { return turden(l, ButtonRelease).size() == 1; }, olaylar))
        << b;
    const auto basma = turden(olaylar, ButtonPress), birakma = turden(olaylar, ButtonRelease);
    ASSERT_EQ(basma.size(), 1u) << b;
    EXPECT_EQ(basma[0].kod, x);
    EXPECT_EQ(basma[0].x, 640);
    EXPECT_EQ(basma[0].y, 360);
    ASSERT_EQ(birakma.size(), 1u);
    EXPECT_EQ(birakma[0].kod, x);
  }

  // 120 units per notch; X shows each notch as a click of buttons 4-7.
  struct Tekerlek {
    int dx, dy;
    std::vector<unsigned> dugmeler;
  };
  const Tekerlek tablo[] = {{0, 120, {5}}, {0, -240, {4, 4}}, {120, 0, {7}}, {-120, 0, {6}}};
  for (const Tekerlek& t : tablo) {
    Json m;
    m["t"] = "tekerlek";
    m["dx"] = t.dx;
    m["dy"] = t.dy;
    d.gonder(m);
    std::vector<Olay> olaylar;
    d.gozlemci->bekle([&](const auto& l) { return turden(l, ButtonRelease).size() >= t.dugmeler.size(); }, olaylar);
    QTest::qWait(200);
    for (const Olay& o : d.gozlemci->topla()) olaylar.push_back(o);
    std::vector<unsigned> basilan;
    for (const Olay& o : turden(olaylar, ButtonPress)) basilan.push_back(o.kod);
    EXPECT_EQ(basilan, t.dugmeler) << t.dx << "," << t.dy;
  }
  // Half notches add up to one.
  d.gonder(mesaj(R"({"t":"tekerlek","dy":60})"));
  d.gonder(mesaj(R"({"t":"tekerlek","dy":60})"));
  std::vector<Olay> olaylar;
  EXPECT_TRUE(d.gozlemci->bekle([](const auto& l) { return turden(l, ButtonPress).size() == 1; }, olaylar));
  QTest::qWait(200);
  for (const Olay& o : d.gozlemci->topla()) olaylar.push_back(o);
  ASSERT_EQ(turden(olaylar, ButtonPress).size(), 1u);
  EXPECT_EQ(turden(olaylar, ButtonPress)[0].kod, 5u);
}

TEST_F(Girdi, TuslarKonumlaVeDegistiricilerle) {
  ASSERT_TRUE(isaretciBekle(0.5, 0.5, 640, 360));
  struct Tus {
    const char* kod;
    unsigned long sembol;  // first level of the key on the host's (US) layout
  };
  const Tus tablo[] = {{"KeyA", XK_a},           {"KeyZ", XK_z},         {"Digit1", XK_1},
                       {"Enter", XK_Return},     {"ArrowLeft", XK_Left}, {"Semicolon", XK_semicolon},
                       {"Backquote", XK_grave},  {"F5", XK_F5},          {"NumpadAdd", XK_KP_Add},
                       {"IntlBackslash", XK_less}};
  for (const Tus& t : tablo) {
    d.gozlemci->topla();
    d.gonder(tus(t.kod, true));
    d.gonder(tus(t.kod, false));
    std::vector<Olay> olaylar;
    EXPECT_TRUE(d.gozlemci->bekle([](const auto& l) { return turden(l, KeyRelease).size() == 1; }, olaylar)) << t.kod;
    const auto basma = turden(olaylar, KeyPress);
    ASSERT_EQ(basma.size(), 1u) << t.kod;
    EXPECT_EQ(basma[0].kod, d.gozlemci->tusKodu(t.sembol)) << t.kod;
    EXPECT_EQ(basma[0].sembol, t.sembol) << t.kod;
  }

  // Modifiers held by the viewer are in the state of the keys pressed meanwhile.
  struct Kombinasyon {
    const char* degistirici;
    unsigned maske;
    const char* tus;
    char32_t karakter;
  };
  const Kombinasyon kombinasyonlar[] = {{"ShiftLeft", ShiftMask, "KeyA", U'A'},
                                        {"ShiftRight", ShiftMask, "Digit1", U'!'},
                                        {"ControlLeft", ControlMask, "KeyC", 0},
                                        {"AltLeft", Mod1Mask, "Tab", 0}};
  for (const Kombinasyon& k : kombinasyonlar) {
    d.gozlemci->topla();
    d.gonder(tus(k.degistirici, true));
    d.gonder(tus(k.tus, true));
    d.gonder(tus(k.tus, false));
    d.gonder(tus(k.degistirici, false));
    std::vector<Olay> olaylar;
    EXPECT_TRUE(d.gozlemci->bekle([](const auto& l) { return turden(l, KeyRelease).size() == 2; }, olaylar))
        << k.degistirici;
    const auto basma = turden(olaylar, KeyPress);
    ASSERT_EQ(basma.size(), 2u) << k.degistirici;
    EXPECT_EQ(basma[1].durum & k.maske, k.maske) << k.degistirici << "+" << k.tus;
    if (k.karakter) {
      EXPECT_EQ(basma[1].karakter, k.karakter) << k.degistirici << "+" << k.tus;
    }
  }
  EXPECT_TRUE(d.gozlemci->basiliTuslar().empty());
}

TEST_F(Girdi, UnicodeMetinYazilir) {
  ASSERT_TRUE(isaretciBekle(0.5, 0.5, 640, 360));
  const QString metinler[] = {QString::fromUtf8("çğışöü ÇĞİŞÖÜ"), QString::fromUtf8("مرحبا بالعالم"),
                              QString::fromUtf8("😀👍 ok"), QString::fromUtf8("İki\nsatır")};
  for (const QString& metin : metinler) {
    d.gozlemci->topla();
    Json m;
    m["t"] = "metin";
    m["m"] = metin.toStdString();
    d.gonder(m);
    std::u32string beklenen = metin.toStdU32String();
    for (char32_t& c : beklenen)
      if (c == U'\n') c = U'\r';  // the line break is typed as Enter
    std::vector<Olay> olaylar;
    std::u32string yazilan;
    d.gozlemci->bekle(
        [&](const std::vector<Olay>& l) {
          yazilan.clear();
          for (const Olay& o : turden(l, KeyPress)) yazilan.push_back(o.karakter);
          return yazilan.size() >= beklenen.size();
        },
        olaylar, 10000);
    EXPECT_EQ(QString::fromStdU32String(yazilan).toStdString(), QString::fromStdU32String(beklenen).toStdString());
  }
  QTest::qWait(100);
  d.gozlemci->topla();
  EXPECT_TRUE(d.gozlemci->basiliTuslar().empty());
}

TEST_F(Girdi, KontrolKapanincaGirdiDusuruluVeBasiliTuslarBirakilir) {
  ASSERT_TRUE(isaretciBekle(0.25, 0.25, 320, 180));
  d.gozlemci->topla();
  d.gonder(tus("ShiftLeft", true));
  d.gonder(mesaj(R"({"t":"dugme","b":0,"d":"bas"})"));
  std::vector<Olay> olaylar;
  ASSERT_TRUE(d.gozlemci->bekle(
      [](const auto& l) { return turden(l, KeyPress).size() == 1 && turden(l, ButtonPress).size() == 1; }, olaylar));
  const unsigned shift = d.gozlemci->tusKodu(XK_Shift_L);

  d.host->oturum()->kontrolIzniDegistir(false);
  olaylar.clear();
  EXPECT_TRUE(d.gozlemci->bekle(
      [](const auto& l) { return turden(l, KeyRelease).size() == 1 && turden(l, ButtonRelease).size() == 1; },
      olaylar));
  EXPECT_EQ(turden(olaylar, KeyRelease).at(0).kod, shift);
  const auto basili = d.gozlemci->basiliTuslar();
  EXPECT_EQ(std::find(basili.begin(), basili.end(), shift), basili.end());

  // Nothing gets through now: pointer, keys, text, clipboard.
  d.gozlemci->topla();
  d.gonder(fare(0.75, 0.75));
  d.gonder(tus("KeyB", true));
  d.gonder(tus("KeyB", false));
  d.gonder(mesaj(R"({"t":"metin","m":"x"})"));
  d.gonder(mesaj(R"({"t":"pano","metin":"izinsiz"})"));
  QTest::qWait(1500);
  EXPECT_TRUE(d.gozlemci->topla().empty());
  EXPECT_EQ(d.gozlemci->imlec(), std::make_pair(320, 180));
  EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("izinsiz"));

  // Switched on again, input flows.
  d.host->oturum()->kontrolIzniDegistir(true);
  EXPECT_TRUE(isaretciBekle(0.75, 0.75, 959, 539));
}

TEST_F(Girdi, KontrolKapanipAcilincaGoruntuleyiciGorur) {
  ASSERT_TRUE(bekle([&] { return d.izleyici->kontrolIzinli; }, 5000));
  EXPECT_FALSE(d.izleyici->kontrolIzniDegisti.has_value());

  d.host->oturum()->kontrolIzniDegistir(false);
  ASSERT_TRUE(bekle([&] { return !d.izleyici->kontrolIzinli; }, 5000));
  EXPECT_EQ(d.izleyici->kontrolIzniDegisti, std::optional<bool>(false));
  d.izleyici->kontrolIzniDegisti.reset();

  // Switching it off twice is no news.
  d.host->oturum()->kontrolIzniDegistir(false);
  d.host->oturum()->kontrolIzniDegistir(true);
  ASSERT_TRUE(bekle([&] { return d.izleyici->kontrolIzinli; }, 5000));
  EXPECT_EQ(d.izleyici->kontrolIzniDegisti, std::optional<bool>(true));
}

TEST_F(Girdi, PanoIkiYondeIlkMetinKuraliyla) {
  QClipboard* pano = QGuiApplication::clipboard();
  // What the clipboard held when the session began is remembered, never sent.
  pano->setText(QStringLiteral("oturumdan önce"));
  QTest::qWait(2500);
  EXPECT_FALSE(d.izleyici->panoAlindi);

  pano->setText(QString::fromUtf8("kopyalandı: çğü"));
  EXPECT_TRUE(bekle([&] { return d.izleyici->panoAlindi; }, 5000));

  // One character over the limit is not sent; a long text below it is (the
  // channel carries messages up to 64 KiB, so the largest texts stay a little shorter).
  d.izleyici->panoAlindi = false;
  pano->setText(QString(65537, QLatin1Char('x')));
  QTest::qWait(2500);
  EXPECT_FALSE(d.izleyici->panoAlindi);
  pano->setText(QString(60000, QLatin1Char('y')));
  EXPECT_TRUE(bekle([&] { return d.izleyici->panoAlindi; }, 5000));
  EXPECT_EQ(pano->text().size(), 60000);

  // Viewer to host: an independent X client reads the host's clipboard.
  Json m;
  m["t"] = "pano";
  m["metin"] = "uzaktan gelen: ĞÜŞİÖÇ";
  d.gonder(m);
  std::optional<QString> okunan;
  EXPECT_TRUE(bekle([&] {
    okunan = d.gozlemci->pano(500);
    return okunan == QString::fromUtf8("uzaktan gelen: ĞÜŞİÖÇ");
  }, 5000)) << okunan.value_or("(none)").toStdString();
  // The host does not send the text it was given back to the viewer.
  d.izleyici->panoAlindi = false;
  QTest::qWait(2500);
  EXPECT_FALSE(d.izleyici->panoAlindi);
  // Too long from the viewer: the host's clipboard stays as it was.
  m["metin"] = std::string(65537, 'z');
  d.gonder(m);
  QTest::qWait(1500);
  EXPECT_EQ(d.gozlemci->pano(), QString::fromUtf8("uzaktan gelen: ĞÜŞİÖÇ"));
}

TEST_F(Girdi, YakalamaIzlenirVeYenidenAcilir) {
  // The watch reads the encoder's frame counter from the statistics every tick.
  ASSERT_TRUE(bekle([&] { return d.host->oturum()->bekci.sonSayac().has_value(); }, 6000));
  const qint64 ilk = *d.host->oturum()->bekci.sonSayac();
  ASSERT_TRUE(bekle([&] { return d.host->oturum()->bekci.sonSayac() > ilk; }, 6000));
  EXPECT_EQ(d.host->oturum()->yakalamaYenilemeSayisi, 0);  // a live capture is never reopened

  // Reopening keeps the same track: the picture goes on.
  bitir(d.host->oturum()->_yakalamayiYenile());
  EXPECT_EQ(d.host->oturum()->yakalamaYenilemeSayisi, 1);
  EXPECT_FALSE(d.host->oturum()->yakalamaYenileniyor);
  d.izleyici->sonKare = QImage();
  EXPECT_TRUE(bekle([&] { return renkYakin(d.ortaRenk(), OturumDuzenegi::renkler()[0]); }, 10000));
  EXPECT_EQ(d.izleyici->durum, GoruntuleyiciDurum::bagli);
}

// The wallpaper of the host's desktop reaches the viewer as its preview picture.
class DuvarKagidi : public ::testing::Test {
 protected:
  void SetUp() override {
    eski = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QString ayar = qEnvironmentVariable("XDG_CONFIG_HOME");
    QDir().mkpath(ayar);
    QImage resim(640, 360, QImage::Format_RGB32);
    resim.fill(QColor(10, 120, 60));
    ASSERT_TRUE(resim.save(ayar + QStringLiteral("/duvar.jpg")));
    QFile f(ayar + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Containments][1][Wallpaper][org.kde.image][General]\nImage=" + ayar.toUtf8() + "/duvar.jpg\n");
  }
  void TearDown() override { qputenv("XDG_CURRENT_DESKTOP", eski); }
  OturumDuzenegi d;
  QByteArray eski;
};

TEST_F(DuvarKagidi, IzleyiciyeOnizlemeOlarakGider) {
  QString neden;
  ASSERT_TRUE(d.kur(&neden)) << neden.toStdString();
  ASSERT_TRUE(bekle([&] { return !d.sonOnizleme.isEmpty(); }, 10000));
  EXPECT_LE(d.sonOnizleme.size(), 46080);
  const QImage onizleme = QImage::fromData(d.sonOnizleme, "PNG");
  EXPECT_EQ(onizleme.size(), QSize(256, 144));
  EXPECT_TRUE(renkYakin(onizleme.pixelColor(128, 72), QColor(10, 120, 60), 8));
}

}  // namespace
