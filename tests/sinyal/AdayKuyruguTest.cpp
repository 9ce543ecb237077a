// Candidates of the other side that arrive before the remote description wait
// for it and are then applied in arrival order, each exactly once.
#include "sinyal/AdayKuyrugu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Durum {
  const char* ad;
  // A candidate name, or "tanim" for the moment the remote description is set.
  std::vector<std::string> olaylar;
  std::vector<std::string> uygulanan;
  std::size_t bekleyen;
};

TEST(AdayKuyrugu, TanimaKadarBekletirSirayiVeTekligiKorur) {
  const std::vector<Durum> durumlar = {
      {"tanimdan once gelenler sirayla", {"a", "b", "c", "tanim"}, {"a", "b", "c"}, 0},
      {"tanimdan sonra gelen hemen", {"tanim", "a", "b"}, {"a", "b"}, 0},
      {"once bekleyenler sonra yeni gelen", {"a", "tanim", "b"}, {"a", "b"}, 0},
      {"ikinci tanim bekleyenleri yeniden vermez", {"a", "b", "tanim", "tanim", "c"}, {"a", "b", "c"}, 0},
      {"tanim hic gelmezse hicbiri", {"a", "b"}, {}, 2},
      {"aday yokken tanim", {"tanim"}, {}, 0},
  };
  for (const Durum& d : durumlar) {
    AdayKuyrugu k;
    std::vector<std::string> uygulanan;
    const auto uygula = [&](const HubSozlesmesi::Aday& a) {
      // The candidate travels whole: its mid and m-line index stay with it.
      EXPECT_EQ(a.sdpMid, QStringLiteral("mid-") + a.candidate) << d.ad;
      EXPECT_EQ(a.sdpMLineIndex, int(a.candidate.size())) << d.ad;
      uygulanan.push_back(a.candidate.toStdString());
    };
    for (const std::string& o : d.olaylar) {
      if (o == "tanim") {
        for (const auto& a : k.tanimGeldi()) uygula(a);
        continue;
      }
      const QString ad = QString::fromStdString(o);
      if (const auto simdi = k.geldi(HubSozlesmesi::Aday{ad, QStringLiteral("mid-") + ad, int(ad.size())})) uygula(*simdi);
    }
    EXPECT_EQ(uygulanan, d.uygulanan) << d.ad;
    EXPECT_EQ(k.bekleyen(), d.bekleyen) << d.ad;
    EXPECT_EQ(k.tanimVar(), d.bekleyen == 0) << d.ad;
  }
}

}  // namespace
