// The hub's transport and protocol with real WebSocket clients on loopback:
// negotiation, handshake, completions, errors, limits, ping and time-outs.

#include "destek/SunucuTestOrtami.h"

#include "SinyalHub.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

// The fixture starts a fresh server for each test with a 64 KiB message limit and a 30-second
// client silence time-out. The size-limit and ping tests below are built on these two numbers.
class HubTasimaTest : public ::testing::Test
{
protected:
    TestSunucusu sunucu{[](SunucuAyarlari& a) {
        // 64 × 1024 = 65536 bytes. The 70 × 1024 = 71680-byte message at the size-limit test is
        // over this limit, and so is the 60000-bracket message's nesting case only by depth, not
        // by size.
        a.azamiMesaj = 64 * 1024;
        // Ping test trace: the client pings at 15'000 + 14'000 = 29'000 ms after connecting.
        // 20'000 ms later it is still open, and at 30'000 ms of silence it is closed.
        a.istemciZamanAsimiMs = 30'000;
    }};
};

// With negotiateVersion=1 the reply carries a version, an id and a separate token. Without the
// query it carries neither token nor version. In both cases only WebSockets with the Text format
// is offered.
TEST_F(HubTasimaTest, MuzakereYanitininBicimi)
{
    const HttpSonucu s = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?dil=tr&negotiateVersion=1");
    ASSERT_EQ(s.durum, 200);
    EXPECT_EQ(s.zarf["negotiateVersion"], 1);
    EXPECT_TRUE(s.zarf["connectionId"].is_string());
    EXPECT_TRUE(s.zarf["connectionToken"].is_string());
    EXPECT_NE(s.zarf["connectionId"], s.zarf["connectionToken"]);
    EXPECT_EQ(s.zarf["availableTransports"],
              json::parse(R"([{"transport":"WebSockets","transferFormats":["Text"]}])"));
    // Version 0: the connection id is the id to connect with.
    const HttpSonucu v0 = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate");
    EXPECT_FALSE(v0.zarf.contains("connectionToken"));
    EXPECT_FALSE(v0.zarf.contains("negotiateVersion"));
}

// The handshake must register exactly one connection before the first invocation is answered with
// a completion.
TEST_F(HubTasimaTest, ElSikismaVeCagriTamamlamasi)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    EXPECT_EQ(sunucu.hub().baglantiSayisi(), 1u);
    const json soru = h.cagir(Yontem::KimlikSorusuAl, json::array({"123456789"}));
    ASSERT_TRUE(soru.is_string());
    // The challenge text is only checked to be at least 40 characters long, not for its form.
    EXPECT_GE(soru.get<std::string>().size(), 40u);
    // Without invocationId there is no completion.
    h.hamGonder(R"({"type":1,"target":"KimlikSorusuAl","arguments":["123456789"]})" "\x1e");
    EXPECT_TRUE(h.cagir(Yontem::KimlikSorusuAl, json::array({"123456789"})).is_string());
    // A predicate that never holds turns bekle into a plain 100 ms wait, so a late completion
    // would already have arrived before the check.
    bekle([] { return false; }, 100);
    for (const json& g : h.gelenler)
        EXPECT_NE(g.value("type", 0), 3) << g.dump();
}

TEST_F(HubTasimaTest, KimlikliBaglantiGerekenlerIleBilinmeyenYontemHataTamamlamasiAlir)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    EXPECT_EQ(h.hataAl(Yontem::BaglantiIste, json::array({"123456789"})), "Önce cihaz kimliği doğrulanmalı.");
    // The unknown-method text is English even on this connection, which gets Turkish texts for the
    // other errors.
    EXPECT_EQ(h.hataAl("YokBoyle"), "Unknown hub method 'YokBoyle'.");
    // A number where the device number string belongs and an empty argument list both yield the
    // same nine-digit message.
    EXPECT_EQ(h.hataAl(Yontem::KimlikSorusuAl, json::array({12345})), "Cihaz numarası dokuz rakamdan oluşmalı.");
    EXPECT_EQ(h.hataAl(Yontem::KimlikSorusuAl, json::array()), "Cihaz numarası dokuz rakamdan oluşmalı.");
    EXPECT_EQ(h.hataAl(Yontem::CihazKimlikDogrula, json::array({json::object()})), "Geçersiz argümanlar: CihazKimlikDogrula.");
    EXPECT_TRUE(h.acikMi());

    // The dil=en query switches both the identity-first text and the invalid-arguments text to
    // English.
    HubIstemcisi en(sunucu.taban());
    ASSERT_TRUE(en.baglan(QStringLiteral("dil=en")));
    EXPECT_EQ(en.hataAl(Yontem::BaglantiIste, json::array({"123456789"})), "The device identity must be verified first.");
    EXPECT_EQ(en.hataAl(Yontem::CihazKimlikDogrula, json::array({1})), "Invalid arguments: CihazKimlikDogrula.");
}

