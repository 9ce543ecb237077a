#pragma once
// One HTTP/1.1 request over a plain socket from a chosen loopback source
// address (127.0.0.x), so that a test can keep many requests in flight at
// once and make them look as if they came from different clients.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

class HamHttp
{
public:
    // `taban` is "http://127.0.0.1:<port>"; `yol` may carry a query.
    HamHttp(const QString& taban, const QByteArray& yontem, const QString& yol, const QByteArray& govde = {},
            const QHostAddress& kaynak = QHostAddress::LocalHost,
            const QByteArray& tur = QByteArrayLiteral("application/json"));

    // The whole answer arrived (or the connection ended).
    bool bitti() const { return _bitti; }
    // Runs the event loop until the answer is in; false on time-out.
    bool bekle(int ms = 10000);
    int durum() const { return _durum; }
    const QByteArray& govde() const { return _govde; }
    nlohmann::ordered_json zarf() const;
    QByteArray baslik(const QByteArray& ad) const;

    // 127.0.0.(2 + i): a distinct loopback source for client number i.
    static QHostAddress kaynak(int i);

private:
    void _oku();

    QTcpSocket _s;
    QByteArray _tampon;
    QByteArray _bas;
    QByteArray _govde;
    int _durum = 0;
    bool _bitti = false;
};
