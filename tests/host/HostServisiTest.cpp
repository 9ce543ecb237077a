#include "GeciciOrtam.h"
#include "UygulamaServisleri.h"
#include "ReferansSunucu.h"
#include "TestIzleyici.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/CihazKimligi.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/JsonDosya.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "host/HostServisi.h"
#include "protokol/ParolaKaniti.h"
#include "signalr/HubConnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using signalr::HubConnection;
using signalr::json;

namespace {

class HostServisiTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu;
  std::vector<std::unique_ptr<Ayarlar>> ayarlar;

  void SetUp() override { Dil::yukleHemen(QString("tr")); }

  std::unique_ptr<HostServisi> host(QStringList ek = {}, const QString& veri = "host") {
    // Options given by the test come first: the first occurrence of an option wins.
    ayarlar.push_back(bitir(Ayarlar::yukle(ek + QStringList{"--veri=" + ortam.yol(veri), "--sunucu=" + sunucu.adres() + "/",
                                                            "--durum-dosyasi=" + ortam.yol(veri + "-durum.json")})));
    auto h = std::make_unique<HostServisi>(*ayarlar.back());
    h->hubAyarlari.yenidenBaglanmaGecikmeleri = {0ms, 200ms, 500ms, 1000ms, 2000ms};
    h->hubAyarlari.tavan = 1000ms;
    return h;
  }
  static bool cevrimiciOl(HostServisi& h) {
    HataKancalari::arkaplanda(h.baslat());
    return bekle([&] { return h.durum == HostDurum::cevrimici || h.durum == HostDurum::hata; }, 15000) &&
           h.durum == HostDurum::cevrimici;
  }
  json durumDosyasi(const QString& veri = "host") {
    return JsonDosya::oku(ortam.yol(veri + "-durum.json")).value_or(json());
  }
};

TEST_F(HostServisiTest, CevrimiciOlurVeDurumDosyasiniYazar) {
  auto h = host();
  ASSERT_TRUE(cevrimiciOl(*h)) << (h->hata ? h->hata->toStdString() : "");
  ASSERT_TRUE(h->cihazNo.has_value());
  EXPECT_TRUE(CihazKimligi::dokuzRakamMi(*h->cihazNo));
  const json d = durumDosyasi();
  EXPECT_EQ(d["durum"], "cevrimici");
  EXPECT_EQ(QString::fromStdString(d["cihazNo"]), *h->cihazNo);
  EXPECT_TRUE(QRegularExpression("^[A-HJ-NP-Z2-9]{6}$").match(QString::fromStdString(d["parola"])).hasMatch());
  EXPECT_TRUE(d["hata"].is_null());
  EXPECT_TRUE(d["oturum"].is_null());
  EXPECT_EQ(d["bagli"], false);
  std::vector<std::string> anahtarlar;
  for (const auto& [k, v] : d.items()) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"cihazNo", "parola", "durum", "hata", "oturum", "bagli", "girdiler",
                                                  "aktifEkran", "dosyaIzni", "yukseltilmis", "reklam", "surum",
                                                  "guncelleme", "guncellemeHatasi", "yukseltmeIsteyen", "ekranSayisi",
                                                  "goruntuleyici", "goruntuleyiciMesaj"}));
  // The same data folder keeps its number across starts.
  const QString no = *h->cihazNo;
  h.reset();
  auto h2 = host();
  ASSERT_TRUE(cevrimiciOl(*h2));
  EXPECT_EQ(*h2->cihazNo, no);
}

TEST_F(HostServisiTest, SunucuYokkenHataVeYenidenDene) {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  const QString kapali = QString("--sunucu=http://127.0.0.1:%1").arg(s.serverPort());
  s.close();
  auto h = host({kapali});  // the first --sunucu= wins
  EXPECT_FALSE(cevrimiciOl(*h));
  EXPECT_EQ(h->durum, HostDurum::hata);
  ASSERT_TRUE(h->hata.has_value());
  EXPECT_EQ(baglantiHatasiCoz(*h->hata, QString("127.0.0.1")).kod, QString("BAGLANTI")) << h->hata->toStdString();
  EXPECT_EQ(durumDosyasi()["durum"], "hata");
  const QString ilkParola = h->parola;
  EXPECT_FALSE(cevrimiciOl(*h));  // "Yeniden dene" runs the whole start again
  EXPECT_NE(h->parola, ilkParola);

  auto sabit = host({kapali, "--parola=SABIT1"}, "sabit");
  EXPECT_FALSE(cevrimiciOl(*sabit));
  EXPECT_FALSE(cevrimiciOl(*sabit));
  EXPECT_EQ(sabit->parola, "SABIT1");
}

