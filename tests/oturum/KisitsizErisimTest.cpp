// The grant during a real session: a viewer signed in to a portal account asks
// for unattended access on the control channel; granted, the server links the
// account to the host, the host keeps it among its authorised accounts and
// the next connection of that account is admitted without password or
// question. Refused, the viewer is told and nothing is linked.
#include "OturumDuzenegi.h"

#include "cekirdek/CihazKimligi.h"
#include "cekirdek/HataKancalari.h"
#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

class KisitsizErisim : public ::testing::Test {
 protected:
  void SetUp() override {
    QByteArray cikti;
    ASSERT_EQ(d.sunucu.yonet({"hesap-ekle", "--eposta", "ali@ornek.com", "--ad", "Ali"}, "Parola-123\n", &cikti), 0)
        << cikti.toStdString();
    belirtec = girisYap();
    ASSERT_FALSE(belirtec.isEmpty());
    d.izleyiciBelirteci = belirtec;
    QString neden;
    ASSERT_TRUE(d.kur(&neden)) << neden.toStdString();
    d.kontrolDinle(kontrol);
  }

  QString girisYap() {
    QNetworkRequest r(QUrl(d.sunucu.adres() + "/api/portal/giris"));
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* y = ag.post(r, R"({"email":"ali@ornek.com","sifre":"Parola-123"})");
    bitir(qCoro(y).waitForFinished());
    const Json j = Json::parse(y->readAll().toStdString(), nullptr, false);
    y->deleteLater();
    return QString::fromStdString(j.value("data", Json::object()).value("token", std::string()));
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

  void kisitsizIste() {
    ASSERT_TRUE(d.host->aktifOturum && d.host->aktifOturum->hesapMi);
    ASSERT_TRUE(d.host->kisitsizIstenebilir());
    d.gonder(Json::parse(R"({"t":"kisitsizIste"})"));
    ASSERT_TRUE(bekle([&] { return d.host->kisitsizIsteyen().has_value(); }, 5000));
  }

  QNetworkAccessManager ag;
  OturumDuzenegi d;
  QString belirtec;
  std::vector<Json> kontrol;
};

TEST_F(KisitsizErisim, IzinVerilinceHesapSonrakiBaglantidaParolasizGirer) {
  kisitsizIste();
  bitir(d.host->kisitsizIzinVer(), 15000);
  const auto sonuc = kontrolBekle("kisitsizSonuc");
  ASSERT_TRUE(sonuc.has_value());
  EXPECT_EQ((*sonuc)["basarili"], true) << sonuc->dump();
  EXPECT_FALSE(d.host->kisitsizIsteyen().has_value());
  ASSERT_EQ(d.host->yetkiliHesaplar().size(), 1);
  EXPECT_EQ(d.host->yetkiliHesaplar().front().eposta, "ali@ornek.com");
  EXPECT_TRUE(d.host->aktifOturum->kisitsizVerildi);
  // The viewer is told by the server itself that its account was linked.
  EXPECT_TRUE(bekle([&] { return d.izleyici->hesapBaglandi == QStringLiteral("ali@ornek.com"); }, 5000));
  // Granted once per session: the viewer is told it can no longer ask.
  EXPECT_FALSE(d.host->kisitsizIstenebilir());

  // The next connection of the account: no password, no question.
  bitir(d.izleyici->bitir(), 10000);
  ASSERT_TRUE(bekle([&] { return !d.host->aktifOturum && !d.host->istek; }, 10000));
  QDir().mkpath(d.ortam.yol(QStringLiteral("izleyici2")));
  const CihazKimligi k = bitir(CihazKimligi::hazirla(d.ortam.yol(QStringLiteral("izleyici2")), d.sunucu.adres(), "1.0"));
  const QString b = belirtec;
  GoruntuleyiciServisi ikinci(k, d.sunucu.adres(), QStringLiteral("1.0"), {},
                              [b]() -> QCoro::Task<std::optional<QString>> { co_return b; });
  HataKancalari::arkaplanda(ikinci.baglan(*d.host->cihazNo, QString()));
  ASSERT_TRUE(bekle([&] { return d.host->aktifOturum.has_value(); }, 20000));
  EXPECT_TRUE(d.host->aktifOturum->katilimsiz);
  EXPECT_EQ(d.host->mesaj, QString::fromUtf8("Ali onaysız erişimle bağlandı."));
  bitir(d.host->oturumuBitir(), 10000);
  ikinci.dispose();
}

TEST_F(KisitsizErisim, ReddedilinceIzleyiciNedeniAlirHicbirSeyBaglanmaz) {
  kisitsizIste();
  d.host->kisitsizReddet();
  const auto sonuc = kontrolBekle("kisitsizSonuc");
  ASSERT_TRUE(sonuc.has_value());
  EXPECT_EQ((*sonuc)["basarili"], false);
  EXPECT_EQ((*sonuc)["mesaj"], "Karşı taraf erişim yetkisi vermeyi reddetti.");
  EXPECT_FALSE(d.host->kisitsizIsteyen().has_value());
  EXPECT_TRUE(d.host->yetkiliHesaplar().isEmpty());
  EXPECT_FALSE(d.izleyici->hesapBaglandi.has_value());
  bitir(d.host->_hesapDurumuAl());
  EXPECT_TRUE(d.host->hesaplar.isEmpty());
  EXPECT_TRUE(d.host->aktifOturum.has_value());  // the session goes on
}

}  // namespace
