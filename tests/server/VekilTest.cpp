// Behind a trusted reverse proxy every connection comes from the proxy: the
// forwarded client address (X-Forwarded-For) is what every per-address limit
// counts, and only when the proxy is a trusted one.

#include "destek/HamHubIstemcisi.h"
#include "destek/HesapTestOrtami.h"

#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

namespace {

// Builds one X-Forwarded-For header holding the given list as written, left to right.
Basliklar iletilen(const QByteArray& adresler) { return {{"X-Forwarded-For", adresler}}; }

// Portal login body with email, password and uygulama true, dumped as compact JSON.
QByteArray girisGovdesi(const QString& eposta, const QByteArray& sifre)
{
    return QByteArray::fromStdString(
        json({{"email", eposta.toStdString()}, {"sifre", sifre.toStdString()}, {"uygulama", true}}).dump());
}

// The viewer asks, the host answers "wrong password".
void yanlisParola(HamHubIstemcisi& izleyici, HubIstemcisi& host, const TestCihazi& hc)
{
    const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    ASSERT_EQ(y.value("basarili", false), true) << y.dump();
    ASSERT_TRUE(host.olay(Olay::BaglantiIstegi));
    // The host refuses with Kod::ParolaHatali, the refusal that is counted as a wrong password for
    // the viewer.
    host.cagir(Yontem::Reddet, json::array({y["oturumKimligi"], Kod::ParolaHatali}));
    ASSERT_TRUE(izleyici.olay(Olay::BaglantiReddedildi));
}

}  // namespace

TEST(VekilArkasi, ParolaKilidiYalnizHataYapanIstemciyiTutar)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.guvenilirVekiller = {QStringLiteral("127.0.0.1")};
        a.adresEsigi = 2;
        a.kimlikEsigi = 100;
        a.hedefEsigi = 100;
    });
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi host(sunucu.taban());
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);

    const TestCihazi v1 = TestCihazi::kayitli(sunucu.taban()), v2 = TestCihazi::kayitli(sunucu.taban()),
                     v3 = TestCihazi::kayitli(sunucu.taban());
    HamHubIstemcisi birinci(sunucu.taban(), QHostAddress::LocalHost, iletilen("198.51.100.1"));
    ASSERT_TRUE(birinci.baglan());
    ASSERT_EQ(birinci.kimlikKanitla(v1, false)["basarili"], true);
    yanlisParola(birinci, host, hc);
    yanlisParola(birinci, host, hc);
    // Two wrong passwords reach the threshold of 2, so the third request is refused with a lock
    // time.
    const json kilitli = birinci.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    EXPECT_EQ(kilitli["basarili"], false);
    EXPECT_TRUE(kilitli.contains("kilitSaniye"));

    // Another person behind the same proxy is not locked out.
    HamHubIstemcisi ikinci(sunucu.taban(), QHostAddress::LocalHost, iletilen("198.51.100.2"));
    ASSERT_TRUE(ikinci.baglan());
    ASSERT_EQ(ikinci.kimlikKanitla(v2, false)["basarili"], true);
    // Same proxy peer but another forwarded address, whose count is still zero.
    EXPECT_EQ(ikinci.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}))["basarili"], true);

    // What the client wrote left of the proxy's entry does not count: this is
    // the locked-out client claiming to be someone else.
    HamHubIstemcisi sahte(sunucu.taban(), QHostAddress::LocalHost, iletilen("198.51.100.3, 198.51.100.1"));
    ASSERT_TRUE(sahte.baglan());
    ASSERT_EQ(sahte.kimlikKanitla(v3, false)["basarili"], true);
    EXPECT_TRUE(sahte.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()})).contains("kilitSaniye"));
}

TEST(VekilArkasi, GirisKilidiYalnizHataYapanAdresiTutar)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        hesapAyarlari(a);
        a.guvenilirVekiller = {QStringLiteral("127.0.0.0/8")};
        a.girisAdresEsigi = 3;
        a.girisEpostaEsigi = 100;
    });
    const TestHesabi ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1");
    const QString giris = sunucu.taban() + "/api/portal/giris";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(httpGonder("POST", giris, girisGovdesi(ali.eposta, "yanlis"), iletilen("203.0.113.7")).durum, 401);
    EXPECT_EQ(httpGonder("POST", giris, girisGovdesi(ali.eposta, ali.parola), iletilen("203.0.113.7")).durum, 429);
    EXPECT_EQ(httpGonder("POST", giris, girisGovdesi(ali.eposta, ali.parola), iletilen("203.0.113.8")).durum, 200);
    // The same through another trusted hop of the chain.
    EXPECT_EQ(httpGonder("POST", giris, girisGovdesi(ali.eposta, ali.parola), iletilen("203.0.113.7, 127.0.0.5")).durum,
              429);
}

