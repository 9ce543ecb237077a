/*
 * Linear lookups over the report list, returning copies of the matching maps, or an empty map or
 * list when nothing matches.
 */
#include "webrtc/Stats.h"

namespace webrtc {

QList<QVariantMap> Stats::ofType(const QString& type) const {
  QList<QVariantMap> r;
  for (const auto& m : reports)
    if (m.value(QStringLiteral("type")).toString() == type) r.append(m);
  return r;
}

QVariantMap Stats::byId(const QString& id) const {
  for (const auto& m : reports)
    if (m.value(QStringLiteral("id")).toString() == id) return m;
  return {};
}

// An empty kind accepts the first report of the type whatever its kind field holds.
QVariantMap Stats::first(const QString& type, const QString& kind) const {
  for (const auto& m : reports) {
    if (m.value(QStringLiteral("type")).toString() != type) continue;
    if (kind.isEmpty() || m.value(QStringLiteral("kind")).toString() == kind) return m;
  }
  return {};
}

}  // namespace webrtc
