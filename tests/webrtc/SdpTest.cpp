// SDP readings and the ICE server URIs: plain functions.
#include "webrtc/IceServers.h"
#include "webrtc/Sdp.h"

#include <gtest/gtest.h>

using namespace webrtc;

namespace {

const char* kOffer =
    "v=0\r\n"
    "o=- 1 0 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE video0 application1\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97 102 103\r\n"
    "a=mid:video0\r\n"
    "a=rtpmap:96 VP8/90000\r\n"
    "a=rtcp-fb:96 nack pli\r\n"
    "a=rtpmap:97 rtx/90000\r\n"
    "a=fmtp:97 apt=96\r\n"
    "a=rtpmap:102 H264/90000\r\n"
    "a=fmtp:102 packetization-mode=1;profile-level-id=42e01f\r\n"
    "a=rtcp-fb:102 nack pli\r\n"
    "a=rtpmap:103 rtx/90000\r\n"
    "a=fmtp:103 apt=102\r\n"
    "a=ssrc:1 cname:x\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
    "a=mid:application1\r\n"
    "a=sctp-port:5000\r\n";

}  // namespace

TEST(Sdp, MidsInLineOrder) {
  EXPECT_EQ(sdp::mids(kOffer), (QStringList{"video0", "application1"}));
  EXPECT_EQ(sdp::mids("v=0\r\nm=video 9 RTP/AVP 96\r\nm=audio 9 RTP/AVP 0\r\na=mid:a\r\n"), (QStringList{"", "a"}));
}

TEST(Sdp, FirstVideoCodecSkipsRetransmissionAndUsesFallbackNames) {
  struct Case {
    const char* mline;
    int pt;
    const char* name;
  };
  const Case cases[] = {
      {"m=video 9 UDP/TLS/RTP/SAVPF 96 97 102 103", 96, "VP8"},
      {"m=video 9 UDP/TLS/RTP/SAVPF 102 103 96 97", 102, "H264"},
      {"m=video 9 UDP/TLS/RTP/SAVPF 97 102", 102, "H264"},
  };
  for (const auto& c : cases) {
    QString s = QString::fromLatin1(kOffer);
    s.replace("m=video 9 UDP/TLS/RTP/SAVPF 96 97 102 103", c.mline);
    const auto codec = sdp::firstVideoCodec(s);
    ASSERT_TRUE(codec) << c.mline;
    EXPECT_EQ(codec->payloadType, c.pt) << c.mline;
    EXPECT_EQ(codec->name, c.name) << c.mline;
  }
  // An answer without rtpmap lines takes the names from the offer.
  const QString bare = "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 102\r\na=mid:video0\r\n";
  EXPECT_FALSE(sdp::firstVideoCodec(bare));
  EXPECT_EQ(sdp::firstVideoCodec(bare, kOffer)->name, "H264");
  // A rejected or absent video line.
  EXPECT_FALSE(sdp::firstVideoCodec("v=0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"));
}

TEST(IceServers, W3cUrlsBecomeGstreamerUris) {
  struct Case {
    IceServer server;
    QString stun;
    QStringList turn;
  };
  const std::vector<Case> cases = {
      {{{"stun:127.0.0.1:3478"}, {}, {}}, "stun://127.0.0.1:3478", {}},
      {{{"stun:stun.example.org"}, {}, {}}, "stun://stun.example.org:3478", {}},
      {{{"turn:127.0.0.1:3478?transport=udp"}, "1700000000:zelvano", "a+b/c="},
       {},
       {"turn://1700000000%3Azelvano:a%2Bb%2Fc%3D@127.0.0.1:3478?transport=udp"}},
      {{{"turns:relay.example.org?transport=tcp"}, "u", "p"}, {}, {"turns://u:p@relay.example.org:5349?transport=tcp"}},
      {{{"turn:[::1]:3479"}, "u", "p"}, {}, {"turn://u:p@[::1]:3479"}},
      {{{"stun:a:1", "stun:b:2", "turn:c:3"}, "u", "p"}, "stun://a:1", {"turn://u:p@c:3"}},
      {{{"http://x", "turn:", "stun:h:99999", "turn:::1:3478"}, "u", "p"}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto r = toGstIceServers({c.server});
    EXPECT_EQ(r.stunServer, c.stun) << c.server.urls.join(' ').toStdString();
    EXPECT_EQ(r.turnServers, c.turn) << c.server.urls.join(' ').toStdString();
  }
}

TEST(IceServers, RestrictionComesFromTheEnvironment) {
  const QByteArray saved = qgetenv("ZELVANO_ICE_ADRESLERI");
  qputenv("ZELVANO_ICE_ADRESLERI", " 127.0.0.1, ::1 ,,");
  EXPECT_EQ(restrictedIceAddresses(), (QStringList{"127.0.0.1", "::1"}));
  qunsetenv("ZELVANO_ICE_ADRESLERI");
  EXPECT_TRUE(restrictedIceAddresses().isEmpty());
  qputenv("ZELVANO_ICE_ADRESLERI", saved);
}
