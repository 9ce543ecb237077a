// Session routing between a host and a viewer on the hub: requests,
// relays, acceptance, refusal, end, time-outs, grace periods, lockouts,
// reports and shutdown.

#include "destek/SunucuTestOrtami.h"

#include "SinyalHub.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

// Fixture shared by most tests below. Members are initialised in declaration order, so the server
// exists before both devices register against its base address. Its settings lambda adds the
// single STUN entry that every acceptance event is expected to carry.
class OturumTest : public ::testing::Test
{
protected:
    TestSunucusu sunucu{[](SunucuAyarlari& a) {
        a.iceSunuculari.push_back({{"stun:127.0.0.1:3478"}, {}, {}, false});
    }};
    TestCihazi hostCihazi = TestCihazi::kayitli(sunucu.taban(), QStringLiteral("ofis-pc"));
    TestCihazi izleyiciCihazi = TestCihazi::kayitli(sunucu.taban(), QStringLiteral("ev-pc"));
    HubIstemcisi host{sunucu.taban()};
    HubIstemcisi izleyici{sunucu.taban()};

    // ASSERT in SetUp stops the test, so every test body runs with both clients connected and
    // identified. The viewer proves its identity with a false second argument, and the host uses
    // the default.
    void SetUp() override
    {
        ASSERT_TRUE(host.baglan());
        ASSERT_TRUE(izleyici.baglan());
        ASSERT_EQ(host.kimlikKanitla(hostCihazi)["basarili"], true);
        ASSERT_EQ(izleyici.kimlikKanitla(izleyiciCihazi, false)["basarili"], true);
    }

    // This number is the target of every BaglantiIste. IstekKurallari shows the hub wants exactly
    // nine digits, so it must be nine digits for these requests to succeed.
    std::string hostNo() const { return hostCihazi.no.toStdString(); }

    // Asks for a session and returns its id once the host has the request.
    std::string iste(HubIstemcisi& v)
    {
        // Requests come from the given connection, so tests can also send them from a reconnected
        // viewer (v2).
        const json y = v.cagir(Yontem::BaglantiIste, json::array({hostNo()}));
        EXPECT_EQ(y["basarili"], true) << y.dump();
        const auto o = host.olay(Olay::BaglantiIstegi);
        EXPECT_TRUE(o);
        // If the host never sees the request, an empty id is returned. Later calls with it then
        // hit the hub's not-found path instead of crashing the test.
        if (!o)
            return {};
        // The id in the host's request event must match the one returned to the viewer; both sides
        // key every later call on it.
        EXPECT_EQ((*o)[0]["oturumKimligi"], y["oturumKimligi"]);
        return y.value("oturumKimligi", "");
    }
    // Runs iste with the fixture viewer, accepts as host, and waits for both acceptance events.
    // Tests start from an established session whose acceptance events are already consumed.
    std::string kabulEdilmis()
    {
        const std::string id = iste(izleyici);
        EXPECT_EQ(host.cagir(Yontem::Kabul, json::array({id})), json::parse(R"({"basarili":true})"));
        EXPECT_TRUE(host.olay(Olay::BaglantiKabulEdildi));
        EXPECT_TRUE(izleyici.olay(Olay::BaglantiKabulEdildi));
        return id;
    }
};

