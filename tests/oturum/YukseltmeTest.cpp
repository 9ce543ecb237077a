// A restart with administrator rights during a real session, with a stand-in
// pkexec: refused, the viewer is told why on the control channel and the
// session goes on; allowed, the session ends with "HostYukseltiliyor", the
// process makes way (exit code 10), and the next copy in the same data folder
// comes online with the same password, so the viewer gets back in with it.
#include "OturumDuzenegi.h"
#include "SahtePkexec.h"

#include "cekirdek/CihazKimligi.h"
#include "cekirdek/HataKancalari.h"
#include "platform/Yukseltme.h"
#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

class YukseltmeOturumu : public ::testing::Test {
 protected:
  void SetUp() override {
    QString neden;
    ASSERT_TRUE(d.kur(&neden)) << neden.toStdString();
    d.host->surecBitir = [this](int kod) { cikisKodlari.push_back(kod); };
    d.kontrolDinle(kontrol);
  }

  // The viewer asks for administrator rights; a host that runs elevated
  // already ignores it, and the request is then made the way the strip sees it.
  void yukseltmeIste() {
    d.gonder(Json::parse(R"({"t":"yukseltIste"})"));
    if (d.host->yukseltilmis) {
      bekle([] { return false; }, 500);
      ASSERT_FALSE(d.host->oturum()->yukseltmeIsteyen.has_value());
      d.host->oturum()->yukseltmeIsteyen = QStringLiteral("1.0");
    } else {
      ASSERT_TRUE(bekle([&] { return d.host->oturum()->yukseltmeIsteyen.has_value(); }, 5000));
    }
  }

  std::optional<Json> kontrolBekle(const char* tur, int sureMs = 10000) {
    std::optional<Json> bulunan;
    bekle(
        [&] {
          for (const Json& m : kontrol)
            if (m.value("t", std::string()) == tur) bulunan = m;
          return bulunan.has_value();
        },
        sureMs);
    return bulunan;
  }

  QString devirDosyasi() const { return d.ayarlar->veriKlasoru + QStringLiteral("/parola-devri.bin"); }

  OturumDuzenegi d;
  std::vector<Json> kontrol;
  std::vector<int> cikisKodlari;
};

TEST_F(YukseltmeOturumu, ReddedilinceIzleyiciNedeniAlirOturumSurer) {
  SahtePkexec pkexec(SahtePkexec::Davranis::reddet, 200);
  yukseltmeIste();
  const QString parola = d.host->parola;
  bitir(d.host->yukselt(), 20000);
  const auto sonuc = kontrolBekle("yukseltSonuc");
  ASSERT_TRUE(sonuc.has_value());
  EXPECT_EQ((*sonuc)["basarili"], false);
  EXPECT_EQ((*sonuc)["mesaj"], "Yönetici izni verilmedi.");
  EXPECT_EQ(d.host->mesaj, QString::fromUtf8("Yönetici izni verilmedi."));
  EXPECT_FALSE(d.host->oturum()->yukseltmeIsteyen.has_value());
  // The session goes on as it was.
  EXPECT_EQ(d.izleyici->durum, GoruntuleyiciDurum::bagli);
  EXPECT_TRUE(d.host->aktifOturum.has_value());
  EXPECT_EQ(d.host->parola, parola);
  EXPECT_EQ(d.host->durum, HostDurum::cevrimici);
  EXPECT_FALSE(QFile::exists(devirDosyasi()));
  EXPECT_TRUE(cikisKodlari.empty());
  EXPECT_EQ(pkexec.cagriSayisi(), 1);
}

TEST_F(YukseltmeOturumu, IzinVerilinceIzleyiciAyniParolaylaYenidenBaglanir) {
  SahtePkexec pkexec(SahtePkexec::Davranis::bitti, 200);
  yukseltmeIste();
  const QString parola = d.host->parola;
  const QString cihazNo = *d.host->cihazNo;
  bitir(d.host->yukselt(), 20000);
  EXPECT_EQ(cikisKodlari, std::vector<int>{Yukseltme::devirCikisKodu});
  EXPECT_EQ(d.host->hub, nullptr);
  EXPECT_FALSE(d.host->aktifOturum.has_value());
  // A successful restart sends no answer on the channel; the session ends through the hub.
  ASSERT_TRUE(bekle([&] { return d.izleyici->durum == GoruntuleyiciDurum::bitti; }, 10000))
      << goruntuleyiciDurumAdi(d.izleyici->durum).toStdString();
  EXPECT_EQ(d.izleyici->mesaj, QString::fromUtf8("Karşı taraf uygulamayı yönetici olarak yeniden başlatıyor. Birkaç "
                                                 "saniye sonra aynı parolayla yeniden bağlanın."));
  EXPECT_FALSE(kontrolBekle("yukseltSonuc", 300).has_value());
  ASSERT_TRUE(QFile::exists(devirDosyasi()));

  // The next copy, in the same data folder, takes the password over.
  auto ikinci = std::make_unique<HostServisi>(*d.ayarlar);
  HataKancalari::arkaplanda(ikinci->baslat());
  ASSERT_TRUE(bekle([&] { return ikinci->durum == HostDurum::cevrimici; }, 20000))
      << ikinci->hata.value_or(QString()).toStdString();
  EXPECT_EQ(ikinci->parola, parola);
  EXPECT_EQ(ikinci->cihazNo, cihazNo);
  EXPECT_FALSE(QFile::exists(devirDosyasi()));
  EXPECT_FALSE(ikinci->devredilenParola.has_value());  // kept only until the identity was confirmed

  // The viewer gets back in with the password it had.
  const CihazKimligi k = bitir(CihazKimligi::hazirla(d.ortam.yol(QStringLiteral("izleyici")), d.sunucu.adres(), "1.0"));
  auto yeniIzleyici = std::make_unique<GoruntuleyiciServisi>(k, d.sunucu.adres(), QStringLiteral("1.0"));
  HataKancalari::arkaplanda(yeniIzleyici->baglan(cihazNo, parola));
  EXPECT_TRUE(bekle([&] { return yeniIzleyici->durum == GoruntuleyiciDurum::bagli; }, 45000))
      << goruntuleyiciDurumAdi(yeniIzleyici->durum).toStdString() << " "
      << yeniIzleyici->mesaj.value_or(QString()).toStdString();
  EXPECT_TRUE(ikinci->aktifOturum.has_value());

  if (yeniIzleyici->durum != GoruntuleyiciDurum::bitti && yeniIzleyici->durum != GoruntuleyiciDurum::hata)
    bitir(yeniIzleyici->bitir(), 10000);
  yeniIzleyici->dispose();
  if (ikinci->aktifOturum) bitir(ikinci->oturumuBitir(), 10000);
  yeniIzleyici.reset();
  ikinci.reset();
}

}  // namespace
