#include "GuvenilirVekiller.h"

#include <algorithm>
#include <stdexcept>

namespace {

// One X-Forwarded-For entry: an address, maybe bracketed, maybe with a port.
QHostAddress girdiCoz(QByteArray g)
{
    g = g.trimmed();
    if (g.size() >= 2 && g.startsWith('"') && g.endsWith('"'))
        g = g.mid(1, g.size() - 2).trimmed();
    if (g.startsWith('[')) {
        const qsizetype son = g.indexOf(']');
        if (son < 0)
            return {};
        g = g.mid(1, son - 1);
    } else if (g.count(':') == 1) {
        g = g.left(g.indexOf(':'));  // IPv4 with a port
    }
    QHostAddress a;
    if (!a.setAddress(QString::fromLatin1(g)))
        return {};
    // The scope id is dropped, so a zone suffix cannot keep an otherwise matching address out of a
    // network.
    a.setScopeId(QString());
    return GuvenilirVekiller::sade(a);
}

}  // namespace

QHostAddress GuvenilirVekiller::sade(const QHostAddress& adres)
{
    bool v4 = false;
    const quint32 dort = adres.toIPv4Address(&v4);
    return v4 ? QHostAddress(dort) : adres;
}

GuvenilirVekiller::GuvenilirVekiller(const QStringList& liste)
{
    for (const QString& girdi : liste) {
        const QString g = girdi.trimmed();
        QPair<QHostAddress, int> ag;
        if (g.contains(u'/')) {
            ag = QHostAddress::parseSubnet(g);
        } else if (const QHostAddress tek(g); !tek.isNull()) {
            // A single address is a network of its own size: /32 for IPv4, /128 otherwise.
            ag = {tek, tek.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        if (ag.first.isNull())
            throw std::invalid_argument("güvenilir vekil adresi geçersiz: " + g.toStdString());
        // "::ffff:10.0.0.0/104" is 10.0.0.0/8.
        const QHostAddress ag4 = sade(ag.first);
        const bool eslenmis = ag.first.protocol() == QAbstractSocket::IPv6Protocol
                              && ag4.protocol() == QAbstractSocket::IPv4Protocol;
        // A mapped network loses the 96 bits of its ::ffff: prefix, so /104 becomes /8, and a
        // prefix under 96 becomes 0.
        _agler.append({ag4, eslenmis ? std::max(0, ag.second - 96) : ag.second});
    }
}

bool GuvenilirVekiller::guvenilir(const QHostAddress& adres) const
{
    if (_agler.isEmpty() || adres.isNull())
        return false;
    const QHostAddress a = sade(adres);
    for (const auto& ag : _agler) {
        if (a.isInSubnet(ag))
            return true;
    }
    return false;
}

QHostAddress GuvenilirVekiller::istemciAdresi(const QHostAddress& es, const QByteArray& iletilen) const
{
    QHostAddress sonraki = sade(es);
    // An untrusted peer, or a trusted one that sent no header, is taken as the client itself.
    if (!guvenilir(sonraki) || iletilen.trimmed().isEmpty())
        return sonraki;
    const QList<QByteArray> girdiler = iletilen.split(',');
    // Walked from the right: each trusted hop vouches for the entry before it.
    // A proxy chain longer than this is not a real one.
    int adim = 0;
    for (qsizetype i = girdiler.size() - 1; i >= 0 && adim < 32; --i, ++adim) {
        const QHostAddress a = girdiCoz(girdiler[i]);
        if (a.isNull())
            return sonraki;  // garbage: the last hop that could be believed
        if (!guvenilir(a))
            return a;
        sonraki = a;
    }
    // When every entry examined is trusted, the left-most one reached is returned.
    return sonraki;
}