TEST_F(HubTasimaTest, HataMetniBaglantininDilinde)
{
    // ja and the empty query both give English, so an unlisted or absent language falls back to
    // English. Plain baglan() is not the empty query: it got Turkish in the test above.
    const std::vector<std::pair<QString, std::string>> durumlar = {
        {"dil=es", "Primero debe verificarse la identidad del dispositivo."},
        {"dil=pt-BR", "A identidade do dispositivo deve ser verificada primeiro."},
        {"dil=de", "Zuerst muss die Geräteidentität bestätigt werden."},
        {"dil=fr", "L’identité de l’appareil doit d’abord être vérifiée."},
        {"dil=ru", "Сначала необходимо подтвердить подлинность устройства."},
        {"dil=ar", "يجب التحقق من هوية الجهاز أولًا."},
        {"dil=ja", "The device identity must be verified first."},
        {"", "The device identity must be verified first."},
    };
    for (const auto& [sorgu, beklenen] : durumlar) {
        HubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan(sorgu)) << sorgu.toStdString();
        EXPECT_EQ(h.hataAl(Yontem::BaglantiIste, json::array({"123456789"})), beklenen) << sorgu.toStdString();
    }
}

TEST_F(HubTasimaTest, AkisCagrilariDesteklenmez)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    // Both records go in one WebSocket message, split by the 0x1e separator. The type 4 stream
    // invocation and the type 1 call carrying streamIds are each refused under their own
    // invocationId.
    h.hamGonder(R"({"type":4,"invocationId":"9","target":"X","arguments":[]})" "\x1e"
                R"({"type":1,"invocationId":"10","target":"PlanBilgisi","arguments":[],"streamIds":["1"]})" "\x1e");
    // The two completions are expected at indexes 1 and 2 of the received messages, in the order
    // the records were sent.
    ASSERT_TRUE(bekle([&] { return h.gelenler.size() >= 3; }));
    EXPECT_EQ(h.gelenler[1], json::parse(R"({"type":3,"invocationId":"9","error":"Streaming is not supported."})"));
    EXPECT_EQ(h.gelenler[2], json::parse(R"({"type":3,"invocationId":"10","error":"Streaming is not supported."})"));
}

TEST_F(HubTasimaTest, BozukMesajlarBaglantiyiHatayaKapatir)
{
    // Each case must end in a close message with an error and allowReconnect false. The 60000
    // opening brackets plus the envelope stay under 65536 bytes, so the nesting depth is what
    // closes that connection.
    const std::vector<std::pair<const char*, QByteArray>> durumlar = {
        {"json değil", "nope\x1e"},
        {"tür yok", "{\"target\":\"X\"}\x1e"},
        {"argüman nesne", "{\"type\":1,\"invocationId\":\"1\",\"target\":\"X\",\"arguments\":{}}\x1e"},
        {"bilinmeyen tür", "{\"type\":42}\x1e"},
        {"çok derin", "{\"type\":1,\"target\":\"X\",\"arguments\":" + QByteArray(60000, '[') + "}\x1e"},
    };
    for (const auto& [ad, mesaj] : durumlar) {
        HubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan()) << ad;
        h.hamGonder(mesaj);
        EXPECT_TRUE(h.kapanmaBekle()) << ad;
        ASSERT_TRUE(h.kapanisMesaji) << ad;
        EXPECT_TRUE(h.kapanisMesaji->contains("error")) << ad;
        EXPECT_FALSE(h.kapanisMesaji->value("allowReconnect", false)) << ad;
    }
    // Every connection closed by a bad message must also leave the hub's count, returning it to
    // zero.
    EXPECT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 0; }));
}

