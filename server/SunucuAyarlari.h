#pragma once
// Numbers of the server. Defaults are what a deployment runs with; tests
// shorten them. README.md lists them.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct IceSunucusuAyari
{
    QStringList urls;
    QString username;     // empty: none
    QString credential;   // empty: none
    bool turnRest = false; // credentials minted from the shared secret
};

struct SunucuAyarlari
{
    // HTTP
    qint64 azamiGovde = 64 * 1024;            // request body bytes
    qint64 httpBostaMs = 30'000;              // idle keep-alive connection

    // hub transport
    qint64 azamiMesaj = 1024 * 1024;          // one WebSocket message / one hub record
    qint64 pingAraligiMs = 15'000;
    qint64 istemciZamanAsimiMs = 30'000;      // silence after which a connection is closed
    qint64 elSikismaSuresiMs = 15'000;
    qint64 muzakereOmruMs = 60'000;           // negotiated connection token, unused
    qint64 azamiBaglanti = 20'000;            // hub connections (and waiting tokens) at once

    // identity
    qint64 soruOmruMs = 60'000;

    // sessions
    qint64 istekZamanAsimiMs = 90'000;        // request not accepted by then: ZamanAsimi
    qint64 donusSuresiMs = 60'000;            // grace period after a lost connection
    int azamiMetin = 64 * 1024;               // "Sinyal" payload and similar texts

    // password-proof failures
    int kimlikEsigi = 5;                      // per requesting identity
    int adresEsigi = 5;                       // per requesting address
    int hedefEsigi = 10;                      // per target device
    qint64 kilitTabanMs = 60'000;             // first lockout, doubled per further failure
    qint64 kilitTavanMs = 3'600'000;
    qint64 hataUnutmaMs = 3'600'000;          // a quiet hour forgets the failures

    // reports per connection and minute
    int raporSiniriDakika = 30;
    // new devices per address and hour; session requests per identity and minute
    int yeniCihazSiniriSaat = 20;
    int istekSiniriDakika = 30;

    // ICE
    std::vector<IceSunucusuAyari> iceSunuculari;
    QByteArray turnSirri;                     // shared secret of the TURN relays
    qint64 turnOmruSn = 24 * 3600;
};
