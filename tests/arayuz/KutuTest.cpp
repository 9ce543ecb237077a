/*
 * Checks the box helpers and widgets from arayuz/Kutu.h. _basHarfler turns a name into initials,
 * and _durumOzeti maps the host state plus any active session to a colour and a text. The
 * rendering tests check pixel colours of drawn Kutu and Uyari widgets. The initials cases are a
 * parameterized table. The status table runs against one HostServisi whose fields are rewritten on
 * each row. Widget tests show the widget, process events, then grab it into an image before
 * sampling pixels.
 */
#include "ArayuzOrtami.h"
#include "arayuz/Kutu.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

struct HarfDurumu {
  const char* girdi;
  const char* beklenen;
};

// Makes gtest print a case as its quoted input instead of the struct's raw bytes.
void PrintTo(const HarfDurumu& d, std::ostream* os) { *os << '"' << d.girdi << '"'; }

class BasHarfler : public ::testing::TestWithParam<HarfDurumu> {};

TEST_P(BasHarfler, Tablo) {
  const auto& d = GetParam();
  EXPECT_EQ(_basHarfler(QString::fromUtf8(d.girdi)), QString::fromUtf8(d.beklenen)) << d.girdi;
}

// Blank input, including a no-break space, yields "?". Otherwise at most two initials come from
// the first and last word, uppercased: "  ali   can    yılmaz  " gives "AY" and skips "can".
INSTANTIATE_TEST_SUITE_P(
    Durumlar, BasHarfler,
    ::testing::Values(HarfDurumu{"", "?"}, HarfDurumu{"   ", "?"}, HarfDurumu{" \t\n\u00A0 ", "?"},
                      HarfDurumu{"ayşe", "A"}, HarfDurumu{"  ali   can    yılmaz  ", "AY"},
                      HarfDurumu{"şule özkan", "ŞÖ"}, HarfDurumu{"ali\u00A0veli", "AV"},
                      // A combining accent stays with its letter.
                      HarfDurumu{"e\u0301mile zola", "E\u0301Z"}, HarfDurumu{"zoe\u0301 e\u0301lise", "ZE\u0301"},
                      // Emoji sequences are one grapheme each: skin tone, family (joiners), flag.
                      HarfDurumu{"👍🏽 destek", "👍🏽D"}, HarfDurumu{"👨‍👩‍👧 aile", "👨‍👩‍👧A"},
                      HarfDurumu{"deniz 🇹🇷", "D🇹🇷"}, HarfDurumu{"😀", "😀"},
                      HarfDurumu{"Ömer", "Ö"}));

TEST(DurumOzeti, Tablo) {
  GeciciOrtam ortam;
  // The data directory is a path inside the temporary environment; bitir unwraps the loaded
  // settings.
  auto ayarlar = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("v"), "--sunucu=http://127.0.0.1:9"}));
  // Turkish is loaded first because the expected texts in the table are Turkish.
  Dil::yukleHemen(QStringLiteral("tr"));
  HostServisi host(*ayarlar);
  struct Durum {
    std::optional<bool> oturumBagli;  // none: no session
    HostDurum durum;
    QRgb renk;
    const char* metin;
  };
  // A session overrides the host state: a connected one gives "Oturum açık" and an unconnected one
  // gives "Bağlanıyor…", both in the same red. Without a session, the host state alone picks the
  // colour and the text.
  const Durum durumlar[] = {
      {true, HostDurum::cevrimici, 0xFFF1556C, "Oturum açık"},
      {true, HostDurum::baglantiYok, 0xFFF1556C, "Oturum açık"},
      {false, HostDurum::cevrimici, 0xFFF1556C, "Bağlanıyor…"},
      {std::nullopt, HostDurum::baslatiliyor, 0xFFE0A800, "Bağlanılıyor…"},
      {std::nullopt, HostDurum::cevrimici, 0xFF0ACF97, "Bağlantıya hazır"},
      {std::nullopt, HostDurum::baglantiYok, 0xFFE0A800, "Bağlantı yok"},
      {std::nullopt, HostDurum::hata, 0xFFF1556C, "Bağlantı hatası"},
  };
  for (const auto& d : durumlar) {
    host.durum = d.durum;
    // Cleared on every row so a session from the previous row cannot carry into a row that expects
    // none.
    host.aktifOturum.reset();
    if (d.oturumBagli) {
      AktifOturum o;
      o.oturum = QStringLiteral("o1");
      o.bagli = *d.oturumBagli;
      host.aktifOturum = o;
    }
    const DurumOzeti o = _durumOzeti(host);
    EXPECT_EQ(o.renk, QColor::fromRgba(d.renk)) << d.metin;
    EXPECT_EQ(o.metin, QString::fromUtf8(d.metin));
  }
  // The texts are translated.
  Dil::yukleHemen(QStringLiteral("en"));
  host.aktifOturum.reset();
  host.durum = HostDurum::cevrimici;
  EXPECT_EQ(_durumOzeti(host).metin, QStringLiteral("Ready for connections"));
  // Turkish is restored so later tests in the same process keep the language this test started
  // with.
  Dil::yukleHemen(QStringLiteral("tr"));
}

