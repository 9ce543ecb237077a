// Wrong sign-ins in bulk. A password check costs one Argon2id hash at
// libsodium's interactive level (about 50 ms and 64 MiB), so it runs beside
// the event loop: the hub keeps answering while hashes are going on, and what
// does not fit the hashing queue is answered at once with the usual envelope.

#include "destek/HamHttp.h"
#include "destek/HesapTestOrtami.h"

#include "HesapHizmeti.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

const char* const yogunMetni = "Sunucu şu an çok yoğun. Biraz sonra yeniden deneyin.";

// Unknown e-mails are checked against a dummy hash of the configured cost:
// 0 is the interactive level a deployment runs with.
void gercekMaliyet(SunucuAyarlari& a)
{
    hesapAyarlari(a);
    a.parolaIslemSiniri = 0;
    a.parolaBellekSiniri = 0;
}

QByteArray girisGovdesi(const std::string& eposta, const std::string& parola)
{
    json g;
    g["email"] = eposta;
    g["sifre"] = parola;
    g["uygulama"] = true;
    return QByteArray::fromStdString(g.dump());
}

QByteArray yanlisGiris(int i) { return girisGovdesi("kimse-" + std::to_string(i) + "@ornek.com", "yanlis-parola"); }

double yuzdelik(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

using Istekler = std::vector<std::unique_ptr<HamHttp>>;

qsizetype acikSayisi(const Istekler& l)
{
    return std::count_if(l.begin(), l.end(), [](const auto& i) { return !i->bitti(); });
}

int durumSayisi(const Istekler& l, int durum)
{
    return static_cast<int>(std::count_if(l.begin(), l.end(), [durum](const auto& i) { return i->durum() == durum; }));
}

// Every answer is the API envelope of a failure; the busy ones carry the busy text.
void zarflariDenetle(const Istekler& l)
{
    for (const auto& i : l) {
        const json z = i->zarf();
        ASSERT_TRUE(z.is_object()) << i->durum() << ' ' << i->govde().toStdString();
        EXPECT_EQ(z["success"], false);
        EXPECT_TRUE(z["data"].is_null());
        if (i->durum() == 503 || i->durum() == 429) {
            EXPECT_EQ(z["message"], yogunMetni) << i->durum();
        } else {
            EXPECT_EQ(i->durum(), 401) << i->govde().toStdString();
        }
    }
}

}  // namespace

TEST(GirisYuku, HubParolaOzetlenirkenYanitVerir)
{
    TestSunucusu sunucu(gercekMaliyet);
    const TestCihazi c = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi hub(sunucu.taban());
    ASSERT_TRUE(hub.baglan());
    const json arg = json::array({c.no.toStdString()});
    auto turSuresi = [&]() -> double {
        QElapsedTimer t;
        t.start();
        const auto y = hub.tamamlama(Yontem::KimlikSorusuAl, arg, 60000);
        if (!y || y->contains("error"))
            return -1;
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    };
    std::vector<double> sakin;
    for (int i = 0; i < 20; ++i) {
        sakin.push_back(turSuresi());
        ASSERT_GE(sakin.back(), 0);
    }

    // 64 wrong sign-ins at once, each from its own address and for its own e-mail,
    // so that no lockout stops them before the hashing.
    constexpr int n = 64;
    Istekler girisler;
    QElapsedTimer sure;
    sure.start();
    for (int i = 0; i < n; ++i)
        girisler.push_back(std::make_unique<HamHttp>(sunucu.taban(), "POST", "/api/portal/giris", yanlisGiris(i),
                                                     HamHttp::kaynak(i)));
    std::vector<double> yuklu;
    while (acikSayisi(girisler) > 0 && sure.elapsed() < 60000) {
        const double ms = turSuresi();
        ASSERT_GE(ms, 0) << "the hub stopped answering";
        if (acikSayisi(girisler) > 0)
            yuklu.push_back(ms);
    }
    const qint64 toplamMs = sure.elapsed();
    ASSERT_EQ(acikSayisi(girisler), 0);

    std::printf("[ ölçüm ] hub tur süresi: sakin medyan %.2f ms; %d yanlış giriş sürerken %zu tur, medyan %.2f ms, "
                "p95 %.2f ms, en çok %.2f ms; girişler %lld ms sürdü (401: %d, 503: %d, 429: %d)\n",
                yuzdelik(sakin, 0.5), n, yuklu.size(), yuzdelik(yuklu, 0.5), yuzdelik(yuklu, 0.95),
                yuzdelik(yuklu, 1.0), static_cast<long long>(toplamMs), durumSayisi(girisler, 401),
                durumSayisi(girisler, 503), durumSayisi(girisler, 429));
    zarflariDenetle(girisler);
    // Hashes did run (they were not all turned away) ...
    EXPECT_GT(durumSayisi(girisler, 401), 0);
    // ... and the hub kept answering meanwhile: on the event loop, one hash
    // after another held every other client for the whole time.
    EXPECT_GE(yuklu.size(), 10u);
}

