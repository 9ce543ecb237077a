// Accounts on the hub: a viewer connecting with an access token, what the
// host is told about it, pairing codes, and the host's account methods.

#include "destek/HesapTestOrtami.h"

#include "SinyalHub.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

class HesapHubTest : public ::testing::Test
{
protected:
    // Builds the server from hesapAyarlari, then creates two accounts in its store, ali with a
    // display name and ayse with an empty one, and registers the device "ev-pc" as h. Later checks
    // expect ayse's client name to fall back to her e-mail address because of that empty name.
    HesapHubTest() : sunucu(hesapAyarlari)
    {
        ali = hesapOlustur(sunucu.depo(), "ali@ornek.com", "dogru-parola-1", "Ali Veli");
        ayse = hesapOlustur(sunucu.depo(), "ayse@ornek.com", "baska-parola-2", "");
        h = TestCihazi::kayitli(sunucu.taban(), "ev-pc");
    }
    // Connects the host client and proves its identity as h. A failed ASSERT here leaves only this
    // helper, so the calling test goes on. Every test calls this before it makes any host call.
    void hostBaglan()
    {
        ASSERT_TRUE(host.baglan());
        ASSERT_EQ(host.kimlikKanitla(h)["basarili"], true);
    }
    // Signs in over HTTP with the account's e-mail and password and returns the "token" field. If
    // the sign-in fails, the field is null, and converting it to std::string makes nlohmann::json
    // throw.
    std::string belirtec(const TestHesabi& hs) { return girisYap(sunucu.taban(), hs.eposta, hs.parola)["token"]; }
    // An account viewer asks for the host; returns the host's request map.
    json hesaplaIste(HubIstemcisi& izleyici, const std::string& token)
    {
        // The token travels in the connection query as access_token. EXPECT is used rather than
        // ASSERT so the helper can still return a value to its caller.
        EXPECT_TRUE(izleyici.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(token)));
        const json r = izleyici.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}));
        EXPECT_EQ(r["basarili"], true) << r.dump();
        // Waits for the host's BaglantiIstegi event and returns its first argument. When no event
        // arrives it returns a null json, which callers reject with is_object().
        const auto olay = host.olay(Olay::BaglantiIstegi);
        return olay ? (*olay)[0] : json();
    }
    std::string eslemeKodu(const std::string& token)
    {
        // Asks the portal API for a pairing code, using the account's token as the bearer. The
        // result is data.kod, which the next test expects to be 9 characters long.
        const HttpYaniti y = httpGonder("POST", sunucu.taban() + "/api/portal/cihaz-esleme-kodu", {}, yetki(token));
        return y.zarf["data"]["kod"];
    }

    TestSunucusu sunucu;
    TestHesabi ali, ayse;
    TestCihazi h;
    HubIstemcisi host{sunucu.taban()};
};

