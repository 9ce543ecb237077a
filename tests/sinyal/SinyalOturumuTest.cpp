// The signalling session of both ends over a loopback hub that records every
// "Sinyal" it is sent: what goes out for the local events of the peer
// connection (and what does not once it is closed), and a whole exchange in
// which each side's candidates reach the other before the description.
#include "BozukHub.h"
#include "GeciciOrtam.h"
#include "signalr/HubConnection.h"
#include "sinyal/SinyalOturumu.h"
#include "webrtc/DataChannel.h"

#include <QWebSocket>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using Json = nlohmann::ordered_json;
using webrtc::PeerConnection;

namespace {

// A hub connection to a loopback hub that keeps the arguments of each
// "Sinyal" call and completes it.
class KayitliHub {
 public:
  KayitliHub() {
    _sunucu.elSikismaSonrasi = [this](QWebSocket& w) {
      QObject::connect(&w, &QWebSocket::textMessageReceived, &w, [this, &w](const QString& m) { _oku(w, m); });
      _hazir = true;
    };
    signalr::HubConnectionOptions o;
    o.url = QUrl(_sunucu.adres());
    baglanti = std::make_unique<signalr::HubConnection>(o);
  }
  bool baslat() {
    bitir(baglanti->start());
    return bekle([this] { return _hazir; }, 3000);
  }
  // The "Sinyal" calls of session `oturum` so far, as [kind, text].
  std::vector<std::pair<std::string, std::string>> sinyaller(const std::string& oturum) const {
    std::vector<std::pair<std::string, std::string>> l;
    for (const Json& a : _sinyaller)
      if (a.size() == 3 && a[0] == oturum) l.emplace_back(a[1].get<std::string>(), a[2].get<std::string>());
    return l;
  }
  std::unique_ptr<signalr::HubConnection> baglanti;