TEST(GirisYuku, KuyrugaSigmayanHemenYanitlanir)
{
    TestSunucusu sunucu(gercekMaliyet);
    constexpr int n = 64;
    Istekler girisler;
    std::vector<qint64> bitis(n, -1);
    QElapsedTimer sure;
    sure.start();
    for (int i = 0; i < n; ++i)
        girisler.push_back(std::make_unique<HamHttp>(sunucu.taban(), "POST", "/api/portal/giris", yanlisGiris(i),
                                                     HamHttp::kaynak(i)));
    bekle(
        [&]() {
            for (int i = 0; i < n; ++i)
                if (bitis[i] < 0 && girisler[i]->bitti())
                    bitis[i] = sure.elapsed();
            return acikSayisi(girisler) == 0;
        },
        60000);
    ASSERT_EQ(acikSayisi(girisler), 0);
    zarflariDenetle(girisler);
    qint64 sonYogun = -1, sonHatali = -1;
    for (int i = 0; i < n; ++i) {
        if (girisler[i]->durum() == 503)
            sonYogun = std::max(sonYogun, bitis[i]);
        if (girisler[i]->durum() == 401)
            sonHatali = std::max(sonHatali, bitis[i]);
    }
    std::printf("[ ölçüm ] 64 eş zamanlı yanlış giriş: 401 %d (sonuncusu %lld ms), 503 %d (sonuncusu %lld ms)\n",
                durumSayisi(girisler, 401), static_cast<long long>(sonHatali), durumSayisi(girisler, 503),
                static_cast<long long>(sonYogun));
    // The queue is bounded: the rest is told at once, long before the queue drains.
    ASSERT_GT(durumSayisi(girisler, 503), 0);
    ASSERT_GT(durumSayisi(girisler, 401), 0);
    EXPECT_LT(sonYogun, sonHatali);
}

TEST(GirisYuku, TekAdresKuyruguDolduramaz)
{
    TestSunucusu sunucu(gercekMaliyet);
    constexpr int n = 12;
    Istekler girisler;
    for (int i = 0; i < n; ++i)
        girisler.push_back(std::make_unique<HamHttp>(sunucu.taban(), "POST", "/api/portal/giris", yanlisGiris(i)));
    bekle([&]() { return acikSayisi(girisler) == 0; }, 60000);
    ASSERT_EQ(acikSayisi(girisler), 0);
    zarflariDenetle(girisler);
    // One address gets a few hashes at a time; the others are told to come back.
    EXPECT_GT(durumSayisi(girisler, 429), 0);
    EXPECT_GT(durumSayisi(girisler, 401), 0);
    EXPECT_EQ(durumSayisi(girisler, 503), 0);
}

TEST(GirisYuku, AyniEpostayaEsZamanliDenemelerKilidiAsamaz)
{
    TestSunucusu sunucu(gercekMaliyet);
    const QByteArray dogru = "dogru-parola-1";
    ASSERT_GT(sunucu.depo().hesapEkle("ali@ornek.com", "Ali", HesapHizmeti::parolaOzeti(dogru), "ucretsiz",
                                      QDateTime::currentDateTimeUtc()),
              0);
    // Twenty guesses at one account from twenty addresses at once: no more of
    // them are checked than the e-mail's lockout allows one by one.
    constexpr int n = 20;
    Istekler girisler;
    for (int i = 0; i < n; ++i)
        girisler.push_back(std::make_unique<HamHttp>(sunucu.taban(), "POST", "/api/portal/giris",
                                                     girisGovdesi("ali@ornek.com", "tahmin-" + std::to_string(i)),
                                                     HamHttp::kaynak(i)));
    bekle([&]() { return acikSayisi(girisler) == 0; }, 60000);
    ASSERT_EQ(acikSayisi(girisler), 0);
    int denenen = 0;
    for (const auto& g : girisler) {
        EXPECT_TRUE(g->durum() == 401 || g->durum() == 429) << g->durum();
        denenen += g->durum() == 401;
    }
    EXPECT_GE(denenen, 1);
    EXPECT_LE(denenen, sunucu.ayarlar().girisEpostaEsigi);
}