TEST_F(HesapHubTest, HesapliIzleyiciIstegiHesapVeAyniHesapBilgisiTasir)
{
    hostBaglan();
    // Links ali's account to h directly in the store. This gives the "same account" case something
    // to match and leaves ayse's account unlinked.
    ASSERT_TRUE(sunucu.depo().hesabaCihazBagla(ali.id, h.no, QDateTime::currentDateTimeUtc()));
    // Each case pairs a way of getting a token with the flags the host should see for that viewer.
    struct Durum
    {
        const char* ad;
        std::function<std::string()> token;
        bool hesapMi;
        bool ayniHesap;
    };
    const std::vector<Durum> durumlar = {
        {"aynı hesap", [&] { return belirtec(ali); }, true, true},
        {"başka hesap", [&] { return belirtec(ayse); }, true, false},
    };
    // Each case uses a fresh viewer, ends its session and waits for the host's OturumBitti. This
    // way the next request's BaglantiIstegi cannot be confused with the previous one.
    for (const Durum& d : durumlar) {
        HubIstemcisi izleyici(sunucu.taban());
        const json istek = hesaplaIste(izleyici, d.token());
        ASSERT_TRUE(istek.is_object()) << d.ad;
        EXPECT_EQ(istek["hesapMi"], d.hesapMi) << d.ad;
        EXPECT_EQ(istek["ayniHesap"], d.ayniHesap) << d.ad;
        // hesapId is always the requesting viewer's own account, whatever the host is linked to:
        // ali in the first case, ayse in the second.
        EXPECT_EQ(istek["hesapId"], d.ayniHesap ? ali.id : ayse.id) << d.ad;
        // istemciAdi is the account's display name when it has one. Otherwise it is the e-mail, as
        // for ayse, whose name was created empty.
        EXPECT_EQ(istek["istemciAdi"], d.ayniHesap ? "Ali Veli" : "ayse@ornek.com") << d.ad;
        // Account requests carry no device number. Only the device-proof case below gets
        // istemciCihazNo.
        EXPECT_FALSE(istek.contains("istemciCihazNo")) << d.ad;
        izleyici.cagir(Yontem::Bitir, json::array({istek["oturumKimligi"], Kod::KullaniciKapatti}));
        ASSERT_TRUE(host.olay(Olay::OturumBitti));
    }

    // Without a token, or with a bad one: no account.
    HubIstemcisi cihazli(sunucu.taban());
    ASSERT_TRUE(cihazli.baglan());
    const TestCihazi v = TestCihazi::kayitli(sunucu.taban(), "izleyici");
    // This viewer proves a registered device of its own (second argument false) instead of sending
    // a token. The host then sees hesapMi false, the viewer's device number and no hesapId.
    ASSERT_EQ(cihazli.kimlikKanitla(v, false)["basarili"], true);
    cihazli.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}));
    const auto istek = host.olay(Olay::BaglantiIstegi);
    ASSERT_TRUE(istek);
    EXPECT_EQ((*istek)[0]["hesapMi"], false);
    EXPECT_EQ((*istek)[0]["ayniHesap"], false);
    EXPECT_EQ((*istek)[0]["istemciCihazNo"], v.no.toStdString());
    EXPECT_FALSE((*istek)[0].contains("hesapId"));

    HubIstemcisi bozuk(sunucu.taban());
    // A token that does not verify still lets the connection open. The refusal comes only when the
    // request is made, and hataAl returns a non-empty error.
    ASSERT_TRUE(bozuk.baglan(QStringLiteral("dil=tr&access_token=a.b.c")));
    EXPECT_NE(bozuk.hataAl(Yontem::BaglantiIste, json::array({h.no.toStdString()})), "");
}