TEST(VekilArkasi, GuvenilmeyenKaynaginIlettigiAdresYokSayilir)
{
    // No trusted proxy (the default), and one that is not this client.
    for (const QStringList& vekiller : {QStringList{}, QStringList{QStringLiteral("127.0.0.9")}}) {
        // Each pass builds its own server, so failures do not carry over between the two settings.
        TestSunucusu sunucu([&](SunucuAyarlari& a) {
            hesapAyarlari(a);
            a.guvenilirVekiller = vekiller;
            a.girisAdresEsigi = 3;
            a.girisEpostaEsigi = 100;
        });
        const TestHesabi ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1");
        const QString giris = sunucu.taban() + "/api/portal/giris";
        for (int i = 0; i < 3; ++i) {
            const QByteArray sahte = "203.0.113." + QByteArray::number(i + 1);
            EXPECT_EQ(httpGonder("POST", giris, girisGovdesi(ali.eposta, "yanlis"), iletilen(sahte)).durum, 401);
        }
        // A fresh forwarded address still gets 429, because the lock is held by the peer address.
        EXPECT_EQ(httpGonder("POST", giris, girisGovdesi(ali.eposta, ali.parola), iletilen("203.0.113.99")).durum, 429)
            << vekiller.join(',').toStdString();
    }
}

TEST(VekilArkasi, MuzakereSiniriIletilenAdreseGore)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.guvenilirVekiller = {QStringLiteral("127.0.0.1")};
        a.muzakereSiniriDakika = 3;
    });
    const QString yol = QStringLiteral("/hubs/sinyal/negotiate?negotiateVersion=1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hamHttp(sunucu.taban(), "POST", yol, {}, QHostAddress::LocalHost, iletilen("198.51.100.1")).durum, 200);
    EXPECT_EQ(hamHttp(sunucu.taban(), "POST", yol, {}, QHostAddress::LocalHost, iletilen("198.51.100.1")).durum, 429);
    EXPECT_EQ(hamHttp(sunucu.taban(), "POST", yol, {}, QHostAddress::LocalHost, iletilen("198.51.100.2")).durum, 200);

    // A header of the client's own and the proxy's added below it: the proxy's entry counts.
    const Basliklar iki{{"X-Forwarded-For", "198.51.100.3"}, {"X-Forwarded-For", "198.51.100.1"}};
    EXPECT_EQ(hamHttp(sunucu.taban(), "POST", yol, {}, QHostAddress::LocalHost, iki).durum, 429);
    const Basliklar ters{{"X-Forwarded-For", "198.51.100.1"}, {"X-Forwarded-For", "198.51.100.3"}};
    EXPECT_EQ(hamHttp(sunucu.taban(), "POST", yol, {}, QHostAddress::LocalHost, ters).durum, 200);
}

TEST(VekilArkasi, VekilinBaglantilariAdresSinirinaTakilmaz)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.guvenilirVekiller = {QStringLiteral("127.0.0.1")};
        a.azamiAdresBaglantisi = 5;
    });
    // Ten idle sockets come from the trusted proxy's address and ten from another source.
    std::vector<std::unique_ptr<QTcpSocket>> vekil, baska;
    for (int i = 0; i < 10; ++i) {
        vekil.push_back(bostaBaglanti(sunucu.taban(), QHostAddress::LocalHost));
        baska.push_back(bostaBaglanti(sunucu.taban(), QHostAddress(QStringLiteral("127.0.0.2"))));
    }
    // A condition that never holds just runs the event loop for 500 ms, so the server can accept
    // or close the sockets.
    bekle([] { return false; }, 500);
    int vekilAcik = 0, baskaAcik = 0;
    for (int i = 0; i < 10; ++i) {
        vekilAcik += vekil[size_t(i)]->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        baskaAcik += baska[size_t(i)]->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    EXPECT_EQ(vekilAcik, 10);
    // Only the untrusted source is held to the five connections per address.
    EXPECT_EQ(baskaAcik, 5);
}
