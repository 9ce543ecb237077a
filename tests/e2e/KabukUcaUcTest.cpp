// The window of an ordinary process end to end: the viewer's user types the
// host's number into the shell, clicks "Bağlan", answers the password card
// and works on the host's screen inside the same window: an independent X
// client on the host's display sees the pointer, the click and the key.
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "UygulamaSureci.h"
#include "XGorunum.h"
#include "XGozlemci.h"
#include "cekirdek/JsonDosya.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

using Json = nlohmann::ordered_json;

namespace {


bool yakin(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 60 && std::abs(qGreen(a) - qGreen(b)) < 60 && std::abs(qBlue(a) - qBlue(b)) < 60;
}

TEST(KabukUcaUc, NumaraYazBaglanParolaVerCalis) {
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  XGorunum hostEkrani(1280, 720), izleyiciEkrani(1280, 860);
  ASSERT_TRUE(hostEkrani.hazir() && izleyiciEkrani.hazir());

  UygulamaSureci host("host", hostEkrani.ad(), ortam.yol(),
                       {"--sunucu=" + sunucu.adres(), "--otomatik-kabul", "--profil=host"});
  ASSERT_TRUE(host.bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000)) << host.durum().dump();
  const QString no = host.alan("cihazNo"), parola = host.alan("parola");
  ASSERT_EQ(no.size(), 9);
  // Four coloured quadrants that also take the host's pointer and keyboard.
  XGozlemci gozlemci(hostEkrani.ad(),
                     {QRect(0, 0, 640, 360), QRect(640, 0, 640, 360), QRect(0, 360, 640, 360), QRect(640, 360, 640, 360)},
                     {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)});
  ASSERT_TRUE(gozlemci.hazir());

  UygulamaSureci izleyici("izleyici", izleyiciEkrani.ad(), ortam.yol(), {"--sunucu=" + sunucu.adres(), "--profil=izleyici"});
  ASSERT_TRUE(izleyici.bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000))
      << izleyici.durum().dump();
  std::optional<QRect> pencere;
  ASSERT_TRUE(::bekle([&] { return (pencere = izleyiciEkrani.pencere(QStringLiteral("Zelvano"))).has_value(); }, 10000));

  // The number field sits in the top bar, right of the product name; a click gives it the keyboard.
  izleyiciEkrani.fareTasi(pencere->x() + 260, pencere->y() + 30);
  izleyiciEkrani.tikla(1);
  QTest::qWait(300);
  izleyiciEkrani.yaz(no.left(3) + QLatin1Char(' ') + no.mid(3, 3) + QLatin1Char(' ') + no.mid(6));
  QTest::qWait(300);
  // "Bağlan" is the filled primary-coloured button right of the field: the
  // first blue run of button width in the top bar past the product name.
  std::optional<QPoint> baglan;
  {
    const QImage g = izleyiciEkrani.goruntu();
    const int y = pencere->y() + 18;  // above the label, which would split the run
    int bas = -1;
    for (int x = pencere->x() + 200; x < pencere->right() && !baglan; ++x) {
      const QRgb c = g.pixel(x, y);
      const bool mavi = qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) > 90 && qGreen(c) < 170;
      if (mavi && bas < 0) bas = x;
      if (!mavi && bas >= 0) {
        if (x - bas >= 50 && x - bas <= 160) baglan = QPoint((bas + x) / 2, y);
        bas = -1;
      }
    }
  }
  ASSERT_TRUE(baglan.has_value()) << "no Bağlan button in the top bar";
  izleyiciEkrani.fareTasi(baglan->x(), baglan->y());
  izleyiciEkrani.tikla(1);

  // The host asks for the password: the status card shows its field, which takes the keyboard.
  ASSERT_TRUE(izleyici.bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "parolaGerekli"; }, 30000))
      << izleyici.durum().dump() << "\n" << host.durum().dump();
  QTest::qWait(500);
  izleyiciEkrani.goruntu().save(ekranKlasoru() + "/kabuk-uca-uc-parola.png");
  ASSERT_TRUE(izleyiciEkrani.pencere(QString::fromUtf8("Zelvano — ")).has_value()) << "the window names the remote device";
  izleyiciEkrani.yaz(parola.toLower());
  izleyiciEkrani.tus("Return");
  ASSERT_TRUE(izleyici.bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "bagli"; }, 45000))
      << izleyici.durum().dump() << "\n" << host.durum().dump();

  // The host's four quadrants fill the viewer layer under the 36-pixel window tab strip.
  QImage goruntu;
  QRectF alan;
  const bool desen = ::bekle(
      [&] {
        pencere = izleyiciEkrani.pencere(QString::fromUtf8("Zelvano — "));
        if (!pencere) return false;
        goruntu = izleyiciEkrani.goruntu();
        const QRect r = pencere->adjusted(0, 36, 0, 0);
        const double s = std::min(r.width() / 1280.0, r.height() / 720.0);
        alan = QRectF(r.x() + (r.width() - 1280 * s) / 2, r.y() + (r.height() - 720 * s) / 2, 1280 * s, 720 * s);
        const auto renk = [&](double fx, double fy) {
          return goruntu.pixel(int(alan.x() + fx * alan.width()), int(alan.y() + fy * alan.height()));
        };
        return yakin(renk(0.25, 0.25), qRgb(255, 0, 0)) && yakin(renk(0.75, 0.25), qRgb(0, 255, 0)) &&
               yakin(renk(0.25, 0.75), qRgb(0, 0, 255)) && yakin(renk(0.75, 0.75), qRgb(255, 255, 0));
      },
      20000);
  goruntu.save(ekranKlasoru() + "/kabuk-uca-uc-bagli.png");
  ASSERT_TRUE(desen);

  // Pointer, button and a typed key reach a window on the host's display.
  gozlemci.odaklan();
  gozlemci.topla();
  const QPoint orta = alan.center().toPoint();
  izleyiciEkrani.fareTasi(orta.x() - 40, orta.y() - 40);
  QTest::qWait(200);
  izleyiciEkrani.fareTasi(orta.x(), orta.y());
  izleyiciEkrani.tikla(1);
  QTest::qWait(200);
  izleyiciEkrani.yaz(QStringLiteral("k"));
  std::vector<XGozlemci::Olay> olaylar;
  bool fare = false, dugme = false, tus = false;
  EXPECT_TRUE(gozlemci.bekle(
      [&](const std::vector<XGozlemci::Olay>& l) {
        for (const auto& o : l) {
          if (o.tur == MotionNotify && std::abs(o.x - 640) <= 12 && std::abs(o.y - 360) <= 12) fare = true;
          if (o.tur == ButtonPress && o.kod == 1) dugme = true;
          if (o.tur == KeyPress && o.sembol == XK_k) tus = true;
        }
        return fare && dugme && tus;
      },
      olaylar, 10000))
      << "pointer " << fare << " button " << dugme << " key " << tus << "; pointer now at " << gozlemci.imlec().first
      << "," << gozlemci.imlec().second;
}

}  // namespace