TEST_F(HostServisiTest, OtomatikKabulIleOturumVeBitis) {
  auto h = host({"--otomatik-kabul", "--tani-gunlugu=" + ortam.yol("tani.log")});
  ASSERT_TRUE(cevrimiciOl(*h));
  TestIzleyici v(sunucu.adres(), ortam.yol("izleyici"));
  const QString oturum = v.iste(*h->cihazNo);
  const auto soru = v.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value());
  EXPECT_EQ(QString::fromStdString((*soru)[0]), oturum);
  // Lower case with a blank in the middle still proves the password.
  const QString parola = h->parola;
  v.yanitla(oturum, QString::fromStdString((*soru)[1]), parola.left(3).toLower() + " " + parola.mid(3).toLower());
  ASSERT_TRUE(v.olay("BaglantiKabulEdildi").has_value());
  // This test process has no screen to share: the host reports it and ends the
  // session itself, cleaning up and showing a new password.
  auto bitti = v.olay("OturumBitti");
  ASSERT_TRUE(bitti.has_value());
  EXPECT_EQ(QString::fromStdString((*bitti)[0]), oturum);
  EXPECT_EQ((*bitti)[1], "HostKapatti");
  ASSERT_TRUE(bekle([&] { return !h->aktifOturum.has_value(); }, 5000));
  EXPECT_EQ(h->hata, QString::fromUtf8("Ekran paylaşımı başlatılamadı: Paylaşılacak ekran bulunamadı."));
  EXPECT_NE(h->parola, parola);
  EXPECT_TRUE(durumDosyasi()["oturum"].is_null());
  EXPECT_EQ(QString::fromStdString(durumDosyasi()["parola"]), h->parola);

  // No secret in any log: neither the password, nor the proof, nor the device seed.
  QFile tani(ortam.yol("tani.log"));
  ASSERT_TRUE(tani.open(QIODevice::ReadOnly));
  const QByteArray taniMetni = tani.readAll();
  EXPECT_TRUE(taniMetni.contains("oturum bitti"));
  const QByteArray sunucuGunlugu = sunucu.gunluk();
  const QByteArray tohum = QByteArray(reinterpret_cast<const char*>(h->kimlik->anahtarCifti->tohum.data()), 32).toBase64();
  for (const QByteArray& gizli : {parola.toUtf8(), parola.toLower().toUtf8(), tohum, v.sonKanit.toUtf8()}) {
    EXPECT_FALSE(taniMetni.contains(gizli)) << gizli.toStdString();
    EXPECT_FALSE(sunucuGunlugu.contains(gizli)) << gizli.toStdString();
  }
}

