// A system-mode host serving the session channel and an interface-mode host
// steering it, in one process, against the real reference server: the
// interface shows what the system side publishes and its decisions take
// effect there.
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "PortalIstemcisi.h"
#include "TestIzleyici.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/KanalHatasi.h"
#include "cekirdek/OturumKanali.h"
#include "cekirdek/Saat.h"
#include "dil/Dil.h"
#include "host/ArayuzKanalIstemci.h"
#include "host/HostServisi.h"
#include "host/SistemKanalSunucu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using signalr::json;

namespace {

// Wall-clock time moved by the test: the interface sees the status age.
class KaymaliSaat : public Saat {
 public:
  qint64 kaymaMs = 0;
  QDateTime simdi() const override { return QDateTime::currentDateTime().addMSecs(kaymaMs); }
};

class KanalKipi : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  std::vector<std::unique_ptr<Ayarlar>> ayarlar;
  QString kanal;
  QByteArray eskiKanal;

  void SetUp() override {
    Dil::yukleHemen(QString("tr"));
    kanal = ortam.yol("kanal");
    QDir().mkpath(kanal);
    eskiKanal = qgetenv("ZELVANO_KANAL");
    qputenv("ZELVANO_KANAL", kanal.toUtf8());
  }
  void TearDown() override {
    if (eskiKanal.isEmpty())
      qunsetenv("ZELVANO_KANAL");
    else
      qputenv("ZELVANO_KANAL", eskiKanal);
  }

  std::unique_ptr<HostServisi> host(const QString& veri, QStringList ek) {
    ayarlar.push_back(bitir(Ayarlar::yukle(ek + QStringList{"--veri=" + ortam.yol(veri), "--sunucu=" + sunucu.adres()})));
    return std::make_unique<HostServisi>(*ayarlar.back());
  }

  // The system side online and serving the channel; the interface side mirroring it.
  struct Cift {
    std::unique_ptr<HostServisi> sistem, arayuz;
    std::unique_ptr<SistemKanalSunucu> kanalSunucu;
    int oneGetir = 0;
  };
  Cift kur(QStringList arayuzEk = {}, Saat* arayuzSaati = nullptr) {
    Cift c;
    c.sistem = host("sistem", {"--sistem", "--hizmet"});
    c.kanalSunucu = std::make_unique<SistemKanalSunucu>(*c.sistem, OturumKanali(kanal));
    bitir(c.kanalSunucu->baslat());
    HataKancalari::arkaplanda(c.sistem->baslat());
    EXPECT_TRUE(bekle([&] { return c.sistem->durum == HostDurum::cevrimici; }, 15000));
    c.arayuz = host("arayuz", QStringList{"--arayuz"} + arayuzEk);
    if (arayuzSaati) c.arayuz->saatAyarla(arayuzSaati);
    c.arayuz->pencereyiOneGetir = [p = &c.oneGetir] { ++*p; };
    HataKancalari::arkaplanda(c.arayuz->baslat());
    EXPECT_TRUE(bekle([&] { return c.arayuz->durum == HostDurum::cevrimici && c.arayuz->cihazNo == c.sistem->cihazNo; },
                      10000));
    return c;
  }
};

