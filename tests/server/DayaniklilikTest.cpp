// Robustness: random valid and invalid traffic from several clients, lost
// connections in the middle of sessions; afterwards no session and no
// connection may be left behind, and the server must still serve.

#include "destek/SunucuTestOrtami.h"

#include "SinyalHub.h"
#include "SunucuAyarlari.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTcpSocket>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <random>

namespace {

// Builds a random JSON value. Below depth 3 it can be any of seven kinds; deeper, only the five
// scalar kinds, so nesting stops at depth 3. Integers fall in -1000..999, strings repeat one
// letter up to 19 times, and one case gives a nine-digit text shaped like a device number.
json rastgeleDeger(std::mt19937& r, int derinlik = 0)
{
    switch (r() % (derinlik > 2 ? 5 : 7)) {
    case 0: return nullptr;
    case 1: return static_cast<int>(r() % 2000) - 1000;
    case 2: return (r() % 2) == 0;
    case 3: return std::string(r() % 20, static_cast<char>('a' + r() % 26));
    case 4: return "123456789";
    case 5: {
        json d = json::array();
        // Arrays and objects get at most three children. Single-letter keys can repeat, and a
        // repeated key keeps the later value.
        for (unsigned i = r() % 4; i > 0; --i)
            d.push_back(rastgeleDeger(r, derinlik + 1));
        return d;
    }
    default: {
        json o = json::object();
        for (unsigned i = r() % 4; i > 0; --i)
            o[std::string(1, static_cast<char>('a' + r() % 26))] = rastgeleDeger(r, derinlik + 1);
        return o;
    }
    }
}

}  // namespace

TEST(Dayaniklilik, RastgeleCagrilarSunucuyuDusurmez)
{
    TestSunucusu sunucu;
    const TestCihazi c = TestCihazi::kayitli(sunucu.taban());
    // Every hub method is listed plus the unknown name "Yok", so calls to missing methods are part
    // of the traffic.
    const std::vector<std::string> yontemler = {
        Yontem::KimlikSorusuAl, Yontem::CihazKimlikDogrula, Yontem::IstemciKimlikDogrula, Yontem::BaglantiIste,
        Yontem::DogrulamaMesaji, Yontem::Reddet, Yontem::Kabul, Yontem::Sinyal, Yontem::Bitir, Yontem::OturumaDon,
        Yontem::TelemetriGonder, Yontem::BaglantiTuruBildir, Yontem::HataBildir, Yontem::KotuyeKullanimBildir,
        Yontem::RizaKaydet, Yontem::PlanBilgisi, Yontem::HesapDurumu, "Yok"};
    // A fixed seed makes each run send the same traffic.
    std::mt19937 r(20261214);
    int tamamlanan = 0;
    for (int tur = 0; tur < 4; ++tur) {
        HubIstemcisi h(sunucu.taban());
        ASSERT_TRUE(h.baglan());
        // Odd rounds prove a device identity first, so methods are tried both before and after
        // authentication.
        if (tur % 2 == 1) {
            ASSERT_EQ(h.kimlikKanitla(c)["basarili"], true);
        }
        // Each round makes sixty calls, stopping early only if the server closes the connection.
        for (int i = 0; i < 60 && h.acikMi(); ++i) {
            json arg = json::array();
            for (unsigned n = r() % 4; n > 0; --n)
                arg.push_back(rastgeleDeger(r));
            // tamamlama returns true when a completion for the call arrives within 2000 ms,
            // whatever its result.
            if (h.tamamlama(yontemler[r() % yontemler.size()], arg, 2000))
                ++tamamlanan;
        }
        EXPECT_TRUE(h.acikMi()) << "well-formed invocations never close the connection";
    }
    // Four rounds of sixty means every call, including unknown methods and malformed arguments,
    // must get a completion.
    EXPECT_EQ(tamamlanan, 240);
    // After the traffic the server still answers ordinary HTTP.
    EXPECT_EQ(httpIstek("GET", sunucu.taban() + "/api/kvkk/guncel").durum, 200);
}