TEST_F(HostServisiTest, KartBekler_RedVeYanlisParola) {
  auto h = host();
  int oneGetir = 0;
  h->pencereyiOneGetir = [&] { ++oneGetir; };
  ASSERT_TRUE(cevrimiciOl(*h));
  QString parola = h->parola;

  // Wrong password: refused with ParolaHatali, password unchanged.
  TestIzleyici v(sunucu.adres(), ortam.yol("izleyici"));
  QString oturum = v.iste(*h->cihazNo);
  auto soru = v.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value());
  v.yanitla(oturum, QString::fromStdString((*soru)[1]), "YANLIS");
  auto red = v.olay("BaglantiReddedildi");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ((*red)[1], "ParolaHatali");
  EXPECT_TRUE(bekle([&] { return !h->istek.has_value(); }, 3000));
  EXPECT_EQ(h->parola, parola);

  // Right password without automatic acceptance: the request waits on the card.
  oturum = v.iste(*h->cihazNo);
  soru = v.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value());
  EXPECT_TRUE(h->istek.has_value() && !h->istek->dogrulandi);
  v.yanitla(oturum, QString::fromStdString((*soru)[1]), parola);
  ASSERT_TRUE(bekle([&] { return h->istek && h->istek->dogrulandi; }, 5000));
  EXPECT_EQ(oneGetir, 1);
  EXPECT_FALSE(h->aktifOturum.has_value());

  // A second viewer meanwhile is told the host is busy.
  TestIzleyici v2(sunucu.adres(), ortam.yol("izleyici2"));
  v2.iste(*h->cihazNo);
  auto mesgul = v2.olay("BaglantiReddedildi");
  ASSERT_TRUE(mesgul.has_value());
  EXPECT_EQ((*mesgul)[1], "Mesgul");

  // The user refuses: the refused one knows the password, so it is renewed.
  bitir(h->reddet());
  red = v.olay("BaglantiReddedildi");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ((*red)[1], "Reddedildi");
  EXPECT_NE(h->parola, parola);
  parola = h->parola;

  // Once more, and the user accepts; then the host ends it.
  oturum = v.iste(*h->cihazNo);
  soru = v.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value());
  v.yanitla(oturum, QString::fromStdString((*soru)[1]), parola);
  ASSERT_TRUE(bekle([&] { return h->istek && h->istek->dogrulandi; }, 5000));
  bitir(h->kabulEt());
  ASSERT_TRUE(v.olay("BaglantiKabulEdildi").has_value());
  // Without a screen to share the host ends the accepted session itself.
  auto bitti = v.olay("OturumBitti");
  ASSERT_TRUE(bitti.has_value());
  EXPECT_EQ((*bitti)[1], "HostKapatti");
  EXPECT_TRUE(bekle([&] { return !h->aktifOturum.has_value(); }, 5000));
  EXPECT_NE(h->parola, parola);
}

// Someone who asks and never answers the password question does not make the
// host busy for the owner, who knows the password; the silent one is refused
// after the host's own time limit, and more than a few at once are refused.
TEST_F(HostServisiTest, KanitsizIstekKanitliyiEngellemez) {
  auto h = host();
  h->kanitsizSure = 2000ms;
  ASSERT_TRUE(cevrimiciOl(*h));
  TestIzleyici saldirgan(sunucu.adres(), ortam.yol("saldirgan"));
  const QString sessiz = saldirgan.iste(*h->cihazNo);
  ASSERT_TRUE(saldirgan.olay("DogrulamaMesaji").has_value());

  // The owner asks meanwhile: a question, not "Mesgul"; the right answer brings the card.
  TestIzleyici sahip(sunucu.adres(), ortam.yol("sahip"));
  const QString oturum = sahip.iste(*h->cihazNo);
  const auto soru = sahip.olay("DogrulamaMesaji");
  ASSERT_TRUE(soru.has_value()) << (sahip.olay("BaglantiReddedildi", 100) ? "refused" : "nothing");
  sahip.yanitla(oturum, QString::fromStdString((*soru)[1]), h->parola);
  ASSERT_TRUE(bekle([&] { return h->istek && h->istek->dogrulandi && h->istek->oturumKimligi == oturum; }, 5000));

  // The silent one runs out of time while the owner's card waits.
  const auto zaman = saldirgan.olay("BaglantiReddedildi", 6000);
  ASSERT_TRUE(zaman.has_value());
  EXPECT_EQ(QString::fromStdString((*zaman)[0]), sessiz);
  EXPECT_EQ((*zaman)[1], "ZamanAsimi");
  EXPECT_EQ(h->istek->oturumKimligi, oturum);

  // With a proven request on the card, a new asker is told the host is busy.
  TestIzleyici ucuncu(sunucu.adres(), ortam.yol("ucuncu"));
  ucuncu.iste(*h->cihazNo);
  const auto mesgul = ucuncu.olay("BaglantiReddedildi");
  ASSERT_TRUE(mesgul.has_value());
  EXPECT_EQ((*mesgul)[1], "Mesgul");
  bitir(h->reddet());
  ASSERT_TRUE(sahip.olay("BaglantiReddedildi").has_value());

  // Silent askers beyond the limit are refused at once (by the server, whose
  // own limit may be lower, or by this host).
  std::vector<std::unique_ptr<TestIzleyici>> sessizler;
  int soruAlan = 0, reddedilen = 0;
  const int toplam = int(HostServisi::kanitsizSiniri) + 2;
  for (int i = 0; i < toplam; ++i) {
    sessizler.push_back(std::make_unique<TestIzleyici>(sunucu.adres(), ortam.yol(QString("s%1").arg(i))));
    if (!sessizler.back()->isteyebilirse(*h->cihazNo)) ++reddedilen;
  }
  for (auto& s : sessizler) {
    if (s->olay("DogrulamaMesaji", 3000))
      ++soruAlan;
    else if (auto r = s->olay("BaglantiReddedildi", 100); r && (*r)[1] == "Mesgul")
      ++reddedilen;
  }
  EXPECT_LE(soruAlan, int(HostServisi::kanitsizSiniri) + 1);  // the pending one and those beside it
  EXPECT_EQ(soruAlan + reddedilen, toplam);
}