TEST_F(KanalKipi, ArayuzSistemiGosterirVeKararlariIletir) {
  Cift c = kur();
  ASSERT_TRUE(c.sistem->kanalKipi);
  EXPECT_TRUE(c.sistem->yetenekler().dosya);  // files are received into the channel
  EXPECT_TRUE(QFileInfo(kanal + "/indirilen").isDir());
  EXPECT_EQ(c.arayuz->parola, c.sistem->parola);
  EXPECT_FALSE(c.arayuz->hata.has_value());

  // A viewer asks and proves the password: the card shows in the interface, which comes forward once.
  TestIzleyici v(sunucu.adres(), ortam.yol("izleyici"));
  QString oturum = v.iste(*c.sistem->cihazNo);
  auto soru = v.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value());
  v.yanitla(oturum, QString::fromStdString((*soru)[1]), c.arayuz->parola);
  ASSERT_TRUE(bekle([&] { return c.arayuz->istek && c.arayuz->istek->dogrulandi; }, 5000));
  EXPECT_EQ(c.arayuz->istek->oturumKimligi, oturum);
  EXPECT_EQ(c.oneGetir, 1);

  // Refused in the interface: the system side refuses the viewer.
  bitir(c.arayuz->reddet());
  auto red = v.olay("BaglantiReddedildi");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ((*red)[1], "Reddedildi");
  EXPECT_TRUE(bekle([&] { return !c.arayuz->istek.has_value(); }, 3000));

  // Asked again and accepted in the interface: nothing changes there until the system side says so.
  oturum = v.iste(*c.sistem->cihazNo);
  soru = v.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value());
  v.yanitla(oturum, QString::fromStdString((*soru)[1]), c.arayuz->parola);
  ASSERT_TRUE(bekle([&] { return c.arayuz->istek && c.arayuz->istek->dogrulandi; }, 5000));
  bitir(c.arayuz->kabulEt());
  EXPECT_FALSE(c.arayuz->aktifOturum.has_value());
  ASSERT_TRUE(v.olay("BaglantiKabulEdildi").has_value());
  // This process has no screen: the system side ends the session itself and the interface follows.
  ASSERT_TRUE(v.olay("OturumBitti").has_value());
  EXPECT_TRUE(bekle([&] { return !c.arayuz->aktifOturum && !c.arayuz->istek && c.arayuz->parola == c.sistem->parola; },
                    5000));
}

TEST_F(KanalKipi, AnahtarlarVeParolaSistemTarafindaDegisir) {
  Cift c = kur();
  const QString eski = c.sistem->parola;
  c.arayuz->parolaYenile();
  EXPECT_EQ(c.arayuz->parola, eski);  // only the next status brings the new one
  ASSERT_TRUE(bekle([&] { return c.sistem->parola != eski && c.arayuz->parola == c.sistem->parola; }, 5000));

  ASSERT_TRUE(c.sistem->kontrolIzni());
  c.arayuz->kontrolIzniDegistir(false);
  EXPECT_FALSE(c.arayuz->kontrolIzni());
  ASSERT_TRUE(bekle([&] { return !c.sistem->kontrolIzni(); }, 5000));
  c.arayuz->kontrolIzniDegistir(true);
  ASSERT_TRUE(bekle([&] { return c.sistem->kontrolIzni(); }, 5000));
}

TEST_F(KanalKipi, HubCagrilariYalnizHesapYontemleriIcin) {
  Cift c = kur();
  ArayuzKanalIstemci* k = c.arayuz->arayuzIstemci();
  ASSERT_NE(k, nullptr);
  // An account call reaches the hub as this device (not linked to an account here).
  const json durum = bitir(k->hubCagir("HesapDurumu", json::array()));
  EXPECT_TRUE(durum.is_object()) << durum.dump();
  // The session's own calls do not go through the channel.
  try {
    bitir(k->hubCagir("Kabul", json::array({"x"})));
    ADD_FAILURE() << "Kabul went through the channel";
  } catch (const KanalHatasi& e) {
    EXPECT_EQ(e.mesaj(), QString::fromUtf8("Bu işlem hizmet üzerinden yapılamaz."));
  }
}

// Linking and removal made in the interface take effect in the system
// process, whose store is the one that admits viewers.
TEST_F(KanalKipi, HesapBaglamaVeKaldirmaSistemTarafindaGecerli) {
  QByteArray cikti;
  ASSERT_EQ(sunucu.yonet({"hesap-ekle", "--eposta", "ali@ornek.com", "--ad", "Ali"}, "Parola-123\n", &cikti), 0);
  PortalIstemcisi portal(sunucu.adres());
  const QString belirtec = portal.girisYap("ali@ornek.com", "Parola-123");
  ASSERT_FALSE(belirtec.isEmpty());
  Cift c = kur();
  const auto [tamam, metin] = bitir(c.arayuz->hesabaBagla(portal.eslemeKodu(belirtec)));
  ASSERT_TRUE(tamam) << metin.toStdString();
  const qint64 no = PortalIstemcisi::hesapNo(belirtec);
  ASSERT_TRUE(bekle([&] { return c.sistem->yetkililer && c.sistem->yetkililer->iceriyor(no); }, 5000));

  // The system side admits the account with nobody asked.
  {
    TestIzleyici v(sunucu.adres(), ortam.yol("v1"), belirtec);
    v.iste(*c.sistem->cihazNo);
    ASSERT_TRUE(v.olay("BaglantiKabulEdildi").has_value());
    EXPECT_FALSE(v.olay("DogrulamaMesaji", 0).has_value());
    ASSERT_TRUE(v.olay("OturumBitti").has_value());  // no screen in this process
  }
  ASSERT_TRUE(bekle([&] { return !c.sistem->aktifOturum; }, 5000));

  EXPECT_EQ(bitir(c.arayuz->hesapYetkisiniKaldir(no)), std::nullopt);
  ASSERT_TRUE(bekle([&] { return !c.sistem->yetkililer->iceriyor(no); }, 5000));
  TestIzleyici v(sunucu.adres(), ortam.yol("v2"), belirtec);
  v.iste(*c.sistem->cihazNo);
  EXPECT_TRUE(v.olay("DogrulamaMesaji").has_value());
}

