// A host kept busy without its password: unanswered requests per target are
// bounded, and a request whose password question the asker never answered
// counts toward the asker's lockout like a wrong password. Normal requests
// are not affected.

#include "destek/SunucuTestOrtami.h"

#include "SinyalHub.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

namespace {

const json soru = R"({"t":"soru","n":"AAAAAAAAAAAAAAAAAAAAAA=="})"_json;
const json yanit = R"({"t":"yanit","h":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})"_json;

struct Taraf
{
    TestCihazi cihaz;
    std::unique_ptr<HubIstemcisi> hub;
};

Taraf izleyiciAc(TestSunucusu& sunucu)
{
    Taraf t{TestCihazi::kayitli(sunucu.taban()), std::make_unique<HubIstemcisi>(sunucu.taban())};
    if (!t.hub->baglan() || t.hub->kimlikKanitla(t.cihaz, false)["basarili"] != true)
        throw std::runtime_error("izleyici bağlanamadı");
    return t;
}

// The viewer asks; the host gets the request and asks its password question.
std::string isteVeSor(HubIstemcisi& izleyici, HubIstemcisi& host, const TestCihazi& hc)
{
    const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    if (y.value("basarili", false) != true)
        return {};
    const auto istek = host.olay(Olay::BaglantiIstegi);
    if (!istek)
        return {};
    const std::string id = y["oturumKimligi"];
    host.cagir(Yontem::DogrulamaMesaji, json::array({id, soru.dump()}));
    if (!izleyici.olay(Olay::DogrulamaMesaji))
        return {};
    return id;
}

}  // namespace

TEST(BekleyenIstek, HedefBasinaYanitsizIstekSinirli)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.azamiBekleyenIstek = 2; });
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi host(sunucu.taban());
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);
    Taraf a = izleyiciAc(sunucu), b = izleyiciAc(sunucu), c = izleyiciAc(sunucu);
    const std::string ida = isteVeSor(*a.hub, host, hc);
    ASSERT_FALSE(ida.empty());
    ASSERT_FALSE(isteVeSor(*b.hub, host, hc).empty());

    const json dolu = c.hub->cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    EXPECT_EQ(dolu["basarili"], false);
    EXPECT_EQ(dolu["mesaj"], "Bu cihaza yanıt bekleyen çok fazla bağlantı isteği var. Biraz sonra yeniden deneyin.");
    EXPECT_FALSE(host.olayVar(Olay::BaglantiIstegi));

    // An answered question frees a place: the host is deciding on that one.
    a.hub->cagir(Yontem::DogrulamaMesaji, json::array({ida, yanit.dump()}));
    ASSERT_TRUE(host.olay(Olay::DogrulamaMesaji));
    EXPECT_EQ(c.hub->cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}))["basarili"], true);
}

TEST(BekleyenIstek, TerkEdilenIstekSoranaKilitOlurHedefeOlmaz)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.kimlikEsigi = 3; });
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi host(sunucu.taban());
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);
    Taraf v = izleyiciAc(sunucu);
    // Three ways to walk away from the question: let it time out, end it, drop the connection.
    ASSERT_FALSE(isteVeSor(*v.hub, host, hc).empty());
    sunucu.saat().ilerle(90'000);
    ASSERT_TRUE(v.hub->olay(Olay::OturumBitti));
    ASSERT_TRUE(host.olay(Olay::OturumBitti));

    const std::string ikinci = isteVeSor(*v.hub, host, hc);
    ASSERT_FALSE(ikinci.empty());
    v.hub->cagir(Yontem::Bitir, json::array({ikinci, "IptalEdildi"}));
    ASSERT_TRUE(host.olay(Olay::OturumBitti));

    ASSERT_FALSE(isteVeSor(*v.hub, host, hc).empty());
    v.hub->kopar();
    ASSERT_TRUE(host.olay(Olay::OturumBitti));

    auto tekrar = std::make_unique<HubIstemcisi>(sunucu.taban());
    ASSERT_TRUE(tekrar->baglan());
    ASSERT_EQ(tekrar->kimlikKanitla(v.cihaz, false)["basarili"], true);
    const json kilitli = tekrar->cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    EXPECT_EQ(kilitli["basarili"], false);
    EXPECT_TRUE(kilitli.contains("kilitSaniye")) << kilitli.dump();
    EXPECT_FALSE(host.olayVar(Olay::BaglantiIstegi));

    // The host itself stays reachable for others.
    Taraf baska = izleyiciAc(sunucu);
    EXPECT_FALSE(isteVeSor(*baska.hub, host, hc).empty());
}

TEST(BekleyenIstek, NormalAkislarKilideSayilmaz)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.kimlikEsigi = 2;
        a.adresEsigi = 2;
    });
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi host(sunucu.taban());
    ASSERT_TRUE(host.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);
    Taraf v = izleyiciAc(sunucu);
    for (int i = 0; i < 4; ++i) {
        // Answered, then refused by the host's user: not abandoned.
        const std::string id = isteVeSor(*v.hub, host, hc);
        ASSERT_FALSE(id.empty()) << i;
        v.hub->cagir(Yontem::DogrulamaMesaji, json::array({id, yanit.dump()}));
        ASSERT_TRUE(host.olay(Olay::DogrulamaMesaji));
        host.cagir(Yontem::Reddet, json::array({id, Kod::Reddedildi}));
        ASSERT_TRUE(v.hub->olay(Olay::BaglantiReddedildi));

        // Never asked (the host's user did not get to it): the time-out is not the asker's doing.
        const json y = v.hub->cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
        ASSERT_EQ(y["basarili"], true) << i;
        ASSERT_TRUE(host.olay(Olay::BaglantiIstegi));
        sunucu.saat().ilerle(90'000);
        ASSERT_TRUE(v.hub->olay(Olay::OturumBitti));

        // Answered and accepted, then ended by the viewer.
        const std::string kabul = isteVeSor(*v.hub, host, hc);
        ASSERT_FALSE(kabul.empty()) << i;
        v.hub->cagir(Yontem::DogrulamaMesaji, json::array({kabul, yanit.dump()}));
        ASSERT_TRUE(host.olay(Olay::DogrulamaMesaji));
        ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({kabul}))["basarili"], true);
        v.hub->cagir(Yontem::Bitir, json::array({kabul, "KullaniciKapatti"}));
        ASSERT_TRUE(host.olay(Olay::OturumBitti));
        host.gelenler.clear();
        v.hub->gelenler.clear();
    }
    EXPECT_EQ(sunucu.hub().koruyucu().kayitSayisi(), 0u);
}
