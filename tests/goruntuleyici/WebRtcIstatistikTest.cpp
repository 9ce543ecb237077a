/*
 * Exercises the WebRTC statistics sampler with hand-built report sets and an injected millisecond
 * clock. raporlar links one inbound video report to its codec by codecId and, through the
 * transport's selected candidate pair, to a local and a remote candidate, so every lookup path has
 * data. The first sample only sets a baseline; later ones give rates from the counter differences
 * over the elapsed time. Window summaries start over after each read, while the session summary
 * keeps adding samples.
 */
#include "goruntuleyici/WebRtcIstatistik.h"

#include <gtest/gtest.h>

namespace {

QVariantMap rapor(const QString& id, const QString& tur, QVariantMap alanlar) {
  alanlar["id"] = id;
  alanlar["type"] = tur;
  return alanlar;
}

// Only the packet, byte, frame and loss counters, the local candidate type and framesPerSecond
// vary; jitter 0.004 s and round-trip 0.012 s stay fixed, which the tests read back as 4 ms and 12
// ms.
webrtc::Stats raporlar(double paket, double bayt, double kare, double kayip, const QString& aday = "host",
                       bool fpsVar = false) {
  webrtc::Stats s;
  QVariantMap v{{"kind", "video"}, {"packetsReceived", paket}, {"bytesReceived", bayt}, {"framesDecoded", kare},
                {"packetsLost", kayip}, {"jitter", 0.004}, {"frameWidth", 1920}, {"frameHeight", 1080},
                {"codecId", "c1"}};
  if (fpsVar) v["framesPerSecond"] = 29.5;
  s.reports << rapor("v1", "inbound-rtp", v);
  s.reports << rapor("c1", "codec", {{"mimeType", "video/h264"}});
  s.reports << rapor("t1", "transport", {{"selectedCandidatePairId", "p1"}});
  s.reports << rapor("p1", "candidate-pair",
                     {{"localCandidateId", "l1"}, {"remoteCandidateId", "r1"}, {"currentRoundTripTime", 0.012}});
  s.reports << rapor("l1", "local-candidate", {{"candidateType", aday}});
  s.reports << rapor("r1", "remote-candidate", {{"candidateType", "host"}});
  return s;
}

TEST(WebRtcIstatistik, IlkOrnekTabanDahaSonraOlcum) {
  WebRtcIstatistik i;
  qint64 zaman = 1000;
  i.saat = [&] { return zaman; };
  EXPECT_FALSE(i.ornekle(raporlar(100, 10000, 30, 0)).has_value());  // baseline only
  zaman = 3000;
  const auto a = i.ornekle(raporlar(300, 260000, 90, 2));
  ASSERT_TRUE(a.has_value());
  EXPECT_DOUBLE_EQ(a->kareHizi, 30.0);                    // 60 frames in 2 s
  // 260000 − 10000 = 250000 bytes over 2000 ms gives 250000 × 8 / 2 / 1000 = 1000 kbit/s.
  EXPECT_DOUBLE_EQ(a->bitHizi, 250000.0 * 8 / 2 / 1000);  // kbit/s
  // Loss is taken over received plus lost within the interval: 200 more received and 2 lost gives
  // 2 / 202 × 100.
  EXPECT_NEAR(a->paketKaybi, 2.0 / 202.0 * 100, 1e-9);
  EXPECT_NEAR(a->gidisDonus, 12.0, 1e-9);
  EXPECT_NEAR(a->titreme, 4.0, 1e-9);
  EXPECT_EQ(a->cozunurluk, QString("1920x1080"));
  EXPECT_EQ(a->codec, QString("H264"));
  EXPECT_EQ(a->baglantiTuru, 1);

  // framesPerSecond wins when present; a relay candidate means TURN; 0 ms apart uses 0.001 s.
  const auto b = i.ornekle(raporlar(300, 260000, 90, 2, "relay", true));
  ASSERT_TRUE(b.has_value());
  EXPECT_DOUBLE_EQ(b->kareHizi, 29.5);
  EXPECT_EQ(b->baglantiTuru, 2);
  // The counters equal the previous sample's, so no packets were received or lost; the expected
  // loss is 0 rather than a division by zero.
  EXPECT_DOUBLE_EQ(b->paketKaybi, 0.0);  // nothing received or lost in the interval
}

TEST(WebRtcIstatistik, OzetlerVeSayaclar) {
  WebRtcIstatistik i;
  qint64 zaman = 0;
  i.saat = [&] { return zaman; };
  EXPECT_FALSE(i.pencereOzeti().has_value());
  EXPECT_FALSE(i.oturumOzeti().has_value());
  // Clock at 0 with zero counters, then 2000 ms later 60 frames and 100000 bytes: 30 fps and
  // 100000 × 8 / 2 / 1000 = 400 kbit/s.
  i.ornekle(raporlar(0, 0, 0, 0));
  zaman = 2000;
  i.ornekle(raporlar(100, 100000, 60, 0));
  const auto o = i.oturumOzeti();
  ASSERT_TRUE(o.has_value());
  std::vector<std::string> anahtarlar;
  for (const auto& [k, v] : o->items()) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"oturumSonu", "baglantiTuru", "fps", "rttMs", "jitterMs",
                                                  "paketKaybiYuzde", "bitHiziKbps", "cozunurluk", "codec"}));
  EXPECT_EQ((*o)["oturumSonu"], true);
  EXPECT_EQ((*o)["fps"], 30.0);
  EXPECT_EQ((*o)["rttMs"], 12);
  EXPECT_EQ((*o)["bitHiziKbps"], 400);
  EXPECT_EQ((*o)["cozunurluk"], "1920x1080");
  const auto p = i.pencereOzeti();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ((*p)["oturumSonu"], false);
  // Reading the window summary empties it, so a second read at once has nothing.
  EXPECT_FALSE(i.pencereOzeti().has_value());  // a new, empty window
  EXPECT_TRUE(i.oturumOzeti().has_value());    // the session keeps counting

  // Mean loss above 100 is capped.
  WebRtcIstatistik::Ortalama ort;
  AnlikIstatistik a;
  a.paketKaybi = 250;
  ort.ekle(a);
  // A single sample with 250 percent loss makes the mean 250, which the summary caps at 100.
  EXPECT_EQ(WebRtcIstatistik::ozet(ort, true)["paketKaybiYuzde"], 100.0);

  // The counter text uses the raw totals of one report set, not differences: 5 packets, 6 bytes
  // and 7 decoded frames appear as given, and received frames show 0 because the report has no
  // such field.
  const auto metin = WebRtcIstatistik::goruntuSayaclari(raporlar(5, 6, 7, 0));
  ASSERT_TRUE(metin.has_value());
  EXPECT_TRUE(metin->startsWith("paket 5, bayt 6, alınan kare 0, çözülen kare 7")) << metin->toStdString();
  EXPECT_TRUE(metin->contains("boyut 1920x1080, codec video/h264, yol host → host")) << metin->toStdString();
  EXPECT_FALSE(WebRtcIstatistik::goruntuSayaclari(webrtc::Stats{}).has_value());
}

}  // namespace
