// Hub clients that stop reading: what waits unsent for them is bounded per
// connection and in all, and so is what waits for a party within its grace
// period, so that non-reading clients cannot make the server hold memory.

#include "destek/HamHubIstemcisi.h"
#include "destek/SunucuProgrami.h"

#include "SinyalHub.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

struct Cift
{
    std::unique_ptr<HamHubIstemcisi> host;      // stops reading
    std::unique_ptr<HamHubIstemcisi> izleyici;  // sends
    json oturum;
};

}  // namespace

TEST(GidenTampon, YuzOkumayanIstemciSinirliBellekTutar)
{
    SunucuProgrami program(R"({"yeniCihazSiniriSaat":100000,"istekSiniriDakika":100000})");
    const QString taban = program.taban();
    ASSERT_FALSE(taban.isEmpty());
    constexpr int ciftSayisi = 100;
    std::vector<Cift> ciftler;
    for (int i = 0; i < ciftSayisi; ++i) {
        const TestCihazi hc = TestCihazi::kayitli(taban), vc = TestCihazi::kayitli(taban);
        Cift c{std::make_unique<HamHubIstemcisi>(taban), std::make_unique<HamHubIstemcisi>(taban), nullptr};
        ASSERT_TRUE(c.host->baglan() && c.izleyici->baglan()) << i;
        ASSERT_EQ(c.host->kimlikKanitla(hc)["basarili"], true);
        ASSERT_EQ(c.izleyici->kimlikKanitla(vc, false)["basarili"], true);
        const json y = c.izleyici->cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
        ASSERT_EQ(y["basarili"], true) << y.dump();
        c.oturum = y["oturumKimligi"];
        ASSERT_EQ(c.host->cagir(Yontem::Kabul, json::array({c.oturum}))["basarili"], true);
        ASSERT_TRUE(c.izleyici->olay(Olay::BaglantiKabulEdildi));
        c.host->okumayiBirak();
        ciftler.push_back(std::move(c));
    }
    bekle([] { return false; }, 300);
    const qint64 once = program.rssKb();

    // Each viewer sends its host 8 MiB of candidates, 60 000 characters at a time.
    const std::string yuk(60'000, 'c');
    for (int tur = 0; tur < 140; ++tur) {
        for (Cift& c : ciftler)
            c.izleyici->bildir(Yontem::Sinyal, json::array({c.oturum, "ice", yuk}));
        // Lets the server keep up: one round trip per viewer every other round.
        if (tur % 2 == 1) {
            for (Cift& c : ciftler)
                ASSERT_TRUE(c.izleyici->tamamlama(Yontem::PlanBilgisi, json::array(), 20000)) << tur;
        }
    }
    for (Cift& c : ciftler)
        ASSERT_TRUE(c.izleyici->tamamlama(Yontem::PlanBilgisi, json::array(), 20000));
    const qint64 sonra = program.rssKb();
    const qint64 tepe = program.enYuksekRssKb();
    std::cout << "[ ölçüm ] 100 okumayan istemci: sunucu belleği " << once / 1024 << " MiB → " << sonra / 1024
              << " MiB (tepe " << tepe / 1024 << " MiB), okumayan başına " << (tepe - once) / ciftSayisi
              << " KiB\n";
    // The hundred senders' own traffic costs the server about 100 MiB at its
    // peak; what waits for the hundred non-readers adds at most 64 MiB to it.
    EXPECT_LT(tepe - once, 200 * 1024);
    // The senders' sessions are still there for them (their hosts are in the grace period).
    for (Cift& c : ciftler)
        EXPECT_TRUE(c.izleyici->acik());
}

TEST(GidenTampon, ToplamSinirAsilincaEnCokBekletenKesilir)
{
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.azamiGidenTampon = 256 * 1024;
        a.azamiToplamGidenTampon = 1024 * 1024;
    });
    constexpr int ciftSayisi = 6;
    std::vector<Cift> ciftler;
    for (int i = 0; i < ciftSayisi; ++i) {
        const TestCihazi hc = TestCihazi::kayitli(sunucu.taban()), vc = TestCihazi::kayitli(sunucu.taban());
        Cift c{std::make_unique<HamHubIstemcisi>(sunucu.taban()), std::make_unique<HamHubIstemcisi>(sunucu.taban()), nullptr};
        ASSERT_TRUE(c.host->baglan() && c.izleyici->baglan());
        ASSERT_EQ(c.host->kimlikKanitla(hc)["basarili"], true);
        ASSERT_EQ(c.izleyici->kimlikKanitla(vc, false)["basarili"], true);
        const json y = c.izleyici->cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
        ASSERT_EQ(y["basarili"], true);
        c.oturum = y["oturumKimligi"];
        ASSERT_EQ(c.host->cagir(Yontem::Kabul, json::array({c.oturum}))["basarili"], true);
        c.host->okumayiBirak();
        ciftler.push_back(std::move(c));
    }
    const std::string yuk(60'000, 'c');
    qint64 enCok = 0;
    for (int tur = 0; tur < 60 && sunucu.hub().baglantiSayisi() > ciftSayisi; ++tur) {
        for (Cift& c : ciftler) {
            c.izleyici->bildir(Yontem::Sinyal, json::array({c.oturum, "ice", yuk}));
            ASSERT_TRUE(c.izleyici->tamamlama(Yontem::PlanBilgisi, json::array()));
            enCok = std::max(enCok, sunucu.hub().gidenTampon());
        }
    }
    // Never more than the bound and the one message that passed it.
    EXPECT_LE(enCok, 1024 * 1024 + 64 * 1024);
    // The hosts that do not read are gone; the viewers that send stay.
    EXPECT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == ciftSayisi; }));
    for (Cift& c : ciftler)
        EXPECT_TRUE(c.izleyici->acik());
    // What waits for the hosts within their grace period is bounded as well.
    for (int i = 0; i < 20; ++i)
        for (Cift& c : ciftler)
            c.izleyici->bildir(Yontem::Sinyal, json::array({c.oturum, "ice", yuk}));
    ASSERT_TRUE(ciftler.back().izleyici->tamamlama(Yontem::PlanBilgisi, json::array()));
    EXPECT_LE(sunucu.hub().gidenTampon(), ciftSayisi * 128 * 1024);
    EXPECT_EQ(sunucu.hub().oturumSayisi(), static_cast<size_t>(ciftSayisi));
}