TEST_F(OturumTest, TamAkisIstekSoruYanitKabulSinyalBitir)
{
    // The target number is sent as its first three digits, a space, then the rest. The request
    // must still succeed, so a grouped number written with a space is accepted.
    const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({hostNo().substr(0, 3) + " " + hostNo().substr(3)}));
    ASSERT_EQ(y["basarili"], true);
    const std::string id = y["oturumKimligi"];
    // nlohmann::json objects iterate keys in sorted order by default, so the expected list is
    // alphabetical. Equality also proves the reply has no key beyond these two.
    std::vector<std::string> anahtarlar;
    for (auto it = y.begin(); it != y.end(); ++it)
        anahtarlar.push_back(it.key());
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"basarili", "oturumKimligi"}));

    const auto istek = host.olay(Olay::BaglantiIstegi);
    ASSERT_TRUE(istek);
    // The host's request event carries one object describing the viewer: its registered name,
    // number, file-transfer permission, and whether it comes from an account.
    const json& m = (*istek)[0];
    EXPECT_EQ(m["oturumKimligi"], id);
    EXPECT_EQ(m["istemciAdi"], "ev-pc");
    EXPECT_EQ(m["istemciCihazNo"], izleyiciCihazi.no.toStdString());
    EXPECT_EQ(m["dosyaIzinli"], true);
    EXPECT_EQ(m["hesapMi"], false);

    // Verification messages are JSON text passed as plain strings. The peer must receive the exact
    // same string, wrapped with the session id.
    host.cagir(Yontem::DogrulamaMesaji, json::array({id, R"({"t":"soru","n":"AAAA"})"}));
    EXPECT_EQ(*izleyici.olay(Olay::DogrulamaMesaji), json::array({id, R"({"t":"soru","n":"AAAA"})"}));
    izleyici.cagir(Yontem::DogrulamaMesaji, json::array({id, R"({"t":"yanit","h":"BBBB"})"}));
    EXPECT_EQ(*host.olay(Olay::DogrulamaMesaji), json::array({id, R"({"t":"yanit","h":"BBBB"})"}));

    // Signals before acceptance are refused.
    EXPECT_EQ(host.hataAl(Yontem::Sinyal, json::array({id, "offer", "sdp"})), "Oturum bulunamadı.");

    // The whole reply is compared, so any extra key in Kabul's answer would fail here.
    EXPECT_EQ(host.cagir(Yontem::Kabul, json::array({id})), json::parse(R"({"basarili":true})"));
    const json ice = json::parse(R"([{"urls":"stun:127.0.0.1:3478"}])");
    // Both parties receive the session id plus the configured ICE list from the fixture settings.
    EXPECT_EQ(*host.olay(Olay::BaglantiKabulEdildi), json::array({id, ice}));
    EXPECT_EQ(*izleyici.olay(Olay::BaglantiKabulEdildi), json::array({id, ice}));
    // A second Kabul does nothing.
    EXPECT_EQ(host.cagir(Yontem::Kabul, json::array({id}))["basarili"], false);

    // Once the session is accepted, offers and answers flow between the two ends unchanged,
    // including spaces in the payload.
    host.cagir(Yontem::Sinyal, json::array({id, "offer", "v=0"}));
    EXPECT_EQ(*izleyici.olay(Olay::Sinyal), json::array({id, "offer", "v=0"}));
    izleyici.cagir(Yontem::Sinyal, json::array({id, "answer", "v=0 a"}));
    EXPECT_EQ(*host.olay(Olay::Sinyal), json::array({id, "answer", "v=0 a"}));
    // An ICE candidate travels as a JSON string and is relayed verbatim, without being parsed into
    // an object.
    const std::string aday = R"({"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host","sdpMid":"0","sdpMLineIndex":0})";
    izleyici.cagir(Yontem::Sinyal, json::array({id, "ice", aday}));
    EXPECT_EQ(*host.olay(Olay::Sinyal), json::array({id, "ice", aday}));
    // Offers only from the host, answers only from the viewer.
    EXPECT_EQ(izleyici.hataAl(Yontem::Sinyal, json::array({id, "offer", "x"})), "Geçersiz argümanlar: Sinyal.");
    // Signal types are checked against the sender's role, so a valid type from the wrong side gets
    // the same argument error as an unknown type.
    EXPECT_EQ(host.hataAl(Yontem::Sinyal, json::array({id, "answer", "x"})), "Geçersiz argümanlar: Sinyal.");
    // An unknown signal type is an argument error, not a silent drop.
    EXPECT_EQ(host.hataAl(Yontem::Sinyal, json::array({id, "bilinmeyen", "x"})), "Geçersiz argümanlar: Sinyal.");

    // Exactly one telemetry record is stored for this call; the count check at the end depends on
    // it.
    izleyici.cagir(Yontem::TelemetriGonder, json::array({id, json::parse(R"({"oturumSonu":false,"fps":29.5})")}));
    // Of the values tried here, 1 and 2 (also written as 2.0) are accepted, while 1.5 and 3 are
    // rejected. The last accepted report wins, so the stored connection type ends up 2.
    izleyici.cagir(Yontem::BaglantiTuruBildir, json::array({id, 1}));
    izleyici.cagir(Yontem::BaglantiTuruBildir, json::array({id, 2.0}));  // whole numbers written as floats count
    EXPECT_EQ(izleyici.hataAl(Yontem::BaglantiTuruBildir, json::array({id, 1.5})), "Geçersiz argümanlar: BaglantiTuruBildir.");
    EXPECT_EQ(izleyici.hataAl(Yontem::BaglantiTuruBildir, json::array({id, 3})), "Geçersiz argümanlar: BaglantiTuruBildir.");

    // Only the other side is told the session ended; the side that called Bitir gets no
    // OturumBitti. The session also leaves the hub's live table.
    izleyici.cagir(Yontem::Bitir, json::array({id, Kod::KullaniciKapatti}));
    EXPECT_EQ(*host.olay(Olay::OturumBitti), json::array({id, Kod::KullaniciKapatti}));
    EXPECT_FALSE(izleyici.olayVar(Olay::OturumBitti));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);

    // The finished session stays in the store with its end code, acceptance time, last connection
    // type and telemetry.
    const auto kayit = sunucu.depo().oturum(QString::fromStdString(id));
    ASSERT_TRUE(kayit);
    EXPECT_EQ(kayit->bitisKodu, Kod::KullaniciKapatti);
    EXPECT_TRUE(kayit->kabul.has_value());
    EXPECT_EQ(kayit->baglantiTuru, 2);
    EXPECT_EQ(sunucu.depo().telemetriSayisi(QString::fromStdString(id)), 1);
}