 private:
  void _oku(QWebSocket& w, const QString& metin) {
    for (const QString& kayit : metin.split(QChar(0x1e), Qt::SkipEmptyParts)) {
      const Json j = Json::parse(kayit.toStdString(), nullptr, false);
      if (!j.is_object() || j.value("type", 0) != 1 || j.value("target", "") != "Sinyal") continue;
      _sinyaller.push_back(j.value("arguments", Json::array()));
      if (!j.contains("invocationId")) continue;
      Json tamam;
      tamam["type"] = 3;
      tamam["invocationId"] = j["invocationId"];
      tamam["result"] = nullptr;
      w.sendTextMessage(QString::fromStdString(tamam.dump()) + QChar(0x1e));
    }
  }
  BozukHub _sunucu;
  bool _hazir = false;
  std::vector<Json> _sinyaller;
};

class SinyalOturumuTest : public ::testing::Test {
 protected:
  // No packet of these tests leaves the machine.
  void SetUp() override { qputenv("ZELVANO_ICE_ADRESLERI", "127.0.0.1"); }
};

const char* const ornekAday = "candidate:1 1 UDP 2122252543 127.0.0.1 40000 typ host";

std::string adayMetni(const char* aday, const Json& mid, const Json& index) {
  Json j;
  j["candidate"] = aday;
  j["sdpMid"] = mid;
  j["sdpMLineIndex"] = index;
  return j.dump();
}

TEST_F(SinyalOturumuTest, YerelOlaylarYalnizAcikBaglantidanVeBagliHubaGider) {
  KayitliHub hub;
  ASSERT_TRUE(hub.baslat());
  signalr::HubConnection baglanmamis{signalr::HubConnectionOptions{}};
  struct Durum {
    const char* ad;
    QString aday, mid;
    int index;
    signalr::HubConnection* hub;
    bool kapali;
    std::vector<std::pair<std::string, std::string>> giden;
    bool durumIletilir;
  };
  const std::vector<Durum> durumlar = {
      {"aday kendi mid'iyle gider", ornekAday, "0", 0, hub.baglanti.get(), false,
       {{"ice", adayMetni(ornekAday, "0", 0)}}, true},
      {"mid yoksa yalniz sirasi", ornekAday, "", 1, hub.baglanti.get(), false, {{"ice", adayMetni(ornekAday, nullptr, 1)}},
       true},
      {"bos aday (adaylarin sonu) gitmez", "", "0", 0, hub.baglanti.get(), false, {}, true},
      {"hub bagli degilken gitmez", ornekAday, "0", 0, &baglanmamis, false, {}, true},
      {"hub yokken gitmez", ornekAday, "0", 0, nullptr, false, {}, true},
      {"kapatilmis baglantinin gec olaylari yok sayilir", ornekAday, "0", 0, hub.baglanti.get(), true, {}, false},
  };
  // An open session on the same hub marks the end of each case: the hub gets
  // its candidate after anything the case itself sent.
  SinyalOturumu isaret(Json::array(), PeerConnection::Role::Sender, "isaret", [&] { return hub.baglanti.get(); });
  int n = 0;
  for (const Durum& d : durumlar) {
    const std::string oturum = "o" + std::to_string(++n);
    signalr::HubConnection* h = d.hub;
    SinyalOturumu s(Json::array(), PeerConnection::Role::Receiver, QString::fromStdString(oturum), [h] { return h; });
    std::vector<PeerConnection::State> iletilen;
    QObject::connect(&s, &SinyalOturumu::baglantiDurumu, [&](PeerConnection::State durum) { iletilen.push_back(durum); });
    PeerConnection* pc = s.esBaglantisi();
    ASSERT_NE(pc, nullptr) << d.ad;
    if (d.kapali) {
      s.kapat();
      EXPECT_EQ(s.esBaglantisi(), nullptr) << d.ad;
    }
    emit pc->localIceCandidate(d.aday, d.mid, d.index);
    emit pc->connectionStateChanged(PeerConnection::State::Connected);
    emit isaret.esBaglantisi()->localIceCandidate(ornekAday, "0", n);
    ASSERT_TRUE(bekle([&] { return int(hub.sinyaller("isaret").size()) == n; }, 3000)) << d.ad;
    EXPECT_EQ(hub.sinyaller(oturum), d.giden) << d.ad;
    EXPECT_EQ(iletilen.size(), d.durumIletilir ? 1u : 0u) << d.ad;
  }
}

TEST_F(SinyalOturumuTest, AdaylarTanimdanOnceGelseDeIkiUcBaglanir) {
  KayitliHub hub;
  ASSERT_TRUE(hub.baslat());
  const auto kaynak = [&] { return hub.baglanti.get(); };
  SinyalOturumu veren(Json::array(), PeerConnection::Role::Sender, "veren", kaynak);
  SinyalOturumu alan(Json::array(), PeerConnection::Role::Receiver, "alan", kaynak);
  std::vector<PeerConnection::State> verenDurumlari, alanDurumlari;
  QObject::connect(&veren, &SinyalOturumu::baglantiDurumu, [&](PeerConnection::State d) { verenDurumlari.push_back(d); });
  QObject::connect(&alan, &SinyalOturumu::baglantiDurumu, [&](PeerConnection::State d) { alanDurumlari.push_back(d); });
  webrtc::DataChannel* kanal = veren.esBaglantisi()->createDataChannel("kontrol");
  bool acildi = false;
  QObject::connect(kanal, &webrtc::DataChannel::opened, [&] { acildi = true; });

  // Hands the other side what one side sent since the last time: candidates
  // first, then the description, so that every candidate comes too early.
  std::map<std::string, std::size_t> iletilen;
  const auto ilet = [&](const std::string& kimden, SinyalOturumu& kime) {
    const auto l = hub.sinyaller(kimden);
    std::vector<Json> adaylar, tanim;
    for (std::size_t i = iletilen[kimden]; i < l.size(); ++i) {
      Json a = Json::array();
      a.push_back(kimden);
      a.push_back(l[i].first);
      a.push_back(l[i].second);
      (l[i].first == "ice" ? adaylar : tanim).push_back(a);
    }
    iletilen[kimden] = l.size();
    const bool bekletilir = !kime.adaylar().tanimVar();
    for (const Json& a : adaylar) bitir(kime.sinyalAl(a));
    // Until the description they only wait, all of them.
    if (bekletilir) {
      EXPECT_EQ(kime.adaylar().bekleyen(), adaylar.size()) << kimden;
    }
    for (const Json& a : tanim) bitir(kime.sinyalAl(a));
  };
  const auto turuVar = [&](const std::string& kimden, const std::string& tur) {
    for (const auto& [t, m] : hub.sinyaller(kimden))
      if (t == tur) return true;
    return false;
  };

  bitir(veren.teklifGonder());
  ASSERT_TRUE(bekle([&] { return turuVar("veren", "offer") && turuVar("veren", "ice"); }, 10000));
  ilet("veren", alan);
  EXPECT_TRUE(alan.adaylar().tanimVar());
  EXPECT_EQ(alan.adaylar().bekleyen(), 0u);
  ASSERT_TRUE(bekle([&] { return turuVar("alan", "answer") && turuVar("alan", "ice"); }, 10000));
  EXPECT_FALSE(veren.adaylar().tanimVar());
  ilet("alan", veren);
  EXPECT_TRUE(veren.adaylar().tanimVar());
  EXPECT_EQ(veren.adaylar().bekleyen(), 0u);

  // Candidates gathered later go over as they come.
  ASSERT_TRUE(bekle(
      [&] {
        ilet("veren", alan);
        ilet("alan", veren);
        return acildi;
      },
      15000));
  EXPECT_TRUE(bekle([&] { return !verenDurumlari.empty() && verenDurumlari.back() == PeerConnection::State::Connected; }, 5000));
  EXPECT_TRUE(bekle([&] { return !alanDurumlari.empty() && alanDurumlari.back() == PeerConnection::State::Connected; }, 5000));
}

}  // namespace
