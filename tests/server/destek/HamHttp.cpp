/*
 * Sends one HTTP/1.1 request from a chosen source address and gathers the answer through socket
 * signals while the caller runs the event loop in bekle. _oku appends to _tampon and, once the
 * head is in, reads the status. When Content-Length bytes of body follow, it stores the body, sets
 * _bitti and disconnects. On a close before that, the disconnect handler takes everything after
 * the head as the body.
 */
#include "destek/HamHttp.h"

#include "destek/SunucuTestOrtami.h"

#include <QUrl>

HamHttp::HamHttp(const QString& taban, const QByteArray& yontem, const QString& yol, const QByteArray& govde,
                 const QHostAddress& kaynak, const QByteArray& tur)
{
    const QUrl u(taban);
    QObject::connect(&_s, &QTcpSocket::readyRead, &_s, [this]() { _oku(); });
    QObject::connect(&_s, &QTcpSocket::disconnected, &_s, [this]() {
        _oku();
        if (!_bitti && !_bas.isEmpty())
            _govde = _tampon.mid(_bas.size() + 4);
        _bitti = true;
    });
    QObject::connect(&_s, &QTcpSocket::errorOccurred, &_s, [this](QAbstractSocket::SocketError) {
        // Errors after connecting are left to the disconnect handler; only a failed connect ends
        // the request here.
        if (_s.state() != QAbstractSocket::ConnectedState)
            _bitti = true;
    });
    // A source that cannot be bound ends the request at once, leaving the status at 0.
    if (!_s.bind(kaynak, 0)) {
        _bitti = true;
        return;
    }
    _s.connectToHost(QHostAddress(u.host()), static_cast<quint16>(u.port()));
    // Written at once; Qt sends it when the connection is up.
    _s.write(yontem + ' ' + yol.toUtf8() + " HTTP/1.1\r\nHost: " + u.host().toUtf8() + ':'
             + QByteArray::number(u.port()) + "\r\nContent-Type: " + tur
             + "\r\nAccept-Language: tr\r\nConnection: close\r\nContent-Length: " + QByteArray::number(govde.size())
             + "\r\n\r\n" + govde);
}

bool HamHttp::bekle(int ms)
{
    return ::bekle([this]() { return _bitti; }, ms);
}

void HamHttp::_oku()
{
    _tampon += _s.readAll();
    if (_bitti)
        return;
    const qsizetype son = _tampon.indexOf("\r\n\r\n");
    if (son < 0)
        return;
    _bas = _tampon.left(son);
    const QList<QByteArray> satirlar = _bas.split('\n');
    // The status is the second space-separated token of the status line, e.g. 200 from "HTTP/1.1
    // 200 OK".
    _durum = satirlar.value(0).split(' ').value(1).toInt();
    qsizetype uzunluk = -1;
    for (const QByteArray& satir : satirlar) {
        if (satir.toLower().startsWith("content-length:"))
            uzunluk = satir.mid(15).trimmed().toLongLong();
    }
    if (uzunluk >= 0 && _tampon.size() >= son + 4 + uzunluk) {
        _govde = _tampon.mid(son + 4, uzunluk);
        _bitti = true;
        _s.disconnectFromHost();
    }
}

nlohmann::ordered_json HamHttp::zarf() const
{
    return nlohmann::ordered_json::parse(_govde.constBegin(), _govde.constEnd(), nullptr, false);
}

QByteArray HamHttp::baslik(const QByteArray& ad) const
{
    for (const QByteArray& satir : _bas.split('\n')) {
        const qsizetype i = satir.indexOf(':');
        if (i > 0 && satir.left(i).trimmed().compare(ad, Qt::CaseInsensitive) == 0)
            return satir.mid(i + 1).trimmed();
    }
    return {};
}

QHostAddress HamHttp::kaynak(int i)
{
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(i / 200).arg(2 + i % 200));
}