TEST_F(OturumTest, IstekKurallari)
{
    // This device is registered but never connects to the hub. It shows that a known device and an
    // unknown number get the same offline message.
    const TestCihazi cevrimdisi = TestCihazi::kayitli(sunucu.taban());
    struct Durum
    {
        std::string hedef;
        const char* mesaj;
    };
    // Each case is a polite refusal (basarili false plus a message), not a protocol error. Note
    // that 999999999 and a registered offline device cannot be told apart from the reply.
    const std::vector<Durum> durumlar = {
        {"12345678", "Cihaz numarası dokuz rakamdan oluşmalı."},
        {"12345678a", "Cihaz numarası dokuz rakamdan oluşmalı."},
        {izleyiciCihazi.no.toStdString(), "Bu cihaz kendisine bağlanamaz."},
        {cevrimdisi.no.toStdString(), "Cihaz şu an çevrimiçi değil."},
        {"999999999", "Cihaz şu an çevrimiçi değil."},
    };
    for (const Durum& d : durumlar) {
        const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({d.hedef}));
        EXPECT_EQ(y["basarili"], false) << d.hedef;
        EXPECT_EQ(y["mesaj"], d.mesaj) << d.hedef;
    }
    // A target that is not a string is an argument error raised as a hub error, unlike the
    // refusals above.
    EXPECT_EQ(izleyici.hataAl(Yontem::BaglantiIste, json::array({123456789})), "Geçersiz argümanlar: BaglantiIste.");
    // None of the refused requests left a session behind.
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    // One open session per viewer connection.
    iste(izleyici);
    // While a request from this connection is still open, a second request is refused with a
    // message.
    EXPECT_EQ(izleyici.cagir(Yontem::BaglantiIste, json::array({hostNo()}))["mesaj"], "Bu bağlantının zaten açık bir oturumu var.");
}

