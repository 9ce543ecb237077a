/*
 * Reduces a WebRTC stats report list to the incoming video stream and its selected candidate pair,
 * then derives per-sample rates by subtracting the previous call's cumulative counters. ornekle
 * keeps the last counters in _onceki, so the first call after construction only sets the baseline
 * and returns nothing. Each later call adds its sample to both the window and the session
 * averages. pencereOzeti turns the window average into a JSON summary and resets it, while
 * oturumOzeti reads the session average without clearing it. goruntuSayaclari keeps no state and
 * formats the raw counters as one diagnostic line.
 */
#include "goruntuleyici/WebRtcIstatistik.h"

#include "webrtc/PeerConnection.h"

#include <QDateTime>
#include <cmath>

using nlohmann::ordered_json;

namespace {

// Reads a numeric report field as a double. A missing key, a string, a bool or any other
// non-numeric type gives 0 instead of being converted, so a string such as "12" still yields 0.
double sayi(const QVariantMap& m, const char* anahtar) {
  const QVariant v = m.value(QString::fromLatin1(anahtar));
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
      return v.toDouble();
    default:
      return 0;
  }
}

// True only for a present value that converts to double and is not a string, bool, map or list. It
// is used to tell a real zero from an absent field, which sayi would both turn into 0.
bool sayiMi(const QVariantMap& m, const char* anahtar) {
  const QVariant v = m.value(QString::fromLatin1(anahtar));
  return v.isValid() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Bool && v.canConvert<double>() &&
         v.typeId() != QMetaType::QVariantMap && v.typeId() != QMetaType::QVariantList;
}

// The two reports a sample needs, each with a flag, because an empty map cannot tell an absent
// report from a found one.
struct Cozum {
  QVariantMap video;
  QVariantMap cift;
  bool videoVar = false;
  bool ciftVar = false;
};

// Scans the reports once for the video inbound-rtp entry and the transport entry; when several
// match, the last one in list order wins.
Cozum coz(const webrtc::Stats& s) {
  Cozum c;
  QVariantMap tasima;
  for (const QVariantMap& r : s.reports) {
    const QString tur = r.value("type").toString();
    if (tur == QLatin1String("inbound-rtp")) {
      QString kind = r.value("kind").toString();
      // Reports without a "kind" key fall back to "mediaType" for the media kind.
      if (!r.contains("kind")) kind = r.value("mediaType").toString();
      if (kind == QLatin1String("video")) {
        c.video = r;
        c.videoVar = true;
      }
    } else if (tur == QLatin1String("transport")) {
      tasima = r;
    }
  }
  // The transport's selected pair id is preferred. If it is absent or names no report, the loop
  // below takes the last candidate pair that is both nominated and succeeded.
  const QString ciftId = tasima.value("selectedCandidatePairId").toString();
  if (!ciftId.isEmpty()) {
    const QVariantMap cift = s.byId(ciftId);
    if (!cift.isEmpty()) {
      c.cift = cift;
      c.ciftVar = true;
    }
  }
  if (!c.ciftVar) {
    for (const QVariantMap& r : s.reports) {
      if (r.value("type").toString() == QLatin1String("candidate-pair") && r.value("nominated").toBool() &&
          r.value("state").toString() == QLatin1String("succeeded")) {
        c.cift = r;
        c.ciftVar = true;
      }
    }
  }
  return c;
}

// Follows the pair's local or remote candidate id to its candidate report and returns its
// candidateType, or "?" when the id or the type is missing.
QString adayTuru(const webrtc::Stats& s, const QVariantMap& cift, const char* anahtar) {
  const QVariantMap aday = s.byId(cift.value(QString::fromLatin1(anahtar)).toString());
  const QString t = aday.value("candidateType").toString();
  return t.isEmpty() ? QStringLiteral("?") : t;
}

// Formats a field as an integer string; an absent key gives "0" and toLongLong drops any fraction.
QString sayiMetni(const QVariantMap& m, const char* anahtar) {
  const QVariant v = m.value(QString::fromLatin1(anahtar));
  if (!v.isValid()) return QStringLiteral("0");
  return QString::number(v.toLongLong());
}

}  // namespace

// Accumulates sums, not means; ozet divides by sayi later. son keeps the latest sample for the
// fields that are not averaged.
void WebRtcIstatistik::Ortalama::ekle(const AnlikIstatistik& a) {
  ++sayi;
  kareHizi += a.kareHizi;
  gidisDonus += a.gidisDonus;
  titreme += a.titreme;
  paketKaybi += a.paketKaybi;
  bitHizi += a.bitHizi;
  son = a;
}