class KutuCizimi : public ArayuzTesti {};

TEST_F(KutuCizimi, VurguluVeVurgusuz) {
  // Without accent: the header sits on the low surface; with accent it takes
  // the accent colour and the title turns white.
  QWidget kok;
  auto* duz = new Kutu(QStringLiteral("Başlık"), Simge::bilgi, new QLabel(QStringLiteral("içerik")), &kok);
  Kutu::Secenekler s;
  s.vurgu = QColor(0xFF2A78D6);
  auto* vurgulu = new Kutu(QStringLiteral("Vurgulu"), Simge::bildirim, new QLabel(QStringLiteral("içerik")), s, &kok);
  duz->setGeometry(0, 0, 300, 120);
  vurgulu->setGeometry(0, 130, 300, 120);
  kok.resize(300, 260);
  kok.show();
  // Lets layout and painting finish before grab() captures the widgets.
  olaylariIsle();
  EXPECT_EQ(duz->baslik(), QStringLiteral("Başlık"));
  const QImage a = duz->grab().toImage();
  const QImage b = vurgulu->grab().toImage();
  // The same y is also used for the accented box, so this assumes both headers have equal height
  // in their own grabbed images.
  const int baslikY = duz->findChild<QWidget*>(QStringLiteral("kutuBasligi"))->geometry().center().y();
  // A point in the header right of the title, and one in the content.
  EXPECT_EQ(a.pixelColor(280, baslikY), QColor(0xF6, 0xF7, 0xFB));
  EXPECT_EQ(a.pixelColor(280, 100), QColor(Qt::white));
  EXPECT_EQ(b.pixelColor(280, baslikY), QColor(0x2A, 0x78, 0xD6));
  EXPECT_EQ(b.pixelColor(280, 100), QColor(Qt::white));
  // The divider below the header exists only without accent.
  const int alt = duz->findChild<QWidget*>(QStringLiteral("kutuBasligi"))->geometry().bottom() + 1;
  EXPECT_EQ(a.pixelColor(150, alt), QColor(0xE7, 0xE9, 0xEB));
  EXPECT_NE(b.pixelColor(150, alt), QColor(0xE7, 0xE9, 0xEB));
  EXPECT_TRUE(vurgulu->findChild<QLabel*>(QStringLiteral("kutuBaslikMetni"))->styleSheet().contains("#ffffff"));
  ekranKaydet(kok, "kutu");
}

TEST_F(KutuCizimi, UyariRenkleriVeDugmesi) {
  int tiklama = 0;
  Uyari u(Simge::uyari, QStringLiteral("<b>Dikkat</b> metin"), QStringLiteral("Tamam"), [&] { ++tiklama; });
  u.resize(360, 60);
  u.show();
  olaylariIsle();
  const QImage r = u.grab().toImage();
  // Row 3 lies inside the border, while row 0 is the border itself.
  EXPECT_EQ(r.pixelColor(r.width() / 2, 3), QColor(0xFE, 0xF5, 0xDA));  // light warning background
  EXPECT_EQ(r.pixelColor(r.width() / 2, 0), QColor(0xFD, 0xE4, 0x9D));  // its border
  ASSERT_NE(u.dugme(), nullptr);
  u.dugme()->click();
  EXPECT_EQ(tiklama, 1);
  EXPECT_TRUE(u.metin().contains("Dikkat"));
  // Without button text and a callback, no button is created.
  Uyari yalin(Simge::kalkan, QStringLiteral("metin"));
  EXPECT_EQ(yalin.dugme(), nullptr);
}

}  // namespace