TEST_F(KanalKipi, SistemSusuncaUyariVeGeriGelince) {
  KaymaliSaat saat;
  Cift c = kur({}, &saat);
  ASSERT_EQ(c.arayuz->durum, HostDurum::cevrimici);
  // The system side stops writing for 9 s, as far as the interface can tell.
  saat.kaymaMs = 9000;
  bitir(c.arayuz->arayuzIstemci()->oku());
  EXPECT_EQ(c.arayuz->durum, HostDurum::baglantiYok);
  EXPECT_EQ(c.arayuz->hata, QString::fromUtf8("Onaysız erişim hizmeti çalışmıyor; Ayarlar → Onar."));
  saat.kaymaMs = 0;
  ASSERT_TRUE(bekle([&] { return c.arayuz->durum == HostDurum::cevrimici; }, 5000));
  EXPECT_FALSE(c.arayuz->hata.has_value());
}

TEST_F(KanalKipi, KanalYoksaMetinGosterir) {
  qputenv("ZELVANO_KANAL", ortam.yol("olmayan-kanal").toUtf8());
  auto a = host("arayuz", {"--arayuz"});
  bitir(a->baslat());
  EXPECT_EQ(a->durum, HostDurum::hata);
  EXPECT_EQ(a->hata, QString::fromUtf8("Oturum kanalı bulunamadı."));
  EXPECT_EQ(a->arayuzIstemci(), nullptr);
}

TEST_F(KanalKipi, AlinanDosyalarIndirilenlereTasinir) {
  Cift c = kur();
  const QString indirilen = kanal + "/indirilen";
  const QString hedef = ortam.yol("indirilenler");
  QDir().mkpath(hedef);
  c.arayuz->arayuzIstemci()->indirilenlerKlasoru = [hedef]() -> QCoro::Task<QString> { co_return hedef; };
  const auto yaz = [](const QString& yol, const QByteArray& veri) {
    QFile f(yol);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(veri);
  };
  yaz(hedef + "/rapor.pdf", "eski");
  yaz(indirilen + "/.parca.indiriliyor", "yarim");
  yaz(indirilen + "/rapor.pdf", "yeni");
  ASSERT_TRUE(bekle([&] { return QFile::exists(hedef + "/rapor (1).pdf"); }, 5000));
  QFile f(hedef + "/rapor (1).pdf");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "yeni");
  EXPECT_FALSE(QFile::exists(indirilen + "/rapor.pdf"));
  EXPECT_TRUE(QFile::exists(indirilen + "/.parca.indiriliyor"));  // still being received
  EXPECT_EQ(c.arayuz->mesaj, QString::fromUtf8("Dosya alındı: ") + hedef + "/rapor (1).pdf");
}