TEST(Dayaniklilik, KopanBaglantilarOturumBirakmaz)
{
    TestSunucusu sunucu;
    // Four host and viewer pairs, each side with its own registered device and connection.
    std::vector<TestCihazi> hostlar, izleyiciler;
    std::vector<std::unique_ptr<HubIstemcisi>> h, v;
    for (int i = 0; i < 4; ++i) {
        hostlar.push_back(TestCihazi::kayitli(sunucu.taban()));
        izleyiciler.push_back(TestCihazi::kayitli(sunucu.taban()));
        h.push_back(std::make_unique<HubIstemcisi>(sunucu.taban()));
        v.push_back(std::make_unique<HubIstemcisi>(sunucu.taban()));
        ASSERT_TRUE(h[i]->baglan() && v[i]->baglan());
        ASSERT_EQ(h[i]->kimlikKanitla(hostlar[i])["basarili"], true);
        ASSERT_EQ(v[i]->kimlikKanitla(izleyiciler[i], false)["basarili"], true);
    }
    // Sessions in different states: pending, accepted, accepted with signals.
    for (int i = 0; i < 4; ++i) {
        // Every viewer requests its host. Pairs 0 and 1 stay pending, 2 and 3 are accepted, and 3
        // also exchanges a signal.
        const json y = v[i]->cagir(Yontem::BaglantiIste, json::array({hostlar[i].no.toStdString()}));
        ASSERT_EQ(y["basarili"], true);
        ASSERT_TRUE(h[i]->olay(Olay::BaglantiIstegi));
        if (i >= 2) {
            ASSERT_EQ(h[i]->cagir(Yontem::Kabul, json::array({y["oturumKimligi"]}))["basarili"], true);
        }
        if (i == 3)
            h[i]->cagir(Yontem::Sinyal, json::array({y["oturumKimligi"], "offer", "v=0"}));
    }
    // One session per pair exists before anything is dropped.
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 4u);
    // Drop both sides in different orders.
    h[0]->kopar();
    v[1]->kopar();
    v[2]->kopar();
    h[2]->kopar();
    h[3]->kopar();
    v[3]->kopar();
    v[0]->kopar();
    h[1]->kopar();
    // Waits until the server has noticed every closed connection.
    ASSERT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 0; }));
    // Moving the hand clock past the longer of the return time and the request timeout lets every
    // timer started by the drops fire.
    sunucu.saat().ilerle(std::max(sunucu.ayarlar().donusSuresiMs, sunucu.ayarlar().istekZamanAsimiMs));
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    // No device is left listed as online.
    EXPECT_EQ(sunucu.hub().cevrimiciCihazlar(), json::array());
    EXPECT_EQ(sunucu.saat().bekleyenSayisi(), 0u) << "no timer outlives its session or connection";
}

TEST(Dayaniklilik, DepoHatasiHataTamamlamasiOlurOturumSizmaz)
{
    TestSunucusu sunucu;
    // A host and a viewer are registered and authenticated before the database is damaged.
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban()), vc = TestCihazi::kayitli(sunucu.taban());
    HubIstemcisi host(sunucu.taban()), izleyici(sunucu.taban());
    ASSERT_TRUE(host.baglan() && izleyici.baglan());
    ASSERT_EQ(host.kimlikKanitla(hc)["basarili"], true);
    ASSERT_EQ(izleyici.kimlikKanitla(vc, false)["basarili"], true);
    {
        // Break the real database under the running server.
        auto db = QSqlDatabase::addDatabase("QSQLITE", "bozucu");
        // A separate connection opens the running server's own database file.
        db.setDatabaseName(QDir(sunucu.veriKlasoru()).filePath("sunucu.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Dropping these tables makes session creation and error reports fail inside the store.
        ASSERT_TRUE(q.exec("DROP TABLE oturumlar"));
        ASSERT_TRUE(q.exec("DROP TABLE hata_raporlari"));
        db.close();
    }
    QSqlDatabase::removeDatabase("bozucu");
    // The store failure reaches the caller as the generic server-error completion text. No
    // half-made session remains, and the host never hears of the request.
    EXPECT_EQ(izleyici.hataAl(Yontem::BaglantiIste, json::array({hc.no.toStdString()})), "Sunucuda beklenmeyen bir hata oluştu.");
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 0u);
    EXPECT_FALSE(host.olayVar(Olay::BaglantiIstegi));
    // An error report, which needs the other dropped table, fails the same way.
    EXPECT_EQ(host.hataAl(Yontem::HataBildir, json::array({json::parse(R"({"kaynak":1,"kategori":"a","mesaj":"b","platform":1})")})),
              "Sunucuda beklenmeyen bir hata oluştu.");
    // Store failures end the call, not the connection; a call that needs neither table and HTTP
    // requests keep working.
    EXPECT_TRUE(host.acikMi());
    EXPECT_TRUE(izleyici.cagir(Yontem::KimlikSorusuAl, json::array({vc.no.toStdString()})).is_string());
    EXPECT_EQ(httpIstek("GET", sunucu.taban() + "/api/kvkk/guncel").durum, 200);
}

