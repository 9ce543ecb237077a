#pragma once
// Reverse proxies the server trusts to name the client in X-Forwarded-For.
// Behind a proxy every connection comes from the proxy's address, so limits
// per address would lump all clients together; only from these addresses is
// the forwarded address believed, from anyone else it would be a free pick.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QStringList>

class GuvenilirVekiller
{
public:
    // Each entry an address or a CIDR ("10.0.0.0/8", "::1"); throws
    // std::invalid_argument naming an entry that is neither.
    explicit GuvenilirVekiller(const QStringList& liste = {});

    bool bos() const { return _agler.isEmpty(); }
    bool guvenilir(const QHostAddress& adres) const;
    // The client's address. `es` (the TCP peer) itself unless it is a trusted
    // proxy; then the right-most X-Forwarded-For entry that is not a trusted
    // proxy (what is left of it the client wrote itself). `iletilen` holds the
    // header values in the order they came, joined by commas.
    QHostAddress istemciAdresi(const QHostAddress& es, const QByteArray& iletilen) const;

    // IPv4-mapped IPv6 addresses as plain IPv4, so both spellings compare equal.
    static QHostAddress sade(const QHostAddress& adres);

private:
    QList<QPair<QHostAddress, int>> _agler;
};
