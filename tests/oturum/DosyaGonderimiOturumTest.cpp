// The viewer service's own file sender on a real session: through the real
// "dosya" data channel, whose buffer it keeps bounded, to the host's receiver;
// and what the viewer learns when the host's user turns reception off.
#include "OturumDuzenegi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QByteArray dosyaOzeti(const QString& yol) {
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

QString yaz(const QString& yol, qint64 boyut) {
  QFile f(yol);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray parca(1 << 20, Qt::Uninitialized);
  quint32 x = 88172645u;
  for (qint64 yazilan = 0; yazilan < boyut;) {
    for (char& c : parca) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = char(x);
    }
    const qint64 n = std::min<qint64>(parca.size(), boyut - yazilan);
    f.write(parca.constData(), n);
    yazilan += n;
  }
  return yol;
}

TEST(DosyaGonderimiOturum, GercekKanaldanSinirliTamponlaVeAlimKapaninca) {
  OturumDuzenegi d;
  QString neden;
  ASSERT_TRUE(d.kur(&neden)) << neden.toStdString();
  const QString klasor = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/Zelvano");
  const QString kaynak = d.ortam.yol(QStringLiteral("kaynak"));
  QDir().mkpath(kaynak);
  DosyaGonderimi& g = d.izleyici->dosyaGonderimi();
  ASSERT_TRUE(bekle([&] { return d.izleyici->dosyaGonderilebilir(); }, 5000));

  std::vector<DosyaGonderimi::Dosya> sonuclar;
  QObject::connect(&g, &DosyaGonderimi::sonuclandi, [&](const DosyaGonderimi::Dosya& s) { sonuclar.push_back(s); });
  // What waits in the real channel, sampled as the sender moves on.
  quint64 enCok = 0;
  QObject::connect(&g, &DosyaGonderimi::degisti, [&] {
    if (d.dosyaKanali) enCok = std::max(enCok, d.dosyaKanali->bufferedAmount());
  });

  const QString buyuk = yaz(kaynak + QStringLiteral("/buyuk.bin"), 80 * (1 << 20) + 321);
  ASSERT_EQ(g.ekle({buyuk}), 1);
  ASSERT_TRUE(bekle([&] { return sonuclar.size() == 1; }, 120000));
  ASSERT_EQ(sonuclar[0].durum, DosyaGonderimi::Durum::gonderildi) << sonuclar[0].mesaj.toStdString();
  EXPECT_EQ(dosyaOzeti(klasor + QStringLiteral("/buyuk.bin")), dosyaOzeti(buyuk));
  EXPECT_GT(enCok, 0u);
  EXPECT_LE(enCok, DosyaGonderimi::tamponSiniri + DosyaGonderimi::parcaBoyutu);
  EXPECT_TRUE(d.izleyiciIzi.contains(QStringLiteral("dosya gönderildi: buyuk.bin -> buyuk.bin")));

  // Half-way through the next one the host's user turns reception off.
  const QString ikinci = yaz(kaynak + QStringLiteral("/ikinci.bin"), 200 * (1 << 20));
  bool kapatildi = false;
  QObject::connect(&g, &DosyaGonderimi::degisti, [&] {
    if (!kapatildi && g.suanki() && g.suanki()->gonderilen > (24 << 20)) {
      kapatildi = true;
      d.host->oturum()->dosyaIzniDegistir(false);
    }
  });
  ASSERT_EQ(g.ekle({ikinci}), 1);
  ASSERT_TRUE(bekle([&] { return sonuclar.size() == 2; }, 120000));
  ASSERT_TRUE(kapatildi);
  EXPECT_EQ(sonuclar[1].durum, DosyaGonderimi::Durum::basarisiz);
  // The host ends the running transfer as "session closed"; with its switch
  // state already known the viewer says what happened.
  const QStringList olasi = {QString::fromUtf8("Karşı taraf dosya alımını kapattı."), QString::fromUtf8("Oturum kapandı.")};
  EXPECT_TRUE(olasi.contains(sonuclar[1].mesaj)) << sonuclar[1].mesaj.toStdString();
  EXPECT_FALSE(QFile::exists(klasor + QStringLiteral("/ikinci.bin")));
  // The host tells the viewer its reception is off: nothing more can be queued from the screen.
  EXPECT_TRUE(bekle([&] { return !d.izleyici->dosyaAlimiAcik; }, 5000));
  EXPECT_FALSE(d.izleyici->dosyaGonderilebilir());
  // And back on.
  d.host->oturum()->dosyaIzniDegistir(true);
  EXPECT_TRUE(bekle([&] { return d.izleyici->dosyaGonderilebilir(); }, 5000));
}

}  // namespace