TEST_F(OturumTest, UcuncuBirBaglantiOturumaKarisamaz)
{
    // The session is left pending, not accepted, so this test exercises the pre-acceptance checks.
    const std::string id = iste(izleyici);
    const TestCihazi yabanci = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi u(sunucu.taban());
    ASSERT_TRUE(u.baglan());
    ASSERT_EQ(u.kimlikKanitla(yabanci, false)["basarili"], true);
    // For a connection that is neither party, each of these session calls reports the same
    // not-found error as an unknown id. The reply never reveals that the session exists.
    const std::vector<std::pair<std::string, json>> cagrilar = {
        {Yontem::DogrulamaMesaji, json::array({id, "{}"})},
        {Yontem::Reddet, json::array({id, Kod::Reddedildi})},
        {Yontem::Bitir, json::array({id, Kod::KullaniciKapatti})},
        {Yontem::TelemetriGonder, json::array({id, json::object()})},
    };
    for (const auto& [y, a] : cagrilar)
        EXPECT_EQ(u.hataAl(y, a), "Oturum bulunamadı.") << y;
    // Kabul and OturumaDon answer basarili false instead of raising the not-found error.
    EXPECT_EQ(u.cagir(Yontem::Kabul, json::array({id}))["basarili"], false);
    EXPECT_EQ(u.cagir(Yontem::OturumaDon, json::array({id}))["basarili"], false);
    // The viewer cannot accept its own request.
    EXPECT_EQ(izleyici.cagir(Yontem::Kabul, json::array({id}))["basarili"], false);
    // Nothing from the outsider or the viewer's own Kabul reached the real parties, and the
    // session is still open.
    EXPECT_FALSE(host.olayVar(Olay::DogrulamaMesaji));
    EXPECT_FALSE(izleyici.olayVar(Olay::BaglantiReddedildi));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 1u);
}

TEST_F(OturumTest, ReddetIstemciyeBaglantiReddedildiOlarakGider)
{
    const std::string id = iste(izleyici);
    // Ids are compared without regard to letter case.
    std::string buyuk = id;
    // Uppercasing is done through unsigned char, because std::toupper on a negative char is
    // undefined.
    for (char& c : buyuk)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The refusal code goes to the viewer as a BaglantiReddedildi event, with the id as issued
    // rather than the uppercased copy.
    host.cagir(Yontem::Reddet, json::array({buyuk, Kod::Mesgul}));
    EXPECT_EQ(*izleyici.olay(Olay::BaglantiReddedildi), json::array({id, Kod::Mesgul}));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    // Refusal removes the session, so a repeat refusal no longer finds it.
    EXPECT_EQ(host.hataAl(Yontem::Reddet, json::array({id, Kod::Mesgul})), "Oturum bulunamadı.");
}

TEST_F(OturumTest, CevapsizIstekZamanAsimiIleIkiTarafaBiter)
{
    const std::string id = iste(izleyici);
    // The fake clock is moved to one millisecond short of the time-out, and the session must
    // survive. If the setting were 30000, the session still stands at 29999.
    sunucu.saat().ilerle(sunucu.ayarlar().istekZamanAsimiMs - 1);
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 1u);
    // The extra millisecond reaches the exact time-out. Both sides then get ZamanAsimi and the
    // session is removed.
    sunucu.saat().ilerle(1);
    EXPECT_EQ(*host.olay(Olay::OturumBitti), json::array({id, Kod::ZamanAsimi}));
    EXPECT_EQ(*izleyici.olay(Olay::OturumBitti), json::array({id, Kod::ZamanAsimi}));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
}

TEST_F(OturumTest, KabulEdilenOturumZamanAsiminaUgramaz)
{
    kabulEdilmis();
    // Acceptance cancels the request time-out: even three times its length ends nothing.
    sunucu.saat().ilerle(sunucu.ayarlar().istekZamanAsimiMs * 3);
    EXPECT_FALSE(host.olayVar(Olay::OturumBitti));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 1u);
}