namespace {

// A bare WebSocket client on a TCP socket, so that the test can stop reading.
class HamIstemci
{
public:
    bool baglan(const QString& taban)
    {
        // Negotiation over HTTP returns the connection token used in the upgrade request.
        const HttpSonucu m = httpIstek("POST", taban + "/hubs/sinyal/negotiate?negotiateVersion=1");
        const QUrl u(taban);
        _s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(u.port()));
        if (!bekle([&] { return _s.state() == QAbstractSocket::ConnectedState; }))
            return false;
        // A hand-written WebSocket upgrade request is sent, and the client then waits for the
        // blank line that ends the response headers.
        _s.write("GET /hubs/sinyal?id=" + QByteArray::fromStdString(m.zarf["connectionToken"].get<std::string>())
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        if (!bekle([&] { return _tampon().contains("\r\n\r\n"); }))
            return false;
        // Only the response headers are removed, so frame bytes that came in the same read stay
        // buffered.
        _gelen.remove(0, _gelen.indexOf("\r\n\r\n") + 4);
        // This is the JSON hub handshake; the first record back is its reply, which kayitBekle
        // consumes.
        gonder("{\"protocol\":\"json\",\"version\":1}\x1e");
        return kayitBekle().has_value();
    }
    // One masked text frame.
    void gonder(const QByteArray& veri)
    {
        // The first byte marks a final text frame, and 0x80 in the length byte sets the mask bit
        // that client frames need. A length of 126 or more is written as the marker 126 followed
        // by two big-endian bytes, which allows up to 65535 bytes.
        QByteArray c;
        c.append(char(0x81));
        if (veri.size() < 126) {
            c.append(char(0x80 | veri.size()));
        } else {
            c.append(char(0x80 | 126));
            c.append(char((veri.size() >> 8) & 0xff));
            c.append(char(veri.size() & 0xff));
        }
        // A fixed masking key is used; each payload byte is XORed with key byte i % 4.
        const char maske[4] = {0x11, 0x22, 0x33, 0x44};
        c.append(maske, 4);
        for (qsizetype i = 0; i < veri.size(); ++i)
            c.append(char(veri[i] ^ maske[i % 4]));
        _s.write(c);
    }
    json cagir(const std::string& yontem, const json& arg)
    {
        // Invocation ids count up from 1, so each call can be matched to its own completion.
        json c = {{"type", 1}, {"invocationId", std::to_string(++_no)}, {"target", yontem}, {"arguments", arg}};
        gonder(QByteArray::fromStdString(c.dump()) + '\x1e');
        for (;;) {
            const auto k = kayitBekle();
            if (!k)
                return nullptr;
            // Records of other kinds or for other ids, such as events, are skipped until the
            // matching completion arrives. Its result is returned, or null when it has none.
            if (k->value("type", 0) == 3 && k->value("invocationId", "") == std::to_string(_no))
                return k->value("result", json());
        }
    }
    // Next hub record from the server's (unmasked) frames.
    std::optional<json> kayitBekle()
    {
        // Up to 500 rounds of at most 10 ms waiting each, so about five seconds before giving up.
        for (int i = 0; i < 500; ++i) {
            // Moves the payload of every complete frame into the record text before looking for a
            // separator.
            while (_cerceveAyikla()) {
            }
            const qsizetype son = _metin.indexOf('\x1e');
            if (son >= 0) {
                const QByteArray k = _metin.left(son);
                _metin.remove(0, son + 1);
                // Parsing with exceptions off returns a discarded value for bad text instead of
                // throwing.
                return json::parse(k.constBegin(), k.constEnd(), nullptr, false);
            }
            bekle([&] { return _s.bytesAvailable() > 0; }, 10);
            _tampon();
        }
        return std::nullopt;
    }
    // With the read buffer capped at 1024 bytes and nothing reading it, the socket stops pulling
    // data from the system. The server's outgoing data to this client then backs up.
    void okumayiBirak() { _s.setReadBufferSize(1024); }
    QTcpSocket& soket() { return _s; }

private:
    const QByteArray& _tampon()
    {
        _gelen += _s.readAll();
        return _gelen;
    }
    // Server frames are unmasked and carry a 7-bit length, or 126 followed by a 16-bit length. For
    // example, a second byte of 0x05 means five payload bytes after a two-byte header. 126
    // followed by 0x01 0x00 means 256 bytes starting at offset 4.
    bool _cerceveAyikla()
    {
        if (_gelen.size() < 2)
            return false;
        qsizetype uzunluk = static_cast<unsigned char>(_gelen[1]) & 0x7f;
        qsizetype bas = 2;
        if (uzunluk == 126) {
            if (_gelen.size() < 4)
                return false;
            uzunluk = (static_cast<unsigned char>(_gelen[2]) << 8) | static_cast<unsigned char>(_gelen[3]);
            bas = 4;
        }
        // An incomplete frame stays buffered until more bytes arrive.
        if (_gelen.size() < bas + uzunluk)
            return false;
        _metin += _gelen.mid(bas, uzunluk);
        _gelen.remove(0, bas + uzunluk);
        return true;
    }
    QTcpSocket _s;
    QByteArray _gelen, _metin;
    // Id of the last invocation sent.
    int _no = 0;
};

}  // namespace

