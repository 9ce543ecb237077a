/*
 * Exercises the hub client against three kinds of server: the reference server for real calls,
 * events and reconnects, a fixed HTTP server for start-up failures, and BozukHub for broken,
 * split, oversized or deeply nested records and late completions. The HubTest fixture gives each
 * test a temporary environment and a running reference server; secenekler points a connection at
 * it, kimlik prepares a device identity in its own directory, and kimlikKanitla runs the challenge
 * and signed answer. Most tests drive the client through bitir and bekle and then check state(),
 * thrown HubError and the order of the reconnecting, reconnected and closed callbacks.
 */
#include "GeciciOrtam.h"
#include "ReferansSunucu.h"
#include "SabitHttpSunucu.h"
#include "cekirdek/CihazKimligi.h"
#include "signalr/HubConnection.h"

#include <QTcpServer>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using signalr::HubConnection;
using signalr::HubConnectionOptions;
using signalr::json;

namespace {

// Packs positional hub arguments into one JSON array, so args({"42"}) gives ["42"].
json args(std::initializer_list<json> l) { return json(l); }

class HubTest : public ::testing::Test {
 protected:
  GeciciOrtam ortam;
  ReferansSunucu sunucu;

  HubConnectionOptions secenekler() {
    HubConnectionOptions o;
    o.url = QUrl(sunucu.adres() + "/hubs/sinyal?dil=tr");
    o.negotiateTimeout = 5000ms;
    // Four reconnect attempts, the first at once; GecikmelerBitinceKapanir replaces this list with
    // a shorter one to see the client give up.
    o.reconnectDelays = {0ms, 200ms, 500ms, 1000ms};
    return o;
  }
  CihazKimligi kimlik(const QString& ad) {
    // Each name gets its own data directory, so "host" and "izleyici" end up as two separate
    // devices on the same server.
    const QString veri = ortam.yol(ad);
    QDir().mkpath(veri);
    return bitir(CihazKimligi::hazirla(veri, sunucu.adres(), "1.0"));
  }
  // Connects and proves the device identity as the host's presence connection does.
  void kimlikKanitla(HubConnection& h, const CihazKimligi& k) {
    // The challenge must be a string, because it is passed to imzala and the signature goes back
    // as the only argument.
    const json soru = bitir(h.invoke("KimlikSorusuAl", args({k.cihazNo.toStdString()})));
    ASSERT_TRUE(soru.is_string());
    const json yanit = bitir(h.invoke("CihazKimlikDogrula", args({k.imzala(QString::fromStdString(soru)).toStdString()})));
    ASSERT_EQ(yanit.value("basarili", false), true) << yanit.dump();
  }
};

TEST_F(HubTest, BaslarCagirirOlayAlirDurur) {
  const CihazKimligi host = kimlik("host"), izleyici = kimlik("izleyici");
  HubConnection h(secenekler());
  std::vector<json> istekler;
  h.on("baglantiistegi", [&](const json& a) { istekler.push_back(a); });  // names are case-insensitive
  int kapandi = 0;
  // Counts closed callbacks, so stop can be checked to fire it exactly once.
  h.onClosed([&](const QString&) { ++kapandi; });
  bitir(h.start());
  EXPECT_EQ(h.state(), HubConnection::State::Connected);
  kimlikKanitla(h, host);

  // A wrong signature is refused with the server's own answer, not a transport failure.
  const json soru = bitir(h.invoke("KimlikSorusuAl", args({host.cihazNo.toStdString()})));
  // Answers the host's challenge with the viewer's signature, which the server must refuse in its
  // reply rather than by failing the call.
  const json red = bitir(h.invoke("CihazKimlikDogrula", args({izleyici.imzala(QString::fromStdString(soru)).toStdString()})));
  EXPECT_NE(red.value("basarili", true), true);

  // A second connection acts as the viewer; its BaglantiIste for the host device must reach h as a
  // "baglantiistegi" event.
  HubConnection v(secenekler());
  bitir(v.start());
  const json vs = bitir(v.invoke("KimlikSorusuAl", args({izleyici.cihazNo.toStdString()})));
  const json vy = bitir(v.invoke("IstemciKimlikDogrula", args({izleyici.imzala(QString::fromStdString(vs)).toStdString()})));
  ASSERT_EQ(vy.value("basarili", false), true) << vy.dump();
  const json oturum = bitir(v.invoke("BaglantiIste", args({host.cihazNo.toStdString()})));
  ASSERT_EQ(oturum.value("basarili", false), true) << oturum.dump();
  ASSERT_TRUE(bekle([&] { return !istekler.empty(); }, 5000));
  ASSERT_TRUE(istekler[0].is_array() && istekler[0].size() == 1);
  // The two defaults differ ("" and "x"), so a session id missing on both sides cannot pass as
  // equal.
  EXPECT_EQ(istekler[0][0].value("oturumKimligi", std::string()), oturum.value("oturumKimligi", std::string("x")));

  // An unknown method fails the caller with the hub's error; the connection stays up.
  EXPECT_THROW(bitir(h.invoke("YokBoyleBirYontem")), signalr::HubError);
  EXPECT_EQ(h.state(), HubConnection::State::Connected);
  EXPECT_TRUE(bitir(h.invoke("KimlikSorusuAl", args({host.cihazNo.toStdString()}))).is_string());

  bitir(h.stop());
  EXPECT_EQ(h.state(), HubConnection::State::Disconnected);
  EXPECT_EQ(kapandi, 1);
  // After stop, a call fails at once instead of waiting for a connection that will not come back.
  EXPECT_THROW(bitir(h.invoke("KimlikSorusuAl", args({"1"}))), signalr::HubError);
  bitir(v.stop());
}

TEST_F(HubTest, SunucuYenidenBaslayincaYenidenBaglanir) {
  const CihazKimligi host = kimlik("host");
  HubConnection h(secenekler());
  QStringList olaylar;
  h.onReconnecting([&](const QString&) { olaylar << "yenidenBaglaniyor"; });
  h.onReconnected([&] { olaylar << "yenidenBaglandi"; });
  h.onClosed([&](const QString&) { olaylar << "kapandi"; });
  bitir(h.start());
  kimlikKanitla(h, host);

  // Stopping the server drops the socket, which starts the delay list instead of closing.
  sunucu.durdur();
  ASSERT_TRUE(bekle([&] { return olaylar.contains("yenidenBaglaniyor"); }, 5000));
  EXPECT_EQ(h.state(), HubConnection::State::Reconnecting);
  // While reconnecting, a call fails rather than waiting for the new connection.
  EXPECT_THROW(bitir(h.invoke("KimlikSorusuAl", args({host.cihazNo.toStdString()}))), signalr::HubError);
  sunucu.baslat();
  ASSERT_TRUE(bekle([&] { return olaylar.contains("yenidenBaglandi"); }, 10000)) << olaylar.join(',').toStdString();
  EXPECT_EQ(h.state(), HubConnection::State::Connected);
  kimlikKanitla(h, host);  // a new connection: the identity is proved again
  // Reconnecting and reconnected each fire once, and closed never does.
  EXPECT_EQ(olaylar, (QStringList{"yenidenBaglaniyor", "yenidenBaglandi"}));
  bitir(h.stop());
}

TEST_F(HubTest, GecikmelerBitinceKapanir) {
  auto o = secenekler();
  // With delays of 0 and 100 ms and the server still down, both attempts fail and the client
  // closes.
  o.reconnectDelays = {0ms, 100ms};
  HubConnection h(o);
  QStringList olaylar;
  h.onReconnecting([&](const QString&) { olaylar << "yenidenBaglaniyor"; });
  h.onClosed([&](const QString&) { olaylar << "kapandi"; });
  bitir(h.start());
  sunucu.durdur();
  ASSERT_TRUE(bekle([&] { return olaylar.contains("kapandi"); }, 10000));
  // Reconnecting fires once for the whole retry run, not once per attempt.
  EXPECT_EQ(olaylar, (QStringList{"yenidenBaglaniyor", "kapandi"}));
  EXPECT_EQ(h.state(), HubConnection::State::Disconnected);
}

// A retry policy goes on past any list of delays, until the server is back.
TEST_F(HubTest, GecikmePolitikasiSunucuDonenceyeKadarDener) {
  auto o = secenekler();
  o.reconnectDelays = {0ms};
  std::vector<int> denemeler;
  // The policy is given the attempt number and never returns nullopt, so the client keeps trying
  // every 50 ms.
  o.nextRetryDelay = [&](int n) -> std::optional<std::chrono::milliseconds> {
    denemeler.push_back(n);
    return 50ms;
  };
  HubConnection h(o);
  QStringList olaylar;
  h.onReconnected([&] { olaylar << "yenidenBaglandi"; });
  h.onClosed([&](const QString&) { olaylar << "kapandi"; });
  bitir(h.start());
  sunucu.durdur();
  // Eight attempts is well past the one entry in reconnectDelays, so the policy, not the list,
  // decides.
  ASSERT_TRUE(bekle([&] { return denemeler.size() >= 8; }, 15000));
  EXPECT_EQ(h.state(), HubConnection::State::Reconnecting);
  sunucu.baslat();
  ASSERT_TRUE(bekle([&] { return olaylar.contains("yenidenBaglandi"); }, 10000)) << olaylar.join(',').toStdString();
  EXPECT_FALSE(olaylar.contains("kapandi"));
  // Attempt numbers must run 0, 1, 2, … with none skipped or repeated.
  for (std::size_t i = 0; i < denemeler.size(); ++i) EXPECT_EQ(denemeler[i], int(i));
  bitir(h.stop());
}

TEST_F(HubTest, SunucuSusarsaZamanAsimi) {
  // This second reference server pings every 150 ms, well inside the 700 ms serverTimeout set
  // below.
  ReferansSunucu sik(R"({"pingAraligiMs":150})");  // the server's pings keep a live connection up
  auto o = secenekler();
  o.url = QUrl(sik.adres() + "/hubs/sinyal");
  o.serverTimeout = 700ms;
  o.keepAliveInterval = 200ms;
  HubConnection h(o);
  bool yenidenBaglaniyor = false, yenidenBaglandi = false;
  h.onReconnecting([&](const QString&) { yenidenBaglaniyor = true; });
  h.onReconnected([&] { yenidenBaglandi = true; });
  bitir(h.start());
  // Pings keep a live connection up past the time-out.
  EXPECT_FALSE(bekle([&] { return yenidenBaglaniyor; }, 1500));
  // A frozen server sends nothing: the client gives up on that connection.
  ::kill(sik.pid(), SIGSTOP);
  // SIGSTOP keeps the TCP connection open but silent, so only the server time-out can notice it.
  const bool zamanAsimi = bekle([&] { return yenidenBaglaniyor; }, 3000);
  ::kill(sik.pid(), SIGCONT);
  ASSERT_TRUE(zamanAsimi);
  ASSERT_TRUE(bekle([&] { return yenidenBaglandi; }, 10000));
  bitir(h.stop());
}

TEST_F(HubTest, BaslatmaHatalari) {
  QTcpServer bos;
  // Listening on port 0 and closing again yields a loopback port where nothing listens, for the
  // refused-connection case.
  bos.listen(QHostAddress::LocalHost, 0);
  const quint16 port = bos.serverPort();
  bos.close();
  SabitHttpSunucu yanlis;
  yanlis.durum = 404;
  SabitHttpSunucu bozuk;
  bozuk.govde = "not json";
  SabitHttpSunucu tasimasiz;
  tasimasiz.govde = R"({"negotiateVersion":1,"connectionId":"a","connectionToken":"b","availableTransports":[]})";
  // Four ways for negotiate to fail: refused connection, HTTP 404, a body that is not JSON, and a
  // JSON answer with no transports.
  const QString adresler[] = {QStringLiteral("http://127.0.0.1:%1/hubs/sinyal").arg(port), yanlis.adres() + "/hubs/sinyal",
                              bozuk.adres() + "/hubs/sinyal", tasimasiz.adres() + "/hubs/sinyal"};
  for (const QString& adres : adresler) {
    HubConnectionOptions o;
    o.url = QUrl(adres);
    o.negotiateTimeout = 3000ms;
    HubConnection h(o);
    EXPECT_THROW(bitir(h.start()), signalr::HubError) << adres.toStdString();
    // A failed start leaves the client Disconnected, not stuck Connecting.
    EXPECT_EQ(h.state(), HubConnection::State::Disconnected);
  }
  // The negotiate request went to the hub path with the protocol version.
  ASSERT_FALSE(yanlis.istekler.isEmpty());
  // Only the 404 server is checked, since it records the request and still answers it.
  EXPECT_TRUE(yanlis.istekler[0].yol.startsWith("/hubs/sinyal/negotiate?negotiateVersion=1"));
  EXPECT_EQ(yanlis.istekler[0].yontem, "POST");

  // A negotiation that never answers ends with the time limit.
  SabitHttpSunucu sessiz;
  sessiz.cevapVerme = true;
  HubConnectionOptions o;
  o.url = QUrl(sessiz.adres() + "/hubs/sinyal");
  o.negotiateTimeout = 500ms;
  HubConnection h(o);
  // The 500 ms negotiate limit must fire well inside the 5000 ms given to bitir.
  EXPECT_THROW(bitir(h.start(), 5000), signalr::HubError);
}

TEST_F(HubTest, BekleyenCagriBaglantiKopunca) {
  HubConnection h(secenekler());
  bitir(h.start());
  // Destroying the connection under a waiting caller fails it instead of hanging.
  auto h2 = std::make_unique<HubConnection>(secenekler());
  bitir(h2->start());
  bool hataAldi = false;
  // The coroutine runs up to the invoke and suspends there, so h2 is destroyed with the call still
  // pending.
  auto bekleyen = [](HubConnection* b, bool& hata, json a) -> QCoro::Task<void> {
    try {
      co_await b->invoke("KimlikSorusuAl", a);
    } catch (const signalr::HubError&) {
      hata = true;
    }
  }(h2.get(), hataAldi, args({"123456789"}));
  h2.reset();
  EXPECT_TRUE(bekle([&] { return hataAldi; }, 3000));
  bitir(h.stop());
}

}  // namespace