TEST_F(HubTasimaTest, ElSikismaHatalari)
{
    {
        HubIstemcisi h(sunucu.taban());
        // Passing false leaves the handshake to the test, so it can send a bad one or none at all.
        ASSERT_TRUE(h.baglan(QStringLiteral("dil=tr"), false));
        // A handshake asking for messagepack gets a reply containing an error before the socket
        // closes.
        h.hamGonder("{\"protocol\":\"messagepack\",\"version\":1}\x1e");
        ASSERT_TRUE(bekle([&] { return !h.gelenler.empty(); }));
        EXPECT_TRUE(h.gelenler[0].contains("error"));
        EXPECT_TRUE(h.kapanmaBekle());
    }
    {
        HubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan(QStringLiteral("dil=tr"), false));
        // A correct handshake sent as a binary frame is still refused, because only the Text
        // transfer format is offered.
        h.soket()->sendBinaryMessage("{\"protocol\":\"json\",\"version\":1}\x1e");
        EXPECT_TRUE(h.kapanmaBekle());
    }
    {
        // No handshake within the handshake time.
        HubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan(QStringLiteral("dil=tr"), false));
        // Advancing the server's clock by 15'000 ms reaches the handshake deadline without a real
        // wait.
        sunucu.saat().ilerle(15'000);
        EXPECT_TRUE(h.kapanmaBekle());
    }
}

TEST_F(HubTasimaTest, BilinmeyenVeIkinciKezKullanilanBelirtecReddedilir)
{
    QWebSocket ws;
    QString u = sunucu.taban();
    u.replace("http://", "ws://");
    ws.open(QUrl(u + "/hubs/sinyal?id=uydurma"));
    // An id that negotiate never issued ends the socket with a close code other than 1000, the
    // normal-closure code.
    EXPECT_TRUE(bekle([&] { return ws.state() == QAbstractSocket::UnconnectedState && ws.closeCode() != 1000; }));

    const HttpSonucu m = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1");
    const QString belirtec = QString::fromStdString(m.zarf["connectionToken"]);
    QWebSocket ilk, ikinci;
    ilk.open(QUrl(u + "/hubs/sinyal?id=" + belirtec));
    ASSERT_TRUE(bekle([&] { return ilk.state() == QAbstractSocket::ConnectedState; }));
    // The token opens one connection only. The second open with it fails while the first stays
    // connected.
    ikinci.open(QUrl(u + "/hubs/sinyal?id=" + belirtec));
    EXPECT_TRUE(bekle([&] { return ikinci.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(ilk.state(), QAbstractSocket::ConnectedState);

    // Wrong path never upgrades.
    QWebSocket yanlis;
    yanlis.open(QUrl(u + "/hubs/baska?id=" + belirtec));
    EXPECT_TRUE(bekle([&] { return yanlis.state() == QAbstractSocket::UnconnectedState; }));

    // An expired token is refused too.
    const HttpSonucu m2 = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1");
    // Advancing by exactly muzakereOmruMs already expires the token, so a token whose age equals
    // its lifetime is refused.
    sunucu.saat().ilerle(sunucu.ayarlar().muzakereOmruMs);
    QWebSocket gec;
    gec.open(QUrl(u + "/hubs/sinyal?id=" + QString::fromStdString(m2.zarf["connectionToken"])));
    EXPECT_TRUE(bekle([&] { return gec.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(HubTasimaTest, SiniriAsanMesajBaglantiyiKapatir)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    // One WebSocket message over the limit: closed by the WebSocket layer.
    h.hamGonder(QByteArray(70 * 1024, 'a'));
    EXPECT_TRUE(h.kapanmaBekle());

    // Many small messages that never end a record: closed by the record reader.
    HubIstemcisi h2(sunucu.taban());
    ASSERT_TRUE(h2.baglan());
    // Each 8192-byte piece has no 0x1e, so the server keeps buffering one unfinished record until
    // it closes the connection. The loop stops sending as soon as it sees the close.
    for (int i = 0; i < 20 && h2.acikMi(); ++i) {
        h2.hamGonder(QByteArray(8 * 1024, 'b'));
        bekle([] { return false; }, 10);
    }
    EXPECT_TRUE(h2.kapanmaBekle());
    ASSERT_TRUE(h2.kapanisMesaji);
    // Only this reader-side close is checked for the message text; the frame-level close above is
    // not.
    EXPECT_EQ(h2.kapanisMesaji->value("error", ""), "Message too large.");
}

TEST_F(HubTasimaTest, PingAraliklaGelirSessizIstemciKapatilir)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    // Clearing first means the next message received must be the server's ping and not an older
    // reply.
    h.gelenler.clear();
    sunucu.saat().ilerle(15'000);
    ASSERT_TRUE(bekle([&] { return !h.gelenler.empty(); }));
    EXPECT_EQ(h.gelenler.back(), json::parse(R"({"type":6})"));

    // A client ping keeps the connection alive past the time-out.
    sunucu.saat().ilerle(14'000);
    // The client's ping restarts the silence count at 29'000 ms after connecting. From there,
    // 20'000 ms later is still inside the 30'000 ms limit.
    h.hamGonder("{\"type\":6}\x1e");
    bekle([] { return false; }, 100);
    sunucu.saat().ilerle(20'000);
    EXPECT_TRUE(h.acikMi());
    sunucu.saat().ilerle(10'000);
    EXPECT_TRUE(h.kapanmaBekle());
    ASSERT_TRUE(h.kapanisMesaji);
    // A silence time-out allows reconnecting, unlike the protocol errors above, which send false.
    EXPECT_EQ(h.kapanisMesaji->value("allowReconnect", false), true);
}

TEST_F(HubTasimaTest, IstemciKapatMesajiylaAyrilir)
{
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    // A type 7 close record from the client is enough for the hub to close and forget the
    // connection.
    h.hamGonder("{\"type\":7}\x1e");
    EXPECT_TRUE(h.kapanmaBekle());
    EXPECT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 0; }));
}

TEST(HubKapasite, DoluykenMuzakere503Doner)
{
    // Only two open connections are allowed, so the second WebSocket below fills the server.
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.azamiBaglanti = 2; });
    HubIstemcisi h(sunucu.taban());
    ASSERT_TRUE(h.baglan());
    // Negotiations reserve nothing: a flood of unused tokens locks nobody out.
    std::string belirtec;
    // A thousand negotiations all succeed while one connection is open under a limit of two, so
    // issued tokens hold no connection slot.
    for (int i = 0; i < 1000; ++i) {
        const HttpSonucu m = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1");
        ASSERT_EQ(m.durum, 200) << i;
        if (i == 0)
            belirtec = m.zarf["connectionToken"];
    }
    // The first token still opens a connection after the flood.
    QString u = sunucu.taban();
    u.replace("http://", "ws://");
    QWebSocket ikinci;
    ikinci.open(QUrl(u + "/hubs/sinyal?id=" + QString::fromStdString(belirtec)));
    ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 2; }));
    // Two open connections: full.
    const HttpSonucu dolu = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1");
    // The 503 comes from counting open connections only, and its body carries a Turkish message
    // text.
    EXPECT_EQ(dolu.durum, 503);
    EXPECT_EQ(dolu.zarf["message"], "Sunucu şu an çok yoğun. Biraz sonra yeniden deneyin.");
    // A closed connection makes room again.
    ikinci.close();
    ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }));
    EXPECT_EQ(httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1").durum, 200);
}