TEST_F(HesapHubTest, EslemeKoduTekKullanimlikVeSureliCihaziHesabaBaglar)
{
    hostBaglan();
    const std::string token = belirtec(ali);
    const std::string kod = eslemeKodu(token);
    // The code is 9 characters with a separator at index 4, like "AAAA-AAAA" below. This is why
    // erasing index 4 drops the separator.
    ASSERT_EQ(kod.size(), 9u);

    // Checking does not use it up; the typed form may differ in case and blanks.
    json r = host.cagir(Yontem::HesapKoduSorgula, json::array({kod}));
    EXPECT_EQ(r, json({{"basarili", true}, {"mesaj", "ali@ornek.com"}, {"musteriId", ali.id}}));
    std::string yazilan = kod;
    // Lowercases the code and removes the separator, so for example "ABCD-EFGH" becomes
    // "abcdefgh". This typed form must still link the device.
    for (char& c : yazilan)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    yazilan.erase(4, 1);
    r = host.cagir(Yontem::HesabaBagla, json::array({yazilan}));
    EXPECT_EQ(r["basarili"], true);
    EXPECT_EQ(r["musteriId"], ali.id);
    EXPECT_EQ(r["mesaj"], "ali@ornek.com");
    EXPECT_TRUE(sunucu.depo().hesapCihaziVar(ali.id, h.no));

    // The original form of the code now fails because the code is single-use. A later query for it
    // fails too.
    r = host.cagir(Yontem::HesabaBagla, json::array({kod}));
    EXPECT_EQ(r["basarili"], false);
    EXPECT_EQ(r["mesaj"], "Kod geçersiz ya da süresi dolmuş.");
    EXPECT_EQ(host.cagir(Yontem::HesapKoduSorgula, json::array({kod}))["basarili"], false);

    // HesapDurumu lists each account linked to the host's device, here only ali.
    EXPECT_EQ(host.cagir(Yontem::HesapDurumu),
              json({{"basarili", true}, {"hesaplar", json::array({{{"musteriId", ali.id}, {"eposta", "ali@ornek.com"}}})}}));
    // The portal device list for ali shows h as online, because the host is connected at this
    // point.
    const HttpYaniti c = httpGonder("GET", sunucu.taban() + "/api/portal/cihazlar", {}, yetki(token));
    ASSERT_EQ(c.zarf["data"].size(), 1u);
    EXPECT_EQ(c.zarf["data"][0]["cihazNo"], h.no.toStdString());
    EXPECT_EQ(c.zarf["data"][0]["cevrimici"], true);

    // A code expires; a newer one replaces the account's older one.
    const std::string ayseTok = belirtec(ayse);
    // Asking for a second code for the same account makes the first one invalid at once, as the
    // next line checks.
    const std::string eski = eslemeKodu(ayseTok);
    const std::string yeni = eslemeKodu(ayseTok);
    EXPECT_EQ(host.cagir(Yontem::HesapKoduSorgula, json::array({eski}))["basarili"], false);
    // The test clock moves 600001 ms, one past ten minutes. The newer code has then expired and
    // links nothing.
    sunucu.saat().ilerle(10 * 60'000 + 1);
    EXPECT_EQ(host.cagir(Yontem::HesabaBagla, json::array({yeni}))["basarili"], false);
    EXPECT_FALSE(sunucu.depo().hesapCihaziVar(ayse.id, h.no));
}

TEST_F(HesapHubTest, KodDenemeleriSinirliVeYalnizCihazBaglantisinaAcik)
{
    hostBaglan();
    // Ten wrong codes, each refused with the same generic message. After them, even a valid code
    // is refused with the too-many-attempts message.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(host.cagir(Yontem::HesapKoduSorgula, json::array({"AAAA-AAAA"}))["mesaj"], "Kod geçersiz ya da süresi dolmuş.");
    const std::string kod = eslemeKodu(belirtec(ali));
    json r = host.cagir(Yontem::HesabaBagla, json::array({kod}));
    EXPECT_EQ(r["basarili"], false);
    EXPECT_EQ(r["mesaj"], "Çok fazla kod denemesi. Biraz sonra yeniden deneyin.");
    // After 60000 ms the same code links. The refused attempt did not consume it.
    sunucu.saat().ilerle(60'000);
    EXPECT_EQ(host.cagir(Yontem::HesabaBagla, json::array({kod}))["basarili"], true);

    // A connection made with an account token, rather than a device, may neither link a code nor
    // read the account status.
    HubIstemcisi izleyici(sunucu.taban());
    ASSERT_TRUE(izleyici.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(belirtec(ayse))));
    EXPECT_EQ(izleyici.cagir(Yontem::HesabaBagla, json::array({eslemeKodu(belirtec(ayse))}))["basarili"], false);
    EXPECT_EQ(izleyici.cagir(Yontem::HesapDurumu)["basarili"], false);
}

TEST_F(HesapHubTest, KisitsizErisimVerVeHesapErisimiKaldir)
{
    hostBaglan();
    ASSERT_TRUE(sunucu.depo().hesabaCihazBagla(ali.id, h.no, QDateTime::currentDateTimeUtc()));
    // With ali linked but no plan assigned, the host is told the free plan's features. After
    // planAta("pro") the linked account's plan is reported as ad-free.
    EXPECT_EQ(host.cagir(Yontem::PlanBilgisi),
              json({{"planAd", "Ücretsiz"}, {"reklamsiz", false}, {"katilimsizErisim", true}, {"dosyaTransferi", true}}));
    ASSERT_TRUE(sunucu.depo().planAta(ali.id, "pro"));
    EXPECT_EQ(host.cagir(Yontem::PlanBilgisi)["reklamsiz"], true);

    HubIstemcisi izleyici(sunucu.taban());
    // ayse is not linked to h, so granting below adds her account to the device.
    const json istek = hesaplaIste(izleyici, belirtec(ayse));
    const std::string oid = istek["oturumKimligi"];
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({oid}))["basarili"], true);
    ASSERT_TRUE(izleyici.olay(Olay::BaglantiKabulEdildi));
    // Only the session's host may grant.
    EXPECT_EQ(izleyici.cagir(Yontem::KisitsizErisimVer, json::array({oid}))["basarili"], false);
    // Granting returns the viewer's account e-mail and id. From then on that account is listed by
    // HesapDurumu next to ali.
    json r = host.cagir(Yontem::KisitsizErisimVer, json::array({oid}));
    EXPECT_EQ(r, json({{"basarili", true}, {"mesaj", "ayse@ornek.com"}, {"musteriId", ayse.id}}));
    // The viewer is told which device its account was linked to.
    const auto baglandi = izleyici.olay(Olay::HesapCihazaBaglandi);
    ASSERT_TRUE(baglandi);
    EXPECT_EQ(*baglandi, json::array({oid, h.no.toStdString(), "ayse@ornek.com"}));
    EXPECT_EQ(host.cagir(Yontem::HesapDurumu)["hesaplar"],
              json::array({{{"musteriId", ali.id}, {"eposta", "ali@ornek.com"}},
                           {{"musteriId", ayse.id}, {"eposta", "ayse@ornek.com"}}}));

    // A viewer without account cannot be granted.
    HubIstemcisi cihazli(sunucu.taban());
    ASSERT_TRUE(cihazli.baglan());
    // A viewer proving only a registered device. The earlier session is ended, and the host sees
    // OturumBitti, before this second request is made and accepted.
    ASSERT_EQ(cihazli.kimlikKanitla(TestCihazi::kayitli(sunucu.taban()), false)["basarili"], true);
    izleyici.cagir(Yontem::Bitir, json::array({oid, Kod::KullaniciKapatti}));
    ASSERT_TRUE(host.olay(Olay::OturumBitti));
    const std::string oid2 = cihazli.cagir(Yontem::BaglantiIste, json::array({h.no.toStdString()}))["oturumKimligi"];
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({oid2}))["basarili"], true);
    r = host.cagir(Yontem::KisitsizErisimVer, json::array({oid2}));
    EXPECT_EQ(r["basarili"], false);
    EXPECT_EQ(r["mesaj"], "Erişim yetkisi yalnız portal hesabıyla verilebilir.");

    // HesapErisimiKaldir returns null on success and removes ayse's account from the device's
    // list.
    EXPECT_TRUE(host.cagir(Yontem::HesapErisimiKaldir, json::array({ayse.id})).is_null());
    EXPECT_EQ(host.cagir(Yontem::HesapDurumu)["hesaplar"],
              json::array({{{"musteriId", ali.id}, {"eposta", "ali@ornek.com"}}}));

    // The account viewer's session is in its history.
    const HttpYaniti o = httpGonder("GET", sunucu.taban() + "/api/portal/oturumlarim", {}, yetki(belirtec(ayse)));
    ASSERT_EQ(o.zarf["data"].size(), 1u);
    EXPECT_EQ(o.zarf["data"][0]["hostCihazNo"], h.no.toStdString());
    EXPECT_EQ(o.zarf["data"][0]["hostCihazAd"], "ev-pc");
    EXPECT_EQ(o.zarf["data"][0]["hostPlatform"], 5);
    EXPECT_EQ(o.zarf["data"][0]["cevrimici"], true);
    EXPECT_EQ(o.zarf["data"][0]["sureSn"], 0);
    // istekTarihi must parse as an ISO date. Its value is not compared.
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(o.zarf["data"][0]["istekTarihi"]), Qt::ISODate).isValid());
}