// A copy that is viewing another device is busy for anyone who asks it meanwhile.
TEST_F(HostServisiTest, BaskaCihaziIzlerkenGelenIstegeMesgul) {
  auto hedef = host({}, "hedef");
  ASSERT_TRUE(cevrimiciOl(*hedef));
  ayarlar.push_back(bitir(Ayarlar::yukle({"--veri=" + ortam.yol("izleyen"), "--sunucu=" + sunucu.adres()})));
  UygulamaServisleri izleyen(*ayarlar.back());
  ASSERT_TRUE(cevrimiciOl(izleyen.host));

  // Its viewer waits at the target's password question.
  HataKancalari::arkaplanda(izleyen.goruntuleyici.uzakBaglan(*hedef->cihazNo, QString()));
  ASSERT_TRUE(bekle([&] { return hedef->istek.has_value(); }, 10000));
  ASSERT_TRUE(izleyen.goruntuleyici.goruntuleyici);

  TestIzleyici v(sunucu.adres(), ortam.yol("ucuncu"));
  v.iste(*izleyen.host.cihazNo);
  auto mesgul = v.olay("BaglantiReddedildi");
  ASSERT_TRUE(mesgul.has_value());
  EXPECT_EQ((*mesgul)[1], "Mesgul");
  EXPECT_FALSE(izleyen.host.istek.has_value());

  // With the viewer closed the same copy asks for the password again.
  bitir(izleyen.goruntuleyici.kapat());
  v.iste(*izleyen.host.cihazNo);
  EXPECT_TRUE(v.olay("DogrulamaMesaji").has_value());
}

TEST_F(HostServisiTest, HubKopunca_YenidenBaglanirVeKimlikYenidenDogrulanir) {
  auto h = host();
  ASSERT_TRUE(cevrimiciOl(*h));
  QStringList durumlar;
  QObject::connect(h.get(), &HostServisi::degisti, [&] {
    const QString s = hostDurumAdi(h->durum) + ":" + h->hata.value_or("");
    if (durumlar.isEmpty() || durumlar.back() != s) durumlar << s;
  });
  sunucu.durdur();
  ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::baglantiYok; }, 5000));
  EXPECT_EQ(*h->hata, QString::fromUtf8("Sunucuya yeniden bağlanılıyor…"));
  sunucu.baslat();
  ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::cevrimici; }, 15000)) << durumlar.join(" | ").toStdString();
  EXPECT_EQ(durumDosyasi()["durum"], "cevrimici");

  // Past the first delays it keeps trying, for as long as it runs: back online
  // without a click, with the same password.
  const QString parola = h->parola;
  sunucu.durdur();
  ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::baglantiYok; }, 5000));
  bekle([] { return false; }, 5000);  // longer than all first delays together
  EXPECT_EQ(h->durum, HostDurum::baglantiYok);
  EXPECT_EQ(*h->hata, QString::fromUtf8("Sunucuya yeniden bağlanılıyor…"));
  sunucu.baslat();
  ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::cevrimici; }, 15000)) << durumlar.join(" | ").toStdString();
  EXPECT_EQ(h->parola, parola);
  EXPECT_FALSE(durumlar.join(" | ").contains(QString::fromUtf8("Sunucu bağlantısı kapandı."))) << durumlar.join(" | ").toStdString();
}