TEST_F(OturumTest, IzleyiciKoparsaDonusSuresindeOturumaDonebilir)
{
    const std::string id = kabulEdilmis();
    // Waiting until only the host's connection remains ensures the hub has seen the drop before
    // the clock moves. Otherwise the grace timer might start after the clock jump.
    izleyici.kopar();
    ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }));
    // The clock is left 1000 ms inside the grace period, so the return below happens in time.
    sunucu.saat().ilerle(sunucu.ayarlar().donusSuresiMs - 1000);

    HubIstemcisi yeni(sunucu.taban());
    ASSERT_TRUE(yeni.baglan());
    // Another device's identity cannot take the session over.
    const TestCihazi baska = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi sahte(sunucu.taban());
    ASSERT_TRUE(sahte.baglan());
    ASSERT_EQ(sahte.kimlikKanitla(baska, false)["basarili"], true);
    // OturumaDon from a connection proven as a different device is refused, even with the right
    // session id.
    EXPECT_EQ(sahte.cagir(Yontem::OturumaDon, json::array({id}))["basarili"], false);

    // What the host sends meanwhile waits for the viewer's return.
    host.cagir(Yontem::Sinyal, json::array({id, "ice", "{\"candidate\":\"bekleyen\"}"}));

    // Return works only after the new connection proves the viewer's own device identity.
    ASSERT_EQ(yeni.kimlikKanitla(izleyiciCihazi, false)["basarili"], true);
    EXPECT_EQ(yeni.cagir(Yontem::OturumaDon, json::array({id})), json::parse(R"({"basarili":true})"));
    // The signal queued while the viewer was away is delivered to the new connection right after
    // it returns.
    EXPECT_EQ(*yeni.olay(Olay::Sinyal), json::array({id, "ice", "{\"candidate\":\"bekleyen\"}"}));
    // A successful return cancels the grace timer, so twice its length passes without ending the
    // session.
    sunucu.saat().ilerle(sunucu.ayarlar().donusSuresiMs * 2);
    EXPECT_FALSE(host.olayVar(Olay::OturumBitti));
    host.cagir(Yontem::Sinyal, json::array({id, "ice", "{}"}));
    EXPECT_EQ(*yeni.olay(Olay::Sinyal), json::array({id, "ice", "{}"}));
}

TEST_F(OturumTest, DonusSuresiDolarsaKarsiTarafKopmaKoduAlir)
{
    {
        const std::string id = kabulEdilmis();
        izleyici.kopar();
        // Only the host remains connected, so the hub must have registered the viewer's drop
        // before time moves.
        ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }));
        // Advancing by exactly the grace period is enough to end the session and report which side
        // dropped.
        sunucu.saat().ilerle(sunucu.ayarlar().donusSuresiMs);
        EXPECT_EQ(*host.olay(Olay::OturumBitti), json::array({id, Kod::IstemciBaglantisiKoptu}));
        EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    }
    {
        // The fixture viewer connection is gone, so the same viewer device comes back on a new
        // connection for the host-drop case.
        HubIstemcisi v2(sunucu.taban());
        ASSERT_TRUE(v2.baglan());
        ASSERT_EQ(v2.kimlikKanitla(izleyiciCihazi, false)["basarili"], true);
        const std::string id = iste(v2);
        ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({id}))["basarili"], true);
        host.kopar();
        // Two connections remain before the host drops (host and v2), so one left means the hub
        // saw the host leave.
        ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }));
        sunucu.saat().ilerle(sunucu.ayarlar().donusSuresiMs);
        EXPECT_EQ(*v2.olay(Olay::OturumBitti), json::array({id, Kod::HostBaglantisiKoptu}));
        EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    }
}

TEST_F(OturumTest, BekleyenIstegiOlanIzleyiciKoparsaHostHemenHaberAlir)
{
    // The request is never accepted, so there is no grace period.
    const std::string id = iste(izleyici);
    izleyici.kopar();
    // The host is told at once, without any clock advance, that the pending requester dropped.
    EXPECT_EQ(*host.olay(Olay::OturumBitti), json::array({id, Kod::IstemciBaglantisiKoptu}));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
}

TEST_F(OturumTest, HostYenidenKimlikKanitlayincaOturumlariYeniBaglantiyaGecer)
{
    const std::string id = kabulEdilmis();
    host.kopar();
    ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }));
    HubIstemcisi yeniHost(sunucu.taban());
    ASSERT_TRUE(yeniHost.baglan());
    // Proving the host identity on a new connection moves its sessions over without any OturumaDon
    // call. The grace period then passes with no end event.
    ASSERT_EQ(yeniHost.kimlikKanitla(hostCihazi)["basarili"], true);
    sunucu.saat().ilerle(sunucu.ayarlar().donusSuresiMs * 2);
    EXPECT_FALSE(izleyici.olayVar(Olay::OturumBitti));
    izleyici.cagir(Yontem::Sinyal, json::array({id, "answer", "a"}));
    EXPECT_EQ(*yeniHost.olay(Olay::Sinyal), json::array({id, "answer", "a"}));
    // The moved session is fully live: the new host connection can relay and end it.
    yeniHost.cagir(Yontem::Bitir, json::array({id, Kod::HostKapatti}));
    EXPECT_EQ(*izleyici.olay(Olay::OturumBitti), json::array({id, Kod::HostKapatti}));
}

