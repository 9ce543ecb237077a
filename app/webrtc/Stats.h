#pragma once
// Statistics of a peer connection, shaped like the W3C RTCStatsReport: one map
// per report with "id", "type", "timestamp" (ms since the epoch) and the
// report's fields under their W3C names.
#include <QList>
#include <QString>
#include <QVariantMap>

namespace webrtc {

struct Stats {
  QList<QVariantMap> reports;

  QList<QVariantMap> ofType(const QString& type) const;
  // The report with that id; empty when there is none.
  QVariantMap byId(const QString& id) const;
  // The first report of `type` whose "kind" is `kind`; empty when there is none.
  QVariantMap first(const QString& type, const QString& kind = {}) const;
};

}  // namespace webrtc