TEST_F(HesapHubTest, KisitsizErisimYalnizKabulEdilmisSurenOturumdaVerilir)
{
    hostBaglan();
    const auto hesapDurumu = [&] { return host.cagir(Yontem::HesapDurumu); };
    const json bos = json({{"basarili", true}, {"hesaplar", json::array()}});
    ASSERT_EQ(hesapDurumu(), bos);
    // The same "not found" reply is expected for a pending session, an ended one and one whose
    // viewer is disconnected.
    const json bulunamadi = json({{"basarili", false}, {"mesaj", "Oturum bulunamadı."}});

    // A request the host has only received: no proof, no acceptance yet.
    HubIstemcisi izleyici(sunucu.taban());
    const json istek = hesaplaIste(izleyici, belirtec(ayse));
    const std::string oid = istek["oturumKimligi"];
    // The request was only delivered, not accepted, so granting fails and the store and
    // HesapDurumu stay empty.
    EXPECT_EQ(host.cagir(Yontem::KisitsizErisimVer, json::array({oid})), bulunamadi);
    EXPECT_TRUE(sunucu.depo().cihazinHesaplari(h.no).empty());
    EXPECT_EQ(hesapDurumu(), bos);

    // Accepted, then ended: the id no longer grants anything.
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({oid}))["basarili"], true);
    ASSERT_TRUE(izleyici.olay(Olay::BaglantiKabulEdildi));
    izleyici.cagir(Yontem::Bitir, json::array({oid, Kod::KullaniciKapatti}));
    ASSERT_TRUE(host.olay(Olay::OturumBitti));
    EXPECT_EQ(host.cagir(Yontem::KisitsizErisimVer, json::array({oid})), bulunamadi);

    // Accepted, but the viewer's connection is gone (within its grace period).
    HubIstemcisi kopan(sunucu.taban());
    const std::string oid2 = hesaplaIste(kopan, belirtec(ayse))["oturumKimligi"];
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({oid2}))["basarili"], true);
    ASSERT_TRUE(kopan.olay(Olay::BaglantiKabulEdildi));
    kopan.kopar();
    // Waits up to 5000 ms until the hub's first listed session shows its client as disconnected.
    // This relies on the earlier, ended session no longer being listed.
    ASSERT_TRUE(bekle([&] { return sunucu.hub().oturumListesi()[0]["istemciBagli"] == false; }, 5000));
    EXPECT_EQ(host.cagir(Yontem::KisitsizErisimVer, json::array({oid2})), bulunamadi);

    EXPECT_TRUE(sunucu.depo().cihazinHesaplari(h.no).empty());
    EXPECT_EQ(hesapDurumu(), bos);
    // None of the refused grants told the first viewer that its account was linked.
    EXPECT_FALSE(izleyici.olayVar(Olay::HesapCihazaBaglandi));
}