TEST_F(HostServisiTest, BaskaPenceredeAcildiVeEngellendi) {
  auto h = host();
  ASSERT_TRUE(cevrimiciOl(*h));
  // A second copy with the same data folder speaks for the same number.
  auto ikinci = host({}, "host");
  ASSERT_TRUE(cevrimiciOl(*ikinci));
  ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::hata; }, 5000));
  EXPECT_EQ(*h->hata, QString::fromUtf8("Bu cihaz başka bir pencerede açıldı."));

  QByteArray cikti;
  ASSERT_EQ(sunucu.yonet({"engelle", *ikinci->cihazNo}, {}, &cikti), 0) << cikti.toStdString();
  ASSERT_TRUE(bekle([&] { return ikinci->durum == HostDurum::hata; }, 5000));
  EXPECT_EQ(*ikinci->hata, QString::fromUtf8("Bu cihaz engellendi."));
  EXPECT_EQ(ikinci->hub, nullptr);
}

TEST_F(HostServisiTest, OnayEkraniBekletirYanitlarGonderilir) {
  const QString metin = ortam.yol("metin.txt");
  {
    QFile f(metin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Aydinlatma metni");
  }
  QByteArray cikti;
  ASSERT_EQ(sunucu.yonet({"kvkk-yayinla", "--tur", "1", "--baslik", "Aydinlatma", "--icerik-dosyasi", metin}, {}, &cikti), 0)
      << cikti.toStdString();
  ASSERT_EQ(sunucu.yonet({"kvkk-yayinla", "--tur", "2", "--baslik", "Riza", "--icerik-dosyasi", metin}, {}, &cikti), 0);

  auto h = host();
  HataKancalari::arkaplanda(h->baslat());
  ASSERT_TRUE(bekle([&] { return h->kvkkBekleyenler.size() == 2; }, 10000));
  EXPECT_EQ(h->durum, HostDurum::baslatiliyor);
  EXPECT_FALSE(h->cihazNo.has_value());  // start-up stopped before the identity
  EXPECT_EQ(h->kvkkBekleyenler[0].baslik, "Aydinlatma");
  EXPECT_EQ(h->kvkkBekleyenler[0].tur, 1);
  std::map<qint64, bool> yanitlar;
  yanitlar[h->kvkkBekleyenler[0].id] = true;
  yanitlar[h->kvkkBekleyenler[1].id] = false;
  HataKancalari::arkaplanda(h->kvkkYanitla(yanitlar));
  ASSERT_TRUE(bekle([&] { return h->durum == HostDurum::cevrimici; }, 15000));
  EXPECT_TRUE(h->kvkkBekleyenler.isEmpty());
  // The answers reach the server once online and are marked sent.
  ASSERT_TRUE(bekle(
      [&] {
        const json k = JsonDosya::oku(ortam.yol("host/kvkk.json")).value_or(json());
        if (!k.contains("yanitlar") || k["yanitlar"].size() != 2) return false;
        for (const auto& [id, y] : k["yanitlar"].items())
          if (y.value("gonderildi", false) != true) return false;
        return true;
      },
      8000));
  const json k = *JsonDosya::oku(ortam.yol("host/kvkk.json"));
  EXPECT_EQ(k["yanitlar"][std::to_string(yanitlar.begin()->first)]["kabul"], yanitlar.begin()->second);

  // Automatic consent never shows the screen.
  auto otomatik = host({"--kvkk-otomatik"}, "otomatik");
  ASSERT_TRUE(cevrimiciOl(*otomatik));
  const json ko = *JsonDosya::oku(ortam.yol("otomatik/kvkk.json"));
  for (const auto& [id, y] : ko["yanitlar"].items()) EXPECT_EQ(y["kabul"], true);

  // A broken store counts as empty: the notices are asked again.
  QFile bozuk(ortam.yol("host/kvkk.json"));
  ASSERT_TRUE(bozuk.open(QIODevice::WriteOnly));
  bozuk.write("{bozuk");
  bozuk.close();
  auto tekrar = host();
  HataKancalari::arkaplanda(tekrar->baslat());
  EXPECT_TRUE(bekle([&] { return tekrar->kvkkBekleyenler.size() == 2; }, 10000));
}

}  // namespace
