#pragma once
// Test support for accounts: HTTP with headers and without following
// redirects, a server with a known signing key and cheap password hashes,
// and accounts made straight in its storage.

#include "destek/SunucuTestOrtami.h"

#include <QList>
#include <QPair>

struct HttpYaniti
{
    int durum = 0;
    QByteArray govde;
    json zarf;
    QList<QPair<QByteArray, QByteArray>> basliklar;
    QByteArray baslik(const QByteArray& ad) const;
};

HttpYaniti httpGonder(const QByteArray& yontem, const QString& url, const QByteArray& govde = {},
                      const QList<QPair<QByteArray, QByteArray>>& basliklar = {});

// The key the test servers sign with (so tests can check and forge signatures).
QByteArray testAnahtari();
// Settings of an account test server: known key, minimal password-hash cost.
void hesapAyarlari(SunucuAyarlari& a);

struct TestHesabi
{
    qint64 id = 0;
    QString eposta;
    QByteArray parola;
};
TestHesabi hesapOlustur(SqliteDepo& depo, const QString& eposta, const QByteArray& parola,
                        const QString& ad = QStringLiteral("Test Kişi"), const QString& plan = QStringLiteral("ucretsiz"));

// POST giris; the envelope's "data" (the session object) or null.
json girisYap(const QString& taban, const QString& eposta, const QByteArray& parola, bool uygulama = true);
QList<QPair<QByteArray, QByteArray>> yetki(const std::string& belirtec);
std::string base64Url(const QByteArray& b);
// JWT with the given header and claims signed by `anahtar`.
std::string jwtImzala(const json& baslik, const json& iddialar, const QByteArray& anahtar);
json jwtIddialari(const std::string& belirtec);
