// Files from the in-app viewer to the host between real processes (the
// reference server, a host and a viewer, each app on its own X display). The
// viewer is told at start which files to send, as an outside tool would; they
// reach the host's downloads folder intact while the viewer shows its transfer
// panel, and a host that takes no files has its refusal shown in the viewer's
// own words.
#include "EkranKlasoru.h"
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "UygulamaSureci.h"
#include "XGorunum.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

QByteArray dosyaOzeti(const QString& yol) {
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

// Content that does not repeat within a transfer's chunks.
void yaz(const QString& yol, qint64 boyut, quint32 tohum) {
  QFile f(yol);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray parca(1 << 20, Qt::Uninitialized);
  quint32 x = tohum * 2654435761u + 7;
  for (qint64 yazilan = 0; yazilan < boyut;) {
    for (char& c : parca) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = char(x);
    }
    const qint64 n = std::min<qint64>(parca.size(), boyut - yazilan);
    ASSERT_EQ(f.write(parca.constData(), n), n);
    yazilan += n;
  }
}

struct DosyaOturumu {
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  XGorunum hostEkrani{1280, 720}, izleyiciEkrani{1280, 800};
  std::unique_ptr<UygulamaSureci> host, izleyici;

  explicit DosyaOturumu(const QByteArray& sunucuAyari = {}) : sunucu(sunucuAyari) {}

  // The host's downloads folder (its HOME is its own under the run's folder).
  QString indirilenler() const { return ortam.yol("host-ev/Downloads/Zelvano"); }

  bool kur(const QStringList& hostEk, const QStringList& dosyalar, QString* neden) {
    const auto hata = [neden](const QString& m) {
      *neden = m;
      return false;
    };
    if (!hostEkrani.hazir() || !izleyiciEkrani.hazir()) return hata("no display");
    host = std::make_unique<UygulamaSureci>(
        "host", hostEkrani.ad(), ortam.yol(),
        QStringList{"--sunucu=" + sunucu.adres(), "--otomatik-kabul", "--girdi-kuru", "--profil=host"} + hostEk);
    if (!host->bekle([](const Json& d) { return d.value("durum", "") == "cevrimici"; }, 30000))
      return hata(QString::fromStdString(host->durum().dump()));
    hostEkrani.desenGoster();
    QStringList arg{"--sunucu=" + sunucu.adres(), "--uzak-baglan=" + host->alan("cihazNo"),
                    "--uzak-parola=" + host->alan("parola"), "--profil=izleyici"};
    for (const QString& d : dosyalar) arg << "--dosya-gonder=" + d;
    izleyici = std::make_unique<UygulamaSureci>("izleyici", izleyiciEkrani.ad(), ortam.yol(), arg);
    if (!izleyici->bekle([](const Json& d) { return d.value("goruntuleyici", Json()) == "bagli"; }, 45000))
      return hata(QString::fromStdString(izleyici->durum().dump()));
    return true;
  }
};

TEST(DosyaUcaUc, IzleyicininDosyalariHostaOzetiyleVarir) {
  DosyaOturumu o;
  const QString kaynak = o.ortam.yol("gonderilecek");
  QDir().mkpath(kaynak);
  const QString buyuk = kaynak + QString::fromUtf8("/büyük veri.bin"), kucuk = kaynak + "/not.txt";
  yaz(buyuk, 96 * (1 << 20) + 12345, 1);
  yaz(kucuk, 3000, 2);
  QString neden;
  ASSERT_TRUE(o.kur({}, {buyuk, kucuk}, &neden)) << neden.toStdString();

  // While the big one is on its way the viewer shows the transfer panel.
  const QString hedefBuyuk = o.indirilenler() + QString::fromUtf8("/büyük veri.bin");
  const QString hedefKucuk = o.indirilenler() + "/not.txt";
  bool yoldayken = false;
  ASSERT_TRUE(::bekle(
      [&] {
        if (!yoldayken) {
          const QStringList gecici = QDir(o.indirilenler()).entryList({"*.indiriliyor"}, QDir::Files | QDir::Hidden);
          if (!gecici.isEmpty() && QFileInfo(o.indirilenler() + "/" + gecici.front()).size() > (8 << 20)) {
            yoldayken = o.izleyiciEkrani.goruntu().save(ekranKlasoru() + "/uctan-uca-aktarim.png");
          }
        }
        return QFileInfo::exists(hedefKucuk);
      },
      120000))
      << o.izleyici->iz().toStdString();
  EXPECT_TRUE(yoldayken);
  // Once the host has confirmed, the outcome stays on the panel for a moment.
  EXPECT_TRUE(::bekle([&] { return o.izleyici->iz().contains(QString::fromUtf8("dosya gönderildi: not.txt")); }, 10000));
  QTest::qWait(300);
  o.izleyiciEkrani.goruntu().save(ekranKlasoru() + "/uctan-uca-aktarim-bitti.png");

  EXPECT_EQ(QFileInfo(hedefBuyuk).size(), QFileInfo(buyuk).size());
  EXPECT_EQ(dosyaOzeti(hedefBuyuk), dosyaOzeti(buyuk));
  EXPECT_EQ(dosyaOzeti(hedefKucuk), dosyaOzeti(kucuk));
  // Nothing else: no partial file, no folder of the sender's.
  QStringList orada = QDir(o.indirilenler()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  orada.sort();
  EXPECT_EQ(orada, QStringList({QString::fromUtf8("büyük veri.bin"), "not.txt"}));
  const QString iz = o.izleyici->iz();
  EXPECT_TRUE(iz.contains(QString::fromUtf8("dosya gönderildi: büyük veri.bin -> büyük veri.bin"))) << iz.toStdString();
  EXPECT_TRUE(iz.contains(QString::fromUtf8("dosya gönderildi: not.txt -> not.txt"))) << iz.toStdString();
  EXPECT_EQ(o.izleyici->durum().value("goruntuleyici", Json()), "bagli");
}

TEST(DosyaUcaUc, DosyaAlmayanHostunReddiIzleyicininDilinde) {
  // The server's plan carries no files: the host accepts the session with
  // reception off. It speaks English; the viewer Turkish.
  DosyaOturumu o(R"({"dosyaIzinli":false})");
  const QString kaynak = o.ortam.yol("gonderilecek");
  QDir().mkpath(kaynak);
  yaz(kaynak + "/ret.txt", 5000, 3);
  QString neden;
  ASSERT_TRUE(o.kur({"--dil=en"}, {kaynak + "/ret.txt"}, &neden)) << neden.toStdString();
  EXPECT_EQ(o.host->durum().value("dosyaIzni", true), false);
  const QString beklenen = QString::fromUtf8("dosya gönderilemedi: ret.txt: Karşı taraf dosya alımına izin vermiyor.");
  ASSERT_TRUE(::bekle([&] { return o.izleyici->iz().contains(beklenen); }, 30000)) << o.izleyici->iz().toStdString();
  // The notice and the panel on the viewer's screen.
  QTest::qWait(500);
  o.izleyiciEkrani.goruntu().save(ekranKlasoru() + "/uctan-uca-aktarim-reddi.png");
  EXPECT_TRUE(QDir(o.indirilenler()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(o.izleyici->durum().value("goruntuleyici", Json()), "bagli");
}

}  // namespace
