/*
 * These tests check the hub contract's helpers against fixed inputs. They cover decoding a
 * connection request (its defaults and its rejections), reading ICE server lists, the candidate
 * text in both directions, building the hub address, and the reconnect delay schedule. Each
 * expectation pins a rule that the host and the viewer both rely on.
 */
#include "dil/Dil.h"
#include "protokol/HubSozlesmesi.h"
#include "sinyal/IceYapilandirmasi.h"

#include <gtest/gtest.h>

namespace {

using HubSozlesmesi::json;

TEST(HubSozlesmesi, BaglantiIstegiVarsayilanlari) {
  // The expected default client name is Turkish text, so the Turkish language is loaded before
  // decoding.
  Dil::yukleHemen(QString("tr"));
  auto m = HubSozlesmesi::BaglantiIstegiMesaji::coz(json::parse(R"({"oturumKimligi":"s1"})"));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->istemciAdi, QString("Bilinmeyen"));
  EXPECT_TRUE(m->dosyaIzinli);
  EXPECT_FALSE(m->hesapMi || m->personelMi || m->ayniHesap);
  EXPECT_FALSE(m->hesapId.has_value());
  // A string "true" leaves hesapMi false, and the number 12.9 becomes hesapId 12.
  m = HubSozlesmesi::BaglantiIstegiMesaji::coz(json::parse(
      R"({"oturumKimligi":"s1","istemciAdi":"Ada","dosyaIzinli":false,"hesapMi":"true","hesapId":12.9,"ayniHesap":true})"));
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(m->dosyaIzinli);
  EXPECT_FALSE(m->hesapMi);  // only JSON true counts
  EXPECT_EQ(m->hesapId, 12);
  EXPECT_TRUE(m->ayniHesap);
  // Four inputs are rejected: an object without oturumKimligi, an array, a numeric id and an empty
  // id.
  for (const char* bozuk : {R"({})", R"([])", R"({"oturumKimligi":5})", R"({"oturumKimligi":""})"})
    EXPECT_FALSE(HubSozlesmesi::BaglantiIstegiMesaji::coz(json::parse(bozuk)).has_value()) << bozuk;
}

TEST(HubSozlesmesi, IceSunuculariVeAdaylar) {
  const auto c = HubSozlesmesi::iceYapilandirmasi(json::parse(
      R"([{"urls":"stun:127.0.0.1:3478","username":null,"credential":null,"fazla":1},
          {"urls":["turn:127.0.0.1:3478?transport=udp","turn:127.0.0.1:3478?transport=tcp"],"username":"u","credential":"p"},
          "bozuk"])"));
  // The plain string "bozuk" is dropped as a server, so two of the three entries remain. The
  // unknown key "fazla" is ignored, and a null username reads as empty.
  ASSERT_EQ(c.iceServers.size(), 2u);
  EXPECT_EQ(c.iceServers[0].urls, QStringList{"stun:127.0.0.1:3478"});
  EXPECT_TRUE(c.iceServers[0].username.isEmpty());
  EXPECT_EQ(c.iceServers[1].urls.size(), 2);
  EXPECT_EQ(c.iceServers[1].username, "u");
  EXPECT_EQ(c.iceServers[1].credential, "p");
  EXPECT_TRUE(HubSozlesmesi::iceYapilandirmasi(json()).iceServers.empty());  // null: no servers

  // An empty candidate produces no text, whatever mid and index it is given.
  EXPECT_FALSE(HubSozlesmesi::adayMetni("", QString("0"), 0).has_value());
  const QString metin = *HubSozlesmesi::adayMetni("candidate:1 1 UDP 1 127.0.0.1 5000 typ host", QString("video0"), 0);
  EXPECT_EQ(metin, R"({"candidate":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host","sdpMid":"video0","sdpMLineIndex":0})");
  const auto a = HubSozlesmesi::adayCoz(metin);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->sdpMid, "video0");
  EXPECT_EQ(a->sdpMLineIndex, 0);
  // A null sdpMLineIndex decodes as -1, while a null sdpMid still lets the candidate decode.
  const auto b = HubSozlesmesi::adayCoz(R"({"candidate":"c","sdpMid":null,"sdpMLineIndex":null})");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->sdpMLineIndex, -1);
  EXPECT_FALSE(HubSozlesmesi::adayCoz("bozuk").has_value());
  // The address is the server address with "/hubs/sinyal" added and the language passed as the dil
  // query value.
  EXPECT_EQ(HubSozlesmesi::hubAdresi("http://127.0.0.1:5", "pt-BR"), "http://127.0.0.1:5/hubs/sinyal?dil=pt-BR");
}

// The first delays as given, then doubling up to the cap, each within ±20 %,
// and never giving up where the settings say so.
TEST(HubSozlesmesi, YenidenBaglanmaGecikmesi) {
  using namespace std::chrono_literals;
  HubSozlesmesi::BaglantiAyarlari a = HubSozlesmesi::hostAyarlari();
  struct Durum {
    int deneme;
    double rastgele;
    std::chrono::milliseconds beklenen;
  };
  // The random value r scales the delay by 0.8 + 0.4r. For example, the 60000 ms cap becomes 48000
  // ms at r 0.0, 54000 ms at 0.25 and 72000 ms at 1.0. Attempt 0 stays at 0 ms whatever r is, and
  // attempt 100000 still lands at the capped value.
  for (const Durum d : {Durum{0, 0.9, 0ms}, Durum{1, 0.0, 2000ms}, Durum{4, 0.5, 30000ms}, Durum{5, 0.5, 60000ms},
                        Durum{5, 0.0, 48000ms}, Durum{5, 0.25, 54000ms}, Durum{500, 0.5, 60000ms},
                        Durum{100000, 1.0, 72000ms}})
    EXPECT_EQ(HubSozlesmesi::yenidenBaglanmaGecikmesi(a, d.deneme, d.rastgele), d.beklenen) << d.deneme << " " << d.rastgele;
  // With surekli off, attempt 4 is the last one that gets a delay, and attempt 5 returns no value.
  a.surekli = false;
  EXPECT_EQ(HubSozlesmesi::yenidenBaglanmaGecikmesi(a, 4, 0.5), 30000ms);
  EXPECT_EQ(HubSozlesmesi::yenidenBaglanmaGecikmesi(a, 5, 0.5), std::nullopt);
  // The viewer's connection of one session stops after its own delays.
  EXPECT_EQ(HubSozlesmesi::yenidenBaglanmaGecikmesi(HubSozlesmesi::goruntuleyiciAyarlari(), 5, 0.5), std::nullopt);
}

}  // namespace
