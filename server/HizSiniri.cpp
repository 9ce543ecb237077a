/*
 * Builds per-client address keys and counts events per key in fixed windows measured with Saat.
 */
#include "HizSiniri.h"

QString adresAnahtari(const QHostAddress& adres)
{
    bool v4 = false;
    const quint32 dort = adres.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(dort).toString();
    if (adres.protocol() != QAbstractSocket::IPv6Protocol)
        return adres.toString();
    const Q_IPV6ADDR a = adres.toIPv6Address();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(a.c), 8).toHex()) + QStringLiteral("/64");
}

bool HizSiniri::izinVer(const QString& anahtar)
{
    const qint64 simdi = _saat.simdiMs();
    // Stale windows are swept only once there are more than 100000 keys.
    if (_pencereler.size() > 100'000) {
        for (auto it = _pencereler.begin(); it != _pencereler.end();) {
            if (simdi - it->baslangic >= _pencereMs)
                it = _pencereler.erase(it);
            else
                ++it;
        }
    }
    Pencere& p = _pencereler[anahtar];
    if (p.sayi == 0 || simdi - p.baslangic >= _pencereMs) {
        p.baslangic = simdi;
        p.sayi = 0;
    }
    // Refused events are counted too; with a limit of 5, the 6th and every later event in the
    // window get false.
    return ++p.sayi <= _sinir;
}
