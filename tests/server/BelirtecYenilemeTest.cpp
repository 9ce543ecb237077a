// A copied access token must not outlive the sign-in's own rules: an app
// sign-in renews only with its rotating refresh token, "yenile" renews a web
// sign-in's token only while that token is still valid, the hub prefers the
// Authorization header to the query string, and the log never holds a query.

#include "destek/HesapTestOrtami.h"

#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

QByteArray govde(const json& j) { return QByteArray::fromStdString(j.dump()); }

}  // namespace

class BelirtecYenilemeTest : public ::testing::Test
{
protected:
    BelirtecYenilemeTest() : sunucu(hesapAyarlari)
    {
        ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli", "pro");
        ayse = hesapOlustur(sunucu.depo(), "ayse@ornek.com", "baska-parola-2", "Ayşe");
    }
    QString url(const QString& yol) const { return sunucu.taban() + "/api/portal/" + yol; }
    HttpYaniti yenile(const std::string& belirtec) { return httpGonder("POST", url("yenile"), govde({{"belirtec", belirtec}})); }
    HttpYaniti uygulamaYenile(const std::string& belirtec)
    {
        return httpGonder("POST", url("uygulama-yenile"), govde({{"belirtec", belirtec}}));
    }
    int planim(const std::string& belirtec) { return httpGonder("GET", url("planim"), {}, yetki(belirtec)).durum; }

    TestSunucusu sunucu;
    TestHesabi ali, ayse;
};

TEST_F(BelirtecYenilemeTest, UygulamaGirisiErisimBelirteciyleYenilenmez)
{
    const json o = girisYap(sunucu.taban(), ali.eposta, ali.parola, true);
    ASSERT_TRUE(o.is_object());
    const std::string kopya = o["token"];

    // Whoever copied the access token cannot renew it on its own ...
    const HttpYaniti y = yenile(kopya);
    EXPECT_EQ(y.durum, 401) << y.govde.toStdString();
    EXPECT_EQ(y.zarf["success"], false);
    EXPECT_EQ(y.zarf["message"], "Oturumunuz sona erdi; yeniden giriş yapın.");
    EXPECT_EQ(y.baslik("WWW-Authenticate"), "Bearer");

    // ... while the app renews through its refresh token as before.
    const HttpYaniti r = uygulamaYenile(o["yenilemeBelirteci"]);
    ASSERT_EQ(r.durum, 200) << r.govde.toStdString();
    const std::string yeniErisim = r.zarf["data"]["token"];
    EXPECT_TRUE(r.zarf["data"]["yenilemeBelirteci"].is_string());
    EXPECT_EQ(planim(yeniErisim), 200);
    // Neither the token from before the rotation nor the new one renews through "yenile".
    EXPECT_EQ(yenile(kopya).durum, 401);
    EXPECT_EQ(yenile(yeniErisim).durum, 401);

    // The copy dies with its own lifetime: nothing kept it alive.
    sunucu.saat().ilerle((sunucu.ayarlar().erisimOmruSn + 1) * 1000);
    EXPECT_EQ(planim(kopya), 401);
    EXPECT_EQ(yenile(kopya).durum, 401);
}

TEST_F(BelirtecYenilemeTest, EskiYenilemeKopyasiGirisiHerYoldanBitirir)
{
    const json o = girisYap(sunucu.taban(), ali.eposta, ali.parola, true);
    ASSERT_TRUE(o.is_object());
    const HttpYaniti r1 = uygulamaYenile(o["yenilemeBelirteci"]);
    ASSERT_EQ(r1.durum, 200);
    // A rotated-away refresh token ends the sign-in; the access tokens of the
    // copy holder then stop at once, "yenile" gives no way around it.
    EXPECT_EQ(uygulamaYenile(o["yenilemeBelirteci"]).durum, 401);
    EXPECT_EQ(planim(r1.zarf["data"]["token"]), 401);
    EXPECT_EQ(yenile(r1.zarf["data"]["token"]).durum, 401);
    EXPECT_EQ(yenile(o["token"]).durum, 401);
}

TEST_F(BelirtecYenilemeTest, WebGirisiYalnizBelirtecOmrundeYenilenir)
{
    const json web = girisYap(sunucu.taban(), ali.eposta, ali.parola, false);
    ASSERT_TRUE(web.is_object());
    ASSERT_FALSE(web.contains("yenilemeBelirteci"));

    // Inside the lifetime: a fresh token of the same sign-in, still without refresh token.
    sunucu.saat().ilerle((sunucu.ayarlar().erisimOmruSn - 60) * 1000);
    const HttpYaniti y = yenile(web["token"]);
    ASSERT_EQ(y.durum, 200) << y.govde.toStdString();
    EXPECT_FALSE(y.zarf["data"].contains("yenilemeBelirteci"));
    const std::string yeni = y.zarf["data"]["token"];
    EXPECT_EQ(planim(yeni), 200);
    EXPECT_EQ(jwtIddialari(yeni)["sid"], jwtIddialari(web["token"])["sid"]);

    // One second past its expiry an access token renews nothing.
    sunucu.saat().ilerle((sunucu.ayarlar().erisimOmruSn + 1) * 1000);
    EXPECT_EQ(yenile(yeni).durum, 401);
    EXPECT_EQ(yenile(web["token"]).durum, 401);
}

