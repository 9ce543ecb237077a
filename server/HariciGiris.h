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
    // The app's request is checked already: off to the provider (303).
    HttpYanit baslat(const QString& durum, const QString& meydan, const QString& donus, Dil dil);
    // The provider's return: answered on the socket once the code is exchanged.
    void donus(const QUrlQuery& sorgu, Dil dil, QTcpSocket* soket);

    // An answer written straight to a socket (for replies that come later).
    static void yaz(QTcpSocket* soket, const HttpYanit& yanit);

private:
    struct Bekleyen
    {
        QString durum;
        QString meydan;
        QString donus;
        QString nonce;
        QString dogrulayici;
        qint64 son = 0;
    };
    HttpYanit _sonuc(const Bekleyen& b, const QByteArray& yanit, Dil dil);

    HesapHizmeti& _hesaplar;
    Depo& _depo;
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    QNetworkAccessManager _ag;
    QHash<QString, Bekleyen> _bekleyenler;
};