TEST_F(HesapHubTest, HesapliIzleyiciAyniBelirtecleOturumaDoner)
{
    hostBaglan();
    const std::string token = belirtec(ali);
    auto izleyici = std::make_unique<HubIstemcisi>(sunucu.taban());
    const json istek = hesaplaIste(*izleyici, token);
    const std::string oid = istek["oturumKimligi"];
    EXPECT_EQ(host.cagir(Yontem::Kabul, json::array({oid}))["basarili"], true);
    ASSERT_TRUE(izleyici->olay(Olay::BaglantiKabulEdildi));
    // Drops the viewer's connection after acceptance, leaving the session open for a return.
    izleyici->kopar();

    // Another account's connection cannot take the session over; the same account's can.
    HubIstemcisi yabanci(sunucu.taban());
    ASSERT_TRUE(yabanci.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(belirtec(ayse))));
    // A connection signed in as another account cannot resume the session, while one with the same
    // account's token can.
    EXPECT_EQ(yabanci.cagir(Yontem::OturumaDon, json::array({oid}))["basarili"], false);
    HubIstemcisi geri(sunucu.taban());
    ASSERT_TRUE(geri.baglan(QStringLiteral("dil=tr&access_token=") + QString::fromStdString(token)));
    EXPECT_EQ(geri.cagir(Yontem::OturumaDon, json::array({oid}))["basarili"], true);
    // A signal sent from the resumed connection reaches the host with the session id as its first
    // argument. This shows the session now routes through the new connection.
    geri.cagir(Yontem::Sinyal, json::array({oid, "ice", "{\"candidate\":\"x\"}"}));
    const auto sinyal = host.olay(Olay::Sinyal);
    ASSERT_TRUE(sinyal);
    EXPECT_EQ((*sinyal)[0], oid);
}
