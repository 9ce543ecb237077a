#include "webrtc/IceServers.h"

#include <QUrl>
#include <QUrlQuery>

namespace webrtc {

namespace {

struct HostPort {
  QString host;  // IPv6 kept in brackets
  int port = 3478;
  QString query;
};

// "host", "host:port", "[v6]", "[v6]:port", each optionally followed by "?query".
bool parseHostPort(QString rest, HostPort& out) {
  const int q = rest.indexOf('?');
  if (q >= 0) {
    out.query = rest.mid(q + 1);
    rest.truncate(q);
  }
  QString portText;
  if (rest.startsWith('[')) {
    const int close = rest.indexOf(']');
    if (close < 0) return false;
    out.host = rest.left(close + 1);
    const QString after = rest.mid(close + 1);
    if (!after.isEmpty()) {
      if (!after.startsWith(':')) return false;
      portText = after.mid(1);
    }
  } else {
    const int colon = rest.lastIndexOf(':');
    out.host = colon >= 0 ? rest.left(colon) : rest;
    if (colon >= 0) portText = rest.mid(colon + 1);
    if (out.host.contains(':')) return false;
  }
  if (out.host.isEmpty() || out.host == QStringLiteral("[]")) return false;
  if (!portText.isEmpty()) {
    bool ok = false;
    out.port = portText.toInt(&ok);
    if (!ok || out.port <= 0 || out.port > 65535) return false;
  }
  return true;
}

QString escaped(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

}  // namespace

GstIceServers toGstIceServers(const std::vector<IceServer>& servers) {
  GstIceServers r;
  for (const auto& server : servers) {
    for (const QString& url : server.urls) {
      const int colon = url.indexOf(':');
      if (colon <= 0) continue;
      const QString scheme = url.left(colon).toLower();
      QString rest = url.mid(colon + 1);
      if (rest.startsWith(QStringLiteral("//"))) rest = rest.mid(2);
      HostPort hp;
      if (scheme == QStringLiteral("turns")) hp.port = 5349;
      if (!parseHostPort(rest, hp)) continue;
      const QString hostPort = hp.host + ':' + QString::number(hp.port);
      if (scheme == QStringLiteral("stun")) {
        if (r.stunServer.isEmpty()) r.stunServer = QStringLiteral("stun://") + hostPort;
      } else if (scheme == QStringLiteral("turn") || scheme == QStringLiteral("turns")) {
        QString transport = QUrlQuery(hp.query).queryItemValue(QStringLiteral("transport")).toLower();
        QString uri = scheme + QStringLiteral("://") + escaped(server.username) + ':' + escaped(server.credential) +
                      '@' + hostPort;
        if (transport == QStringLiteral("udp") || transport == QStringLiteral("tcp"))
          uri += QStringLiteral("?transport=") + transport;
        r.turnServers.append(uri);
      }
    }
  }
  return r;
}

QStringList restrictedIceAddresses() {
  QStringList r;
  const QString value = qEnvironmentVariable("ZELVANO_ICE_ADRESLERI");
  for (const QString& part : value.split(',', Qt::SkipEmptyParts)) {
    const QString a = part.trimmed();
    if (!a.isEmpty()) r.append(a);
  }
  return r;
}

}  // namespace webrtc