TEST_F(OturumTest, HataliParolalarSonrasiIstekUstelSureKilitlenir)
{
    const int esik = sunucu.ayarlar().kimlikEsigi;
    // Each iteration is a full request the host refuses with ParolaHatali. After kimlikEsigi of
    // them, the viewer is locked out.
    for (int i = 0; i < esik; ++i) {
        const std::string id = iste(izleyici);
        host.cagir(Yontem::Reddet, json::array({id, Kod::ParolaHatali}));
        ASSERT_TRUE(izleyici.olay(Olay::BaglantiReddedildi));
    }
    json y = izleyici.cagir(Yontem::BaglantiIste, json::array({hostNo()}));
    EXPECT_EQ(y["basarili"], false);
    EXPECT_EQ(y["mesaj"], "Çok fazla hatalı parola denemesi. 60 saniye sonra yeniden deneyin.");
    // The locked request never reached the host.
    EXPECT_FALSE(host.olayVar(Olay::BaglantiIstegi));

    // The same device from a new connection and the same address are refused too.
    HubIstemcisi en(sunucu.taban());
    // The lock follows the device and address, not the connection. A fresh connection with English
    // language is refused the same way, in English.
    ASSERT_TRUE(en.baglan(QStringLiteral("dil=en")));
    ASSERT_EQ(en.kimlikKanitla(izleyiciCihazi, false)["basarili"], true);
    EXPECT_EQ(en.cagir(Yontem::BaglantiIste, json::array({hostNo()}))["mesaj"],
              "Too many wrong password attempts. Try again in 60 seconds.");

    // After the 60-second lock runs out, a single further wrong password locks again for 120
    // seconds, twice the first lock.
    sunucu.saat().ilerle(60'000);
    const std::string id = iste(izleyici);
    host.cagir(Yontem::Reddet, json::array({id, Kod::ParolaHatali}));
    ASSERT_TRUE(izleyici.olay(Olay::BaglantiReddedildi));
    y = izleyici.cagir(Yontem::BaglantiIste, json::array({hostNo()}));
    EXPECT_EQ(y["mesaj"], "Çok fazla hatalı parola denemesi. 120 saniye sonra yeniden deneyin.");
    // Every wrong proof counted against the target too (its own, higher threshold).
    EXPECT_EQ(sunucu.hub().koruyucu().hataSayisi(KabaKuvvetKoruyucu::Tur::hedef, hostCihazi.no), esik + 1);
}

TEST_F(OturumTest, KotuyeKullanimBildirimiOturumuBitirirVeKaydedilir)
{
    const std::string id = kabulEdilmis();
    // The report is a single object argument holding the session id, a category number and a
    // free-text description.
    json m;
    m["oturumKimligi"] = id;
    m["kategori"] = 1;
    m["aciklama"] = "banka diye aradı";
    EXPECT_EQ(host.cagir(Yontem::KotuyeKullanimBildir, json::array({m})), json::parse(R"({"basarili":true})"));
    // A report from the host ends the session for the viewer with its own end code.
    EXPECT_EQ(*izleyici.olay(Olay::OturumBitti), json::array({id, Kod::KotuyeKullanimBildirildi}));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    // After the session is over the report is still taken (the dialog opens afterwards).
    m["kategori"] = 9;
    EXPECT_EQ(host.cagir(Yontem::KotuyeKullanimBildir, json::array({m}))["basarili"], true);
    // The store lists reports newest first. Index 1 is the first report and index 0 the later one.
    // The reported device is the other party.
    const auto raporlar = sunucu.depo().kotuyeKullanimRaporlari(10);
    ASSERT_EQ(raporlar.size(), 2);
    EXPECT_EQ(raporlar[1].hakkinda, izleyiciCihazi.no);
    EXPECT_EQ(raporlar[1].aciklama, "banka diye aradı");
    EXPECT_EQ(raporlar[0].kategori, 9);

    // Each malformed report is an argument error raised by the hub: an id that is not a number, a
    // numeric id, or a missing id.
    const std::vector<json> kotu = {
        json::parse(R"({"oturumKimligi":"x","kategori":4,"aciklama":""})"),
        json::parse(R"({"oturumKimligi":5,"kategori":1})"),
        json::parse(R"({"kategori":1})"),
    };
    for (const json& k : kotu)
        EXPECT_EQ(host.hataAl(Yontem::KotuyeKullanimBildir, json::array({k})), "Geçersiz argümanlar: KotuyeKullanimBildir.");
    // Someone else's session.
    m["oturumKimligi"] = "ffffffffffffffffffffffffffffffff";
    EXPECT_EQ(host.cagir(Yontem::KotuyeKullanimBildir, json::array({m}))["mesaj"], "Oturum bulunamadı.");
    // The viewer cannot report the host's session as its own.
    m["oturumKimligi"] = id;
    // The viewer's report on the same session is refused.
    EXPECT_EQ(izleyici.cagir(Yontem::KotuyeKullanimBildir, json::array({m}))["basarili"], false);
}

TEST_F(OturumTest, HataRaporuVeRizaDogrulanipSaklanir)
{
    json r = json::parse(R"({"kaynak":2,"kategori":"Goruntuleyici","mesaj":"x","ayrinti":null,"surum":"0.1.0",
                            "platform":5,"oturumKimligi":null})");
    // The 800-character message is stored cut to 500 characters, and the sender's number comes
    // from the authenticated connection.
    r["mesaj"] = std::string(800, 'm');
    izleyici.cagir(Yontem::HataBildir, json::array({r}));
    const auto raporlar = sunucu.depo().hataRaporlari(5);
    ASSERT_EQ(raporlar.size(), 1);
    EXPECT_EQ(raporlar[0].mesaj.size(), 500);
    EXPECT_EQ(raporlar[0].cihazNo, izleyiciCihazi.no);
    EXPECT_FALSE(raporlar[0].ayrinti.has_value());
    // Each payload breaks one rule: kaynak as a string, missing mesaj, missing platform, or
    // ayrinti as a number instead of null or absent.
    for (const char* kotu : {R"({"kaynak":"1","kategori":"a","mesaj":"b","platform":1})",
                             R"({"kaynak":1,"kategori":"a","platform":1})", R"({"kaynak":1,"kategori":"a","mesaj":"b"})",
                             R"({"kaynak":1,"kategori":"a","mesaj":"b","platform":1,"ayrinti":5})"})
        EXPECT_EQ(izleyici.hataAl(Yontem::HataBildir, json::array({json::parse(kotu)})), "Geçersiz argümanlar: HataBildir.") << kotu;

    // A consent text is published straight into the store to get a valid text id for RizaKaydet.
    const qint64 metin = sunucu.depo().kvkkYayinla(1, "a", "b", std::nullopt, QDateTime::currentDateTimeUtc());
    host.cagir(Yontem::RizaKaydet, json::array({metin, true}));
    // After two answers for the same text and device, a single record remains, holding the later
    // refusal.
    host.cagir(Yontem::RizaKaydet, json::array({metin, false}));  // a later answer replaces the earlier one
    const auto rizalar = sunucu.depo().rizalar(hostCihazi.no);
    ASSERT_EQ(rizalar.size(), 1);
    EXPECT_FALSE(rizalar[0].kabul);
    // An unknown text id is an error naming that id, while a string where a boolean is expected is
    // an argument error.
    EXPECT_EQ(host.hataAl(Yontem::RizaKaydet, json::array({metin + 100, true})),
              "Bilinmeyen metin: " + std::to_string(metin + 100) + ".");
    EXPECT_EQ(host.hataAl(Yontem::RizaKaydet, json::array({metin, "true"})), "Geçersiz argümanlar: RizaKaydet.");
}

