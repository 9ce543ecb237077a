#pragma once
// Browser sign-in through an outside OpenID Connect provider: this server is
// the provider's client (authorization code with PKCE). The provider's answer
// names an e-mail address; the account with that address is signed in and the
// browser goes back to the app as with the server's own form.

#include "HttpYonlendirici.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <map>

class Depo;
class HesapHizmeti;
class QTcpSocket;
class Saat;
struct SunucuAyarlari;

class HariciGiris final : public QObject
{
    Q_OBJECT
public:
    HariciGiris(HesapHizmeti& hesaplar, Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, QObject* ust = nullptr);

    bool etkin() const;
    const QString& ad() const;
    // The app's request is checked already: off to the provider (303). An
    // address (IPv6: its /64) holding `oidcAdresBekleyen` round trips gets a
    // "busy" page (429); when `oidcAzamiBekleyen` wait in all, the oldest
    // makes room, so a flood from many addresses cannot lock everyone out.
    HttpYanit baslat(const QString& durum, const QString& meydan, const QString& donus, const QHostAddress& adres,
                     Dil dil);
    // The provider's return: answered on the socket once the code is exchanged.
    void donus(const QUrlQuery& sorgu, Dil dil, QTcpSocket* soket);

    // Round trips waiting for the provider's return.
    qsizetype bekleyenSayisi() const { return _bekleyenler.size(); }

private:
    using Sira = std::multimap<qint64, QString>;  // expiry → state, oldest first
    struct Bekleyen
    {
        QString durum;
        QString meydan;
        QString donus;
        QString nonce;
        QString dogrulayici;
        QString adres;  // per-address key
        Sira::iterator sira;
    };
    HttpYanit _sonuc(const Bekleyen& b, const QByteArray& yanit, Dil dil);
    void _budaSuresiDolan();
    void _sil(QHash<QString, Bekleyen>::iterator it);

    HesapHizmeti& _hesaplar;
    Depo& _depo;
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    QNetworkAccessManager _ag;
    QHash<QString, Bekleyen> _bekleyenler;
    Sira _sira;
    QHash<QString, int> _adresSayilari;
};
