/*
 * Builds the ICE server list for one device from the configured servers. Entries marked turnRest
 * get credentials minted from the shared secret, all with one expiry turnOmruSn seconds past the
 * calendar clock's current time. Those entries are left out when no secret is set, and the whole
 * result is null when no server is configured.
 */
#include "IceSunuculari.h"

#include <QMessageAuthenticationCode>

QString IceSunuculari::turnKullanicisi(qint64 sonUnix, const QString& kimlik)
{
    return QString::number(sonUnix) + u':' + kimlik;
}

QString IceSunuculari::turnParolasi(const QByteArray& sir, const QString& kullanici)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(kullanici.toUtf8(), sir, QCryptographicHash::Sha1).toBase64());
}

nlohmann::ordered_json IceSunuculari::liste(const QString& cihazNo) const
{
    if (_ayarlar.iceSunuculari.empty())
        return nullptr;
    auto dizi = nlohmann::ordered_json::array();
    // Every entry shares this expiry, in Unix seconds. Example: now 1000 and turnOmruSn 3600 put
    // 4600 at the front of each username.
    const qint64 son = _saat.takvim().toSecsSinceEpoch() + _ayarlar.turnOmruSn;
    for (const IceSunucusuAyari& s : _ayarlar.iceSunuculari) {
        nlohmann::ordered_json e;
        // A single URL is written as a plain string, several as an array.
        if (s.urls.size() == 1) {
            e["urls"] = s.urls.front().toStdString();
        } else {
            auto u = nlohmann::ordered_json::array();
            for (const QString& x : s.urls)
                u.push_back(x.toStdString());
            e["urls"] = u;
        }
        if (s.turnRest) {
            if (_ayarlar.turnSirri.isEmpty())
                continue;  // no secret, no usable credentials: leave the relay out
            const QString kullanici = turnKullanicisi(son, cihazNo);
            e["username"] = kullanici.toStdString();
            e["credential"] = turnParolasi(_ayarlar.turnSirri, kullanici).toStdString();
        } else {
            // Static credentials are copied as configured; empty ones are left out rather than
            // sent as empty strings.
            if (!s.username.isEmpty())
                e["username"] = s.username.toStdString();
            if (!s.credential.isEmpty())
                e["credential"] = s.credential.toStdString();
        }
        dizi.push_back(std::move(e));
    }
    return dizi;
}
