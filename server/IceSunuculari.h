#pragma once
// The ICE server list handed to both sides on acceptance. TURN entries marked
// for the REST scheme get time-limited credentials minted from the shared
// secret: username "<expiry>:<device number>", credential
// base64(HMAC-SHA1(secret, username)).

#include "Saat.h"
#include "SunucuAyarlari.h"

#include <nlohmann/json.hpp>

class IceSunuculari
{
public:
    IceSunuculari(Saat& saat, const SunucuAyarlari& ayarlar) : _saat(saat), _ayarlar(ayarlar) {}
    // null when nothing is configured.
    nlohmann::ordered_json liste(const QString& cihazNo) const;

    static QString turnKullanicisi(qint64 sonUnix, const QString& kimlik);
    static QString turnParolasi(const QByteArray& sir, const QString& kullanici);

private:
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
};