TEST(Dayaniklilik, OkumayanIstemciBirikmedenKesilir)
{
    // The message and text limits are lowered, and the 60 KiB signal payloads below are sized
    // against them.
    TestSunucusu sunucu([](SunucuAyarlari& a) {
        a.azamiMesaj = 64 * 1024;
        a.azamiMetin = 60 * 1024;
    });
    const TestCihazi hc = TestCihazi::kayitli(sunucu.taban()), vc = TestCihazi::kayitli(sunucu.taban());
    // The host uses the raw client so the test can stop reading its socket. It proves its identity
    // by signing the challenge text it receives.
    HamIstemci host;
    ASSERT_TRUE(host.baglan(sunucu.taban()));
    const json soru = host.cagir(Yontem::KimlikSorusuAl, json::array({hc.no.toStdString()}));
    ASSERT_TRUE(soru.is_string());
    ASSERT_EQ(host.cagir(Yontem::CihazKimlikDogrula,
                         json::array({hc.imzala(QString::fromStdString(soru.get<std::string>())).toStdString()}))["basarili"],
              true);
    // The viewer is an ordinary client that keeps reading throughout.
    HubIstemcisi izleyici(sunucu.taban());
    ASSERT_TRUE(izleyici.baglan());
    ASSERT_EQ(izleyici.kimlikKanitla(vc, false)["basarili"], true);
    const json y = izleyici.cagir(Yontem::BaglantiIste, json::array({hc.no.toStdString()}));
    ASSERT_EQ(y["basarili"], true);
    ASSERT_EQ(host.cagir(Yontem::Kabul, json::array({y["oturumKimligi"]}))["basarili"], true);

    // From here the host reads nothing, while the server keeps forwarding signals to it.
    host.okumayiBirak();
    const std::string yuk(60 * 1024, 'c');
    int gonderilen = 0;
    // Large signals are sent until the server drops one of the two connections. The 2000 ceiling
    // ends the loop even if that never happens.
    while (sunucu.hub().baglantiSayisi() == 2 && gonderilen < 2000) {
        izleyici.cagir(Yontem::Sinyal, json::array({y["oturumKimligi"], "ice", yuk}));
        ++gonderilen;
    }
    // Dropped once its unsent data passed the bound; the session waits for it as for any lost host.
    EXPECT_TRUE(bekle([&] { return sunucu.hub().baglantiSayisi() == 1; }, 5000)) << gonderilen;
    // The drop came before the ceiling was reached.
    EXPECT_LT(gonderilen, 2000);
    EXPECT_EQ(sunucu.hub().oturumSayisi(), 1u);
    // The viewer's connection survives the host being cut.
    EXPECT_TRUE(izleyici.acikMi());
}