// The default clock is wall time in milliseconds since the epoch.
WebRtcIstatistik::WebRtcIstatistik() : saat([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

std::optional<AnlikIstatistik> WebRtcIstatistik::ornekle(const webrtc::Stats& raporlar) {
  const Cozum c = coz(raporlar);
  // Without a video stream there is no sample, and the previous counters are left untouched.
  if (!c.videoVar) return std::nullopt;
  AnlikIstatistik a;
  if (c.ciftVar) {
    // A pair counts as relayed when either end is a relay candidate, otherwise as direct; without
    // a pair baglantiTuru stays 0.
    const bool role = adayTuru(raporlar, c.cift, "localCandidateId") == QLatin1String("relay") ||
                      adayTuru(raporlar, c.cift, "remoteCandidateId") == QLatin1String("relay");
    a.baglantiTuru = role ? 2 : 1;
  }
  Sayaclar yeni;
  yeni.paket = sayi(c.video, "packetsReceived");
  yeni.bayt = sayi(c.video, "bytesReceived");
  yeni.kare = sayi(c.video, "framesDecoded");
  // A negative packetsLost is clamped to 0 before it is stored.
  yeni.kayip = std::max(0.0, sayi(c.video, "packetsLost"));
  yeni.zamanMs = saat();
  // The new counters replace the stored ones before the check, so the first call only sets the
  // baseline and returns nothing.
  const std::optional<Sayaclar> onceki = _onceki;
  _onceki = yeni;
  if (!onceki) return std::nullopt;

  // Elapsed seconds, floored at 1 ms so equal timestamps cannot divide by zero; 2000 ms between
  // samples gives 2.0.
  const double aralik = std::max(0.001, double(yeni.zamanMs - onceki->zamanMs) / 1000.0);
  // Deltas are clamped at 0, so a counter that went backwards gives a zero rate instead of a
  // negative one.
  const double kayip = std::max(0.0, yeni.kayip - onceki->kayip);
  const double alinan = std::max(0.0, yeni.paket - onceki->paket);
  // The report's own framesPerSecond is used when it is numeric; otherwise decoded frames are
  // divided by the interval, so 60 frames in 2 s gives 30.
  a.kareHizi = sayiMi(c.video, "framesPerSecond") ? sayi(c.video, "framesPerSecond")
                                                   : std::max(0.0, (yeni.kare - onceki->kare) / aralik);
  // currentRoundTripTime is in seconds and is scaled to ms; it stays 0 without a pair or without
  // the field.
  a.gidisDonus = c.ciftVar && sayiMi(c.cift, "currentRoundTripTime") ? sayi(c.cift, "currentRoundTripTime") * 1000.0 : 0;
  a.titreme = sayi(c.video, "jitter") * 1000.0;
  // Loss percent of the packets expected in this interval: 5 lost and 95 received give 5 / 100 *
  // 100 = 5.
  a.paketKaybi = (alinan + kayip) > 0 ? kayip / (alinan + kayip) * 100.0 : 0;
  // Kilobits per second from the byte delta: 500000 bytes in 2 s give 500000 * 8 / 2 / 1000 =
  // 2000.
  a.bitHizi = std::max(0.0, (yeni.bayt - onceki->bayt) * 8.0 / aralik / 1000.0);
  // Resolution is set only when both sides are numeric and the width is positive, giving for
  // example "1280x720".
  if (sayiMi(c.video, "frameWidth") && sayiMi(c.video, "frameHeight") && sayi(c.video, "frameWidth") > 0)
    a.cozunurluk = QString::number(qint64(sayi(c.video, "frameWidth"))) + QLatin1Char('x') +
                   QString::number(qint64(sayi(c.video, "frameHeight")));
  const QString mime = raporlar.byId(c.video.value("codecId").toString()).value("mimeType").toString();
  // The codec name is the part of mimeType after the slash, upper-cased, so "video/vp8" gives
  // "VP8"; without a slash codec stays unset.
  if (mime.contains(QLatin1Char('/'))) a.codec = mime.section(QLatin1Char('/'), 1).toUpper();
  _pencere.ekle(a);
  _oturum.ekle(a);
  return a;
}

// Awaits the connection's report list and hands it to the overload above, so the stored counters
// and averages are updated in the same way.
QCoro::Task<std::optional<AnlikIstatistik>> WebRtcIstatistik::ornekle(webrtc::PeerConnection* pc) {
  const webrtc::Stats s = co_await pc->getStats();
  co_return ornekle(s);
}

ordered_json WebRtcIstatistik::ozet(const Ortalama& o, bool oturumSonu) {
  // An empty average divides by 1, so its fields come out as 0 instead of NaN.
  const double n = o.sayi > 0 ? o.sayi : 1;
  ordered_json j;
  j["oturumSonu"] = oturumSonu;
  j["baglantiTuru"] = o.son ? o.son->baglantiTuru : 0;
  // fps is rounded to one decimal: a sum of 89.5 over 3 samples gives 29.8333, times 10 is
  // 298.333, which rounds to 298 and gives 29.8.
  j["fps"] = std::round(o.kareHizi / n * 10.0) / 10.0;
  j["rttMs"] = qint64(std::llround(o.gidisDonus / n));
  j["jitterMs"] = qint64(std::llround(o.titreme / n));
  // Average loss is capped at 100 and then rounded to two decimals.
  j["paketKaybiYuzde"] = std::round(std::min(100.0, o.paketKaybi / n) * 100.0) / 100.0;
  j["bitHiziKbps"] = qint64(std::llround(o.bitHizi / n));
  // Resolution and codec come from the latest sample, or are JSON null when that sample had none.
  j["cozunurluk"] = o.son && o.son->cozunurluk ? ordered_json(o.son->cozunurluk->toStdString()) : ordered_json();
  j["codec"] = o.son && o.son->codec ? ordered_json(o.son->codec->toStdString()) : ordered_json();
  return j;
}

// Takes the window and clears it in one step, so each sample appears in at most one window
// summary; an empty window returns nothing.
std::optional<ordered_json> WebRtcIstatistik::pencereOzeti() {
  const Ortalama p = _pencere;
  _pencere = Ortalama();
  if (p.sayi == 0) return std::nullopt;
  return ozet(p, false);
}

// The session average is not reset here, so repeated calls give the same summary until new samples
// arrive.
std::optional<ordered_json> WebRtcIstatistik::oturumOzeti() const {
  if (_oturum.sayi == 0) return std::nullopt;
  return ozet(_oturum, true);
}

// Unlike ornekle this uses no stored state and prints the cumulative counters as they stand, with
// "?" for a missing size, codec or path.
std::optional<QString> WebRtcIstatistik::goruntuSayaclari(const webrtc::Stats& s) {
  const Cozum c = coz(s);
  if (!c.videoVar) return std::nullopt;
  const QVariantMap& v = c.video;
  // Size only needs both keys to be present; their values are printed through their toLongLong
  // conversion.
  const QString boyut = v.contains("frameWidth") && v.contains("frameHeight")
                            ? sayiMetni(v, "frameWidth") + QLatin1Char('x') + sayiMetni(v, "frameHeight")
                            : QStringLiteral("?");
  const QString mime = s.byId(v.value("codecId").toString()).value("mimeType").toString();
  // The path reads as local then remote candidate type, for example "host → srflx".
  const QString yol = c.ciftVar ? adayTuru(s, c.cift, "localCandidateId") + QString::fromUtf8(" → ") +
                                      adayTuru(s, c.cift, "remoteCandidateId")
                                : QStringLiteral("?");
  return QStringLiteral("paket ") + sayiMetni(v, "packetsReceived") + QStringLiteral(", bayt ") + sayiMetni(v, "bytesReceived") +
         QString::fromUtf8(", alınan kare ") + sayiMetni(v, "framesReceived") + QString::fromUtf8(", çözülen kare ") +
         sayiMetni(v, "framesDecoded") + QStringLiteral(", anahtar kare ") + sayiMetni(v, "keyFramesDecoded") +
         QString::fromUtf8(", düşen ") + sayiMetni(v, "framesDropped") + QStringLiteral(", PLI ") + sayiMetni(v, "pliCount") +
         QStringLiteral(", FIR ") + sayiMetni(v, "firCount") + QStringLiteral(", NACK ") + sayiMetni(v, "nackCount") +
         QStringLiteral(", boyut ") + boyut + QStringLiteral(", codec ") + (mime.isEmpty() ? QStringLiteral("?") : mime) +
         QStringLiteral(", yol ") + yol;
}

// Awaits the connection's report list and formats it with the static overload.
QCoro::Task<std::optional<QString>> WebRtcIstatistik::goruntuSayaclari(webrtc::PeerConnection* pc) {
  const webrtc::Stats s = co_await pc->getStats();
  co_return goruntuSayaclari(s);
}