TEST_F(OturumTest, RaporlarBaglantiBasinaDakikadaSinirli)
{
    const json r = json::parse(R"({"kaynak":1,"kategori":"Beklenmeyen","mesaj":"x","platform":5})");
    // Ten calls beyond the per-minute limit leave no extra records, so only the first
    // raporSiniriDakika are stored.
    for (int i = 0; i < sunucu.ayarlar().raporSiniriDakika + 10; ++i)
        host.cagir(Yontem::HataBildir, json::array({r}));
    EXPECT_EQ(sunucu.depo().hataRaporlari(1000).size(), sunucu.ayarlar().raporSiniriDakika);
    // After one minute the window has passed and a report is stored again.
    sunucu.saat().ilerle(60'000);
    host.cagir(Yontem::HataBildir, json::array({r}));
    EXPECT_EQ(sunucu.depo().hataRaporlari(1000).size(), sunucu.ayarlar().raporSiniriDakika + 1);
}

TEST_F(OturumTest, HesapYontemleriHesabiOlmayanCihazdaBosDurumDoner)
{
    // A device with no linked account gets the free plan's fixed flags, an empty account list, a
    // refused link code, and a null reply from HesapErisimiKaldir.
    EXPECT_EQ(host.cagir(Yontem::PlanBilgisi),
              json({{"planAd", "Ücretsiz"}, {"reklamsiz", false}, {"katilimsizErisim", true}, {"dosyaTransferi", true}}));
    EXPECT_EQ(host.cagir(Yontem::HesapDurumu), json({{"basarili", true}, {"hesaplar", json::array()}}));
    EXPECT_EQ(host.cagir(Yontem::HesabaBagla, json::array({"ABCD-EFGH"})),
              json({{"basarili", false}, {"mesaj", "Kod geçersiz ya da süresi dolmuş."}}));
    EXPECT_EQ(host.cagir(Yontem::HesapErisimiKaldir, json::array({5})), json());
}

TEST_F(OturumTest, KapanistaOturumlarSunucuYenidenBasladiIleBiter)
{
    const std::string id = kabulEdilmis();
    // Hub shutdown ends every session with SunucuYenidenBasladi and then closes each connection.
    // The close message has allowReconnect set so clients may come back.
    sunucu.hub().kapanis();
    EXPECT_EQ(*host.olay(Olay::OturumBitti), json::array({id, Kod::SunucuYenidenBasladi}));
    EXPECT_EQ(*izleyici.olay(Olay::OturumBitti), json::array({id, Kod::SunucuYenidenBasladi}));
    EXPECT_TRUE(host.kapanmaBekle());
    ASSERT_TRUE(host.kapanisMesaji);
    EXPECT_EQ(host.kapanisMesaji->value("allowReconnect", false), true);
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
}

TEST_F(OturumTest, YoneticiOturumuSonlandirir)
{
    const std::string id = kabulEdilmis();
    // Ending by the administrator reports true once and notifies both sides. A second attempt
    // returns false because the session is already gone.
    EXPECT_TRUE(sunucu.hub().oturumuSonlandir(QString::fromStdString(id), Kod::YoneticiSonlandirdi));
    EXPECT_EQ(*host.olay(Olay::OturumBitti), json::array({id, Kod::YoneticiSonlandirdi}));
    EXPECT_EQ(*izleyici.olay(Olay::OturumBitti), json::array({id, Kod::YoneticiSonlandirdi}));
    EXPECT_FALSE(sunucu.hub().oturumuSonlandir(QString::fromStdString(id), Kod::YoneticiSonlandirdi));
}

TEST(OturumSinir, KimlikBasinaDakikadaIstekSinirli)
{
    // This test builds its own server with a limit of three requests per minute, so it does not
    // use the fixture.
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.istekSiniriDakika = 3; });
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban()), vc = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi host(sunucu.taban()), izleyici(sunucu.taban());
    ASSERT_TRUE(host.baglan() && izleyici.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);
    ASSERT_EQ(izleyici.kimlikKanitla(vc, false)["basarili"], true);
    auto iste = [&]() { return izleyici.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()})); };
    // Each request is ended right away, yet all three still count toward the limit. Ending a
    // session does not free a slot, so the fourth request in the same minute is refused.
    for (int i = 0; i < 3; ++i) {
        const json y = iste();
        ASSERT_EQ(y["basarili"], true);
        izleyici.cagir(Yontem::Bitir, json::array({y["oturumKimligi"], Kod::KullaniciKapatti}));
    }
    EXPECT_EQ(iste()["mesaj"], "Çok fazla bağlantı isteği. Biraz sonra yeniden deneyin.");
    // Moving the clock one minute opens the window again.
    sunucu.saat().ilerle(60'000);
    EXPECT_EQ(iste()["basarili"], true);
}