TEST_F(BelirtecYenilemeTest, HubBasliktakiBelirteciSorgudakineYegler)
{
    const TestCihazi h = TestCihazi::kayitli(sunucu.taban(), "ev-pc");
    const std::string aliBelirteci = girisYap(sunucu.taban(), ali.eposta, ali.parola)["token"];
    const std::string ayseBelirteci = girisYap(sunucu.taban(), ayse.eposta, ayse.parola)["token"];
    const QByteArray baslik = "Bearer " + QByteArray::fromStdString(aliBelirteci);

    // The header names Ali (plan Pro), the query Ayşe (free plan): the header counts.
    HubIstemcisi ikisi(sunucu.taban());
    ASSERT_TRUE(ikisi.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(ayseBelirteci), true, baslik));
    EXPECT_EQ(ikisi.cagir(Yontem::PlanBilgisi)["planAd"], "Pro");

    // A broken query token does not spoil a good header.
    HubIstemcisi bozukSorgu(sunucu.taban());
    ASSERT_TRUE(bozukSorgu.baglan(QStringLiteral("dil=tr&access_token=bozuk"), true, baslik));
    EXPECT_EQ(bozukSorgu.cagir(Yontem::PlanBilgisi)["planAd"], "Pro");

    // Header alone, as the app sends it.
    HubIstemcisi yalnizBaslik(sunucu.taban());
    ASSERT_TRUE(yalnizBaslik.baglan(QStringLiteral("dil=tr"), true, baslik));
    EXPECT_EQ(yalnizBaslik.cagir(Yontem::PlanBilgisi)["planAd"], "Pro");

    // Query alone, as a browser's WebSocket has to send it: still an account viewer.
    HubIstemcisi tarayici(sunucu.taban());
    ASSERT_TRUE(tarayici.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(ayseBelirteci)));
    EXPECT_EQ(tarayici.cagir(Yontem::PlanBilgisi)["planAd"], "Ücretsiz");
    HubIstemcisi host(sunucu.taban());
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(h)["basarili"], true);
    const json r = tarayici.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}));
    EXPECT_EQ(r["basarili"], true) << r.dump();
    const auto istek = host.olay(Olay::BaglantiIstegi);
    ASSERT_TRUE(istek);
    EXPECT_EQ((*istek)[0]["hesapId"], ayse.id);
}

TEST(BelirtecGunlugu, SorguMetinleriGunlugeYazilmaz)
{
    QTemporaryDir dizin;
    {
        QProcess ekle;
        ekle.start(QStringLiteral(ZELVANO_SUNUCU_YOLU),
                   {"yonet", "hesap-ekle", "--eposta", "ali@ornek.com", "--ad", "Ali", "--veri", dizin.path()});
        ekle.write("dogru-parola-1\n");
        ekle.closeWriteChannel();
        ASSERT_TRUE(ekle.waitForFinished(30000));
        ASSERT_EQ(ekle.exitCode(), 0) << ekle.readAllStandardError().toStdString();
    }
    QProcess p;
    p.setProgram(QStringLiteral(ZELVANO_SUNUCU_YOLU));
    p.setArguments({"--port", "0", "--veri", dizin.path()});
    p.start();
    ASSERT_TRUE(bekle([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 10000));
    const auto eslesme = QRegularExpression("^dinleniyor (http://127\\.0\\.0\\.1:[0-9]+)$")
                             .match(QString::fromUtf8(p.readLine()).trimmed());
    ASSERT_TRUE(eslesme.hasMatch());
    const QString taban = eslesme.captured(1);

    const json o = girisYap(taban, "ali@ornek.com", "dogru-parola-1");
    ASSERT_TRUE(o.is_object());
    const std::string belirtec = o["token"];
    const QString sorgu = QStringLiteral("dil=tr&access_token=") + QString::fromStdString(belirtec);
    // A browser-style hub connection, a broken one, and API calls with the token in the query.
    HubIstemcisi tarayici(taban);
    ASSERT_TRUE(tarayici.baglan(sorgu));
    EXPECT_TRUE(tarayici.cagir(Yontem::PlanBilgisi).is_object());
    HubIstemcisi bozuk(taban);
    ASSERT_TRUE(bozuk.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(belirtec) + "x"));
    httpGonder("GET", taban + "/api/portal/planim?" + sorgu);
    httpGonder("GET", taban + "/yok/boyle-bir-yol?" + sorgu);
    httpGonder("POST", taban + "/api/portal/yenile?" + sorgu, "{");
    tarayici.kopar();
    bozuk.kopar();
    bekle([] { return false; }, 200);

    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    const QByteArray gunluk = p.readAllStandardError();
    EXPECT_FALSE(gunluk.isEmpty());
    const QByteArray imza = QByteArray::fromStdString(belirtec).split('.').value(2);
    EXPECT_FALSE(gunluk.contains(imza)) << gunluk.toStdString();
    EXPECT_FALSE(gunluk.contains("access_token")) << gunluk.toStdString();
}