TEST_F(KanalKipi, KanalKlasoruGidinceUyariDonuncaDevam) {
  Cift c = kur();
  // The folder removed and a plain file in its place: nothing can be written or read there.
  ASSERT_TRUE(QDir(kanal).removeRecursively());
  {
    QFile engel(kanal);
    ASSERT_TRUE(engel.open(QIODevice::WriteOnly));
  }
  // The interface does not freeze at "online": the service warning within the status's lifetime.
  ASSERT_TRUE(bekle([&] { return c.arayuz->durum == HostDurum::baglantiYok; }, 12000));
  EXPECT_EQ(c.arayuz->hata, QString::fromUtf8("Onaysız erişim hizmeti çalışmıyor; Ayarlar → Onar."));
  // A decision that cannot be written is not silently dropped: the user is told.
  c.arayuz->parolaYenile();
  ASSERT_TRUE(c.arayuz->mesaj.has_value());
  EXPECT_TRUE(c.arayuz->mesaj->startsWith(QString::fromUtf8("Hizmete iletilemedi: "))) << c.arayuz->mesaj->toStdString();
  // The system side kept serving; once the place is free its next write brings the folder back.
  EXPECT_EQ(c.sistem->durum, HostDurum::cevrimici);
  ASSERT_TRUE(QFile::remove(kanal));
  ASSERT_TRUE(bekle([&] { return c.arayuz->durum == HostDurum::cevrimici; }, 6000));
  const QString eski = c.sistem->parola;
  c.arayuz->parolaYenile();
  ASSERT_TRUE(bekle([&] { return c.sistem->parola != eski && c.arayuz->parola == c.sistem->parola; }, 5000));
}

TEST_F(KanalKipi, IkiArayuzAyniDurumuGosterirIkisininKomutuIsler) {
  Cift c = kur();
  auto ikinci = host("arayuz2", {"--arayuz"});
  HataKancalari::arkaplanda(ikinci->baslat());
  ASSERT_TRUE(bekle([&] { return ikinci->durum == HostDurum::cevrimici && ikinci->parola == c.sistem->parola; }, 10000));
  const QString eski = c.sistem->parola;
  ikinci->parolaYenile();
  ASSERT_TRUE(bekle([&] { return c.sistem->parola != eski; }, 5000));
  ASSERT_TRUE(bekle([&] { return c.arayuz->parola == c.sistem->parola && ikinci->parola == c.sistem->parola; }, 5000));
  c.arayuz->kontrolIzniDegistir(false);
  ASSERT_TRUE(bekle([&] { return !c.sistem->kontrolIzni() && !ikinci->kontrolIzni(); }, 5000));
}

// The system side's command rules on a host that is not online.
TEST_F(KanalKipi, KomutKurallariCevrimdisiHostta) {
  auto h = host("sistem", {"--sistem", "--hizmet"});
  SistemKanalSunucu k(*h, OturumKanali(kanal));
  bitir(k.baslat());
  OturumKanali arayuz(kanal);
  const auto komut = [&](KomutTuru t, std::optional<QString> oturum = {}, std::optional<bool> acik = {}) {
    KanalKomutu c;
    c.t = t;
    c.oturum = std::move(oturum);
    c.acik = acik;
    arayuz.komutYolla(c);
    bitir(k.komutlariIsle());
  };
  HubSozlesmesi::BaglantiIstegiMesaji m;
  m.oturumKimligi = "istek-2";
  m.istemciAdi = "ayse";
  h->istek = BaglantiIstegi(m, "soru");
  h->istek->dogrulandi = true;

  // A "kabul" naming an older request does nothing, but the status is written again.
  QFile::remove(kanal + "/durum.json");
  komut(KomutTuru::kabul, QString("istek-1"));
  ASSERT_TRUE(h->istek.has_value());
  EXPECT_TRUE(QFile::exists(kanal + "/durum.json"));
  // "kontrol" without a value leaves the switch as it is.
  const bool once = h->kontrolIzni();
  komut(KomutTuru::kontrol);
  EXPECT_EQ(h->kontrolIzni(), once);
  komut(KomutTuru::kontrol, {}, !once);
  EXPECT_EQ(h->kontrolIzni(), !once);
  // "ret" for the pending one: gone, and the status says so.
  komut(KomutTuru::ret, QString("istek-2"));
  EXPECT_FALSE(h->istek.has_value());
  const std::optional<OturumDurumu> d = arayuz.durumOku();
  ASSERT_TRUE(d.has_value());
  EXPECT_FALSE(d->istek.has_value());
  EXPECT_EQ(d->kontrolAcik, !once);
  EXPECT_FALSE(d->cevrimici);

  // A call while not online is answered with the error within the same pass.
  arayuz.cagriYolla(1, "HesapDurumu", json::array());
  bitir(k.komutlariIsle());
  try {
    arayuz.yanitAl(1);
    ADD_FAILURE() << "no error reply";
  } catch (const KanalHatasi& e) {
    EXPECT_EQ(e.mesaj(), QString::fromUtf8("Sunucuya bağlı değil."));
  }
}

}  // namespace
