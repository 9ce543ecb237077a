// Someone guessing this host's password is told to its user: a notice the
// screens show once and a line in the session history, which is kept in the
// data folder. Neither carries what was typed.
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "host/HostServisi.h"
#include "host/OturumGecmisi.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using D = GoruntuleyiciDurum;

TEST(YanlisParolaBildirimi, BildirimVeGecmisKaydiParolasiz) {
  Dil::yukleHemen(QString("tr"));
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  auto ayarlar = bitir(Ayarlar::yukle({"--veri=" + ortam.yol("host"), "--sunucu=" + sunucu.adres(), "--kvkk-otomatik",
                                       "--tani-gunlugu=" + ortam.yol("tani.log")}));
  HostServisi host(*ayarlar);
  int bildirimler = 0;
  QObject::connect(&host, &HostServisi::degisti, [&] { bildirimler += host.mesaj.has_value(); });
  HataKancalari::arkaplanda(host.baslat());
  ASSERT_TRUE(bekle([&] { return host.durum == HostDurum::cevrimici; }, 15000));
  EXPECT_TRUE(host.gecmis.kayitlar().isEmpty());
  const QString parola = host.parola;

  QDir().mkpath(ortam.yol("izleyici"));
  const CihazKimligi kimlik = bitir(CihazKimligi::hazirla(ortam.yol("izleyici"), sunucu.adres(), "1.0"));
  GoruntuleyiciServisi g(kimlik, sunucu.adres(), "1.0");
  HataKancalari::arkaplanda(g.baglan(*host.cihazNo, QString()));
  ASSERT_TRUE(bekle([&] { return g.durum == D::parolaGerekli; }, 10000));
  const QString oturum = *g.oturumKimligi;
  bitir(g.parolaGonder(QStringLiteral("OOOOOO")));
  ASSERT_TRUE(bekle([&] { return !host.istek.has_value() && !host.gecmis.kayitlar().isEmpty(); }, 10000));

  // The notice names who tried, by name and grouped number.
  ASSERT_TRUE(host.mesaj.has_value());
  const QString no = kimlik.cihazNo;
  const QString grup = no.left(3) + ' ' + no.mid(3, 3) + ' ' + no.mid(6);
  EXPECT_TRUE(host.mesaj->contains(grup)) << host.mesaj->toStdString();
  EXPECT_TRUE(host.mesaj->endsWith(QString::fromUtf8(" bu cihaza yanlış parolayla bağlanmayı denedi.")))
      << host.mesaj->toStdString();
  EXPECT_GE(bildirimler, 1);

  const OturumGecmisi::Kayit k = host.gecmis.kayitlar().back();
  EXPECT_EQ(k.tur, OturumGecmisi::Tur::yanlisParola);
  EXPECT_EQ(k.istemciCihazNo, no);
  EXPECT_EQ(k.oturum, oturum);
  EXPECT_TRUE(k.zaman.isValid());
  EXPECT_EQ(host.parola, parola);  // a wrong proof keeps the password

  // Kept in the data folder: a new start reads it back.
  const QString dosya = QDir(ayarlar->veriKlasoru).filePath("oturum-gecmisi.json");
  const OturumGecmisi okunan(dosya);
  ASSERT_EQ(okunan.kayitlar().size(), 1);
  EXPECT_EQ(okunan.kayitlar()[0].tur, OturumGecmisi::Tur::yanlisParola);
  EXPECT_EQ(okunan.kayitlar()[0].istemciCihazNo, no);

  // The right password next, on the viewer's card that asks again: the session
  // it opens is in the history too.
  ASSERT_TRUE(bekle([&] { return g.durum == D::parolaGerekli && g.parolaHatasi.has_value(); }, 10000));
  bitir(g.parolaGonder(parola));
  ASSERT_TRUE(bekle([&] { return host.istek && host.istek->dogrulandi; }, 10000));
  bitir(host.kabulEt());
  ASSERT_EQ(host.gecmis.kayitlar().size(), 2);
  EXPECT_EQ(host.gecmis.kayitlar().back().tur, OturumGecmisi::Tur::baglandi);
  bitir(g.bitir());
  bekle([&] { return !host.aktifOturum.has_value(); }, 5000);

  // Nothing that was typed or proved is written anywhere on the host.
  QFile f(dosya);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray gecmisMetni = f.readAll();
  QFile t(ortam.yol("tani.log"));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QByteArray taniMetni = t.readAll();
  for (const QByteArray& gizli : {QByteArray("OOOOOO"), parola.toUtf8()}) {
    EXPECT_FALSE(gecmisMetni.contains(gizli)) << gizli.toStdString();
    EXPECT_FALSE(taniMetni.contains(gizli)) << gizli.toStdString();
  }
}

}  // namespace