TEST(HubKapasite, MuzakereAdresBasinaSinirli)
{
    // Five negotiations per minute from one address. All requests here come from loopback, so the
    // sixth is refused with 429, and after 60'000 ms the next one succeeds.
    TestSunucusu sunucu([](SunucuAyarlari& a) { a.muzakereSiniriDakika = 5; });
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1").durum, 200) << i;
    const HttpSonucu fazla = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1");
    EXPECT_EQ(fazla.durum, 429);
    sunucu.saat().ilerle(60'000);
    EXPECT_EQ(httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1").durum, 200);
}

TEST(HubKapasite, BelirtecSahteciligiReddedilir)
{
    TestSunucusu sunucu;
    const HttpSonucu m = httpIstek("POST", sunucu.taban() + "/hubs/sinyal/negotiate?negotiateVersion=1");
    const QString belirtec = QString::fromStdString(m.zarf["connectionToken"]);
    // The token has three dot-separated parts: a connection id, a numeric expiry and a MAC.
    const QStringList p = belirtec.split('.');
    ASSERT_EQ(p.size(), 3);
    QString u = sunucu.taban();
    u.replace("http://", "ws://");
    // A later expiry or another connection id under the same MAC, or no MAC: refused.
    const QStringList sahteler = {p[0] + "." + QString::number(p[1].toLongLong() + 3'600'000) + "." + p[2],
                                  "AAAAAAAAAAAAAAAAAAAAAA." + p[1] + "." + p[2], p[0] + "." + p[1] + ".", p[0]};
    for (const QString& s : sahteler) {
        QWebSocket ws;
        ws.open(QUrl(u + "/hubs/sinyal?id=" + s));
        EXPECT_TRUE(bekle([&] { return ws.state() == QAbstractSocket::UnconnectedState; })) << s.toStdString();
        EXPECT_EQ(sunucu.hub().baglantiSayisi(), 0u) << s.toStdString();
    }
}