#include "BozukHub.h"

namespace {

TEST(BozukHubTest, BolunmusKayitlarBirlesirBozukMesajBaglantiyiKapatir) {
  using namespace std::chrono_literals;
  struct Durum {
    const char* ad;
    std::function<void(QWebSocket&)> gonder;
    bool olayBeklenir;   // the "Olay" event must arrive
    bool kopmaBeklenir;  // the connection must be given up
  } durumlar[] = {
      {"bolunmus kayit",
       [](QWebSocket& w) {
         // One record split over two frames: the first ends inside a key, the second completes it
         // and adds a ping record.
         w.sendTextMessage(R"({"type":1,"target":"Olay","argu)");
         w.sendTextMessage("ments\":[1]}\x1e{\"type\":6}\x1e");
       },
       true, false},
      {"iki kayit tek cercevede",
       [](QWebSocket& w) { w.sendTextMessage("{\"type\":6}\x1e{\"type\":1,\"target\":\"Olay\",\"arguments\":[2]}\x1e"); },
       true, false},
      {"json degil", [](QWebSocket& w) { w.sendTextMessage("bu json degil\x1e"); }, false, true},
      {"tipsiz nesne", [](QWebSocket& w) { w.sendTextMessage("{\"target\":\"Olay\"}\x1e"); }, false, true},
      {"ikili cerceve", [](QWebSocket& w) { w.sendBinaryMessage("\x01\x02"); }, false, true},
      {"tanimsiz tip ve eksik alanlar",
       [](QWebSocket& w) {
         // An unknown type, an invocation without target, a completion without invocationId and an
         // invocation without arguments; the connection stays up and the last one still raises
         // Olay.
         w.sendTextMessage("{\"type\":99}\x1e{\"type\":1}\x1e{\"type\":3}\x1e{\"type\":1,\"target\":\"Olay\"}\x1e");
       },
       true, false},
      {"cok buyuk", [](QWebSocket& w) { w.sendTextMessage(QString(300000, 'x')); }, false, true},
  };
  for (const auto& d : durumlar) {
    // A new hub for each case, so no state carries over from the case before.
    BozukHub hub;
    hub.elSikismaSonrasi = d.gonder;
    HubConnectionOptions o;
    o.url = QUrl(hub.adres());
    o.maxMessageSize = 200000;
    HubConnection h(o);
    int olay = 0;
    QString kapanis;
    bool kapandi = false;
    h.on("Olay", [&](const json&) { ++olay; });
    h.onClosed([&](const QString& e) {
      kapandi = true;
      kapanis = e;
    });
    bitir(h.start());
    if (d.olayBeklenir) {
      EXPECT_TRUE(bekle([&] { return olay > 0; }, 3000)) << d.ad;
    }
    if (d.kopmaBeklenir) {
      EXPECT_TRUE(bekle([&] { return kapandi; }, 3000)) << d.ad;
      EXPECT_EQ(h.state(), HubConnection::State::Disconnected) << d.ad;
    } else {
      // A short wait: a case that must stay up should not see closed within 300 ms.
      EXPECT_FALSE(bekle([&] { return kapandi; }, 300)) << d.ad;
      EXPECT_EQ(h.state(), HubConnection::State::Connected) << d.ad;
    }
  }
}

// Arguments nested a million levels deep (2 MB, well within the size limit)
// would exhaust the stack when the handler's copy is made: the message is
// refused like any other malformed one and the connection given up.
TEST(BozukHubTest, CokDerinMesajBaglantiyiKapatir) {
  // One million opening and one million closing brackets, about 2 MB of text.
  const int derinlik = 1000000;
  BozukHub hub;
  hub.elSikismaSonrasi = [&](QWebSocket& w) {
    w.sendTextMessage(QStringLiteral(R"({"type":1,"target":"Olay","arguments":[)") + QString(derinlik, QLatin1Char('[')) +
                      QString(derinlik, QLatin1Char(']')) + QStringLiteral("]}\x1e"));
  };
  HubConnectionOptions o;
  o.url = QUrl(hub.adres());
  HubConnection h(o);
  int olay = 0;
  bool kapandi = false;
  QString kapanis;
  h.on("Olay", [&](const json&) { ++olay; });
  h.onClosed([&](const QString& e) {
    kapandi = true;
    kapanis = e;
  });
  bitir(h.start());
  EXPECT_TRUE(bekle([&] { return kapandi; }, 5000));
  EXPECT_EQ(olay, 0);
  // The close reason is the client's fixed text for an invalid message.
  EXPECT_EQ(kapanis, QStringLiteral("Invalid message received from the server."));
  EXPECT_EQ(h.state(), HubConnection::State::Disconnected);
}

TEST(BozukHubTest, GecikenYanitVeYanitsizCagri) {
  using namespace std::chrono_literals;
  BozukHub hub;
  QString sonKimlik;
  hub.elSikismaSonrasi = [&](QWebSocket& w) {
    QObject::connect(&w, &QWebSocket::textMessageReceived, [&](const QString& m) {
      // The last character, the record separator, is dropped before parsing; with exceptions off a
      // bad frame becomes a discarded value and is skipped.
      const json j = json::parse(m.toStdString().substr(0, m.size() - 1), nullptr, false);
      if (j.is_object() && j.value("type", 0) == 1) sonKimlik = QString::fromStdString(j.value("invocationId", ""));
    });
  };
  HubConnectionOptions o;
  o.url = QUrl(hub.adres());
  HubConnection h(o);
  bitir(h.start());
  bekle([] { return false; }, 250);  // the fake hub starts listening shortly after the handshake
  // A completion that arrives late still completes the caller.
  bool geldi = false;
  json sonuc;
  auto bekleyen = [](HubConnection& h, bool& g, json& s) -> QCoro::Task<void> {
    // The hub never answers "Yavas" by itself; the completion is sent by hand below.
    s = co_await h.invoke("Yavas");
    g = true;
  }(h, geldi, sonuc);
  ASSERT_TRUE(bekle([&] { return !sonKimlik.isEmpty(); }, 2000));
  EXPECT_FALSE(bekle([&] { return geldi; }, 500));
  // A completion with result 42 sent under the recorded invocation id, after the call has waited
  // at least 500 ms.
  hub.istemci->sendTextMessage(QString("{\"type\":3,\"invocationId\":\"%1\",\"result\":42}\x1e").arg(sonKimlik));
  ASSERT_TRUE(bekle([&] { return geldi; }, 2000));
  EXPECT_EQ(sonuc, 42);
  // One that never arrives ends with the caller's time limit, not a hang.
  EXPECT_THROW(bitir(h.invoke("Sessiz", json::array(), 300ms)), signalr::HubError);
  // A timed-out call does not take the connection down with it.
  EXPECT_EQ(h.state(), HubConnection::State::Connected);
}

}  // namespace
