/*
 * Reads SDP text by splitting it into lines and grouping them into sections: one for the session
 * part, then one per m-line. mids() reports each m-line's a=mid in order. firstVideoCodec() walks
 * the payload types of the first video m-line in their listed order. It names each type from that
 * section's rtpmap, or otherwise from the video sections of a second description, and skips
 * retransmission, redundancy and FEC formats.
 */
#include "webrtc/Sdp.h"

#include <QHash>
#include <QRegularExpression>

namespace webrtc::sdp {

namespace {

// Accepts both CRLF and bare LF endings; trailing empty lines are dropped so a final line break
// adds no empty line.
QStringList lines(const QString& sdp) {
  QStringList r = sdp.split('\n');
  for (auto& l : r)
    if (l.endsWith('\r')) l.chop(1);
  while (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
  return r;
}

// Sections: [0] session part, then one list per m-line.
QList<QStringList> sections(const QString& sdp) {
  // Starts with an empty session section, so index 0 exists even for empty SDP and each m-line
  // opens a new list from index 1 on.
  QList<QStringList> r{QStringList{}};
  for (const auto& l : lines(sdp)) {
    if (l.startsWith(QStringLiteral("m="))) r.append(QStringList{});
    r.last().append(l);
  }
  return r;
}

// payload type -> encoding name (upper case) from a=rtpmap lines.
QHash<int, QString> rtpmaps(const QStringList& section) {
  QHash<int, QString> r;
  static const QRegularExpression re(QStringLiteral("^a=rtpmap:(\\d+) ([^/\\s]+)"));
  for (const auto& l : section) {
    const auto m = re.match(l);
    if (m.hasMatch()) r.insert(m.captured(1).toInt(), m.captured(2).toUpper());
  }
  return r;
}

bool isAuxiliary(const QString& name) {
  return name == QStringLiteral("RTX") || name == QStringLiteral("RED") || name == QStringLiteral("ULPFEC") ||
         name == QStringLiteral("FLEXFEC-03");
}

// The fields after media, port and protocol are the payload types; the example gives 96 and 97.
QStringList payloads(const QString& mline) {
  // m=video 9 UDP/TLS/RTP/SAVPF 96 97
  return mline.split(' ', Qt::SkipEmptyParts).mid(3);
}

}  // namespace

QStringList mids(const QString& sdp) {
  QStringList r;
  const auto secs = sections(sdp);
  // Skips section 0, the session part, so entry i of the result belongs to m-line i.
  for (qsizetype i = 1; i < secs.size(); ++i) {
    QString mid;
    for (const auto& l : secs[i])
      if (l.startsWith(QStringLiteral("a=mid:"))) mid = l.mid(6).trimmed();
    r.append(mid);
  }
  return r;
}

std::optional<Codec> firstVideoCodec(const QString& sdp, const QString& fallbackSdp) {
  QHash<int, QString> fallback;
  // Rtpmaps of every fallback video section are merged; a payload type repeated in a later section
  // replaces the earlier name.
  for (const auto& sec : sections(fallbackSdp))
    if (!sec.isEmpty() && sec.first().startsWith(QStringLiteral("m=video"))) fallback.insert(rtpmaps(sec));
  for (const auto& sec : sections(sdp)) {
    if (sec.isEmpty() || !sec.first().startsWith(QStringLiteral("m=video"))) continue;
    const auto maps = rtpmaps(sec);
    for (const auto& p : payloads(sec.first())) {
      bool ok = false;
      const int pt = p.toInt(&ok);
      if (!ok) continue;
      // A payload type with no rtpmap here takes the fallback's name; e.g. an answer listing 96
      // without a=rtpmap, against an offer mapping 96 to VP8, yields Codec{96, "VP8"}.
      const QString name = maps.value(pt, fallback.value(pt));
      if (name.isEmpty() || isAuxiliary(name)) continue;
      return Codec{pt, name};
    }
    // Only the first video m-line is examined; a later one is not tried when this one has no
    // usable codec.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace webrtc::sdp