TEST(GirisYuku, DogruParolaYukAltindaDaGirer)
{
    TestSunucusu sunucu(gercekMaliyet);
    const QByteArray dogru = "dogru-parola-1";
    ASSERT_GT(sunucu.depo().hesapEkle("ali@ornek.com", "Ali", HesapHizmeti::parolaOzeti(dogru), "ucretsiz",
                                      QDateTime::currentDateTimeUtc()),
              0);
    Istekler yuk;
    for (int i = 0; i < 8; ++i)
        yuk.push_back(std::make_unique<HamHttp>(sunucu.taban(), "POST", "/api/portal/giris", yanlisGiris(i),
                                                HamHttp::kaynak(i)));
    HamHttp giris(sunucu.taban(), "POST", "/api/portal/giris", girisGovdesi("ali@ornek.com", dogru.toStdString()),
                  HamHttp::kaynak(100));
    ASSERT_TRUE(giris.bekle(30000));
    ASSERT_EQ(giris.durum(), 200) << giris.govde().toStdString();
    const json z = giris.zarf();
    EXPECT_EQ(z["success"], true);
    EXPECT_EQ(z["data"]["email"], "ali@ornek.com");
    EXPECT_TRUE(z["data"]["yenilemeBelirteci"].is_string());
    bekle([&]() { return acikSayisi(yuk) == 0; }, 30000);
}

TEST(GirisYuku, AdresKilidiIPv6daBlok64Sayar)
{
    QTemporaryDir dizin;
    SqliteDepo depo(dizin.path());
    ElleSaat saat;
    SunucuAyarlari a;
    hesapAyarlari(a);
    a.girisAdresEsigi = 3;
    HesapHizmeti hesaplar(depo, saat, a);
    auto dene = [&](const QString& adres, int i) {
        std::optional<HesapHizmeti::Giris> g;
        bool anaIplikte = false;
        hesaplar.parolaDenetle(QStringLiteral("kimse-%1@ornek.com").arg(i), "yanlis-parola", QHostAddress(adres),
                               [&](const HesapHizmeti::Giris& s) {
                                   anaIplikte = QThread::currentThread() == QCoreApplication::instance()->thread();
                                   g = s;
                               });
        bekle([&]() { return g.has_value(); }, 10000);
        EXPECT_TRUE(anaIplikte);
        return g ? g->tur : HesapHizmeti::Giris::Tur::yogun;
    };
    using T = HesapHizmeti::Giris::Tur;
    // Three addresses of one /64 are one client: its third failure locks the whole block.
    EXPECT_EQ(dene("2001:db8:1:2::1", 1), T::hatali);
    EXPECT_EQ(dene("2001:db8:1:2::2", 2), T::hatali);
    EXPECT_EQ(dene("2001:db8:1:2:8000::3", 3), T::hatali);
    EXPECT_EQ(dene("2001:db8:1:2:ffff:ffff:ffff:fffe", 4), T::kilitli);
    // The next /64 and an IPv4 client are someone else.
    EXPECT_EQ(dene("2001:db8:1:3::1", 5), T::hatali);
    EXPECT_EQ(dene("192.0.2.7", 6), T::hatali);
    // An IPv4 address written as IPv6 is that IPv4 address.
    EXPECT_EQ(dene("::ffff:192.0.2.7", 7), T::hatali);
    EXPECT_EQ(dene("192.0.2.7", 8), T::hatali);
    EXPECT_EQ(dene("::ffff:192.0.2.7", 9), T::kilitli);
}

TEST(GirisYuku, SunucuKapanirkenSurenOzetBeklenir)
{
    auto sunucu = std::make_unique<TestSunucusu>(gercekMaliyet);
    Istekler girisler;
    for (int i = 0; i < 8; ++i)
        girisler.push_back(std::make_unique<HamHttp>(sunucu->taban(), "POST", "/api/portal/giris", yanlisGiris(i),
                                                     HamHttp::kaynak(i)));
    // The requests arrive and the first hashes start; then the server goes.
    bekle([]() { return false; }, 100);
    sunucu.reset();
    // Nothing left behind fires into the dead server; every client is let go.
    bekle([&]() { return acikSayisi(girisler) == 0; }, 10000);
    EXPECT_EQ(acikSayisi(girisler), 0);
}
