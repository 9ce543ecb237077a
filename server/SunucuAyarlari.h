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
    qint64 ilkIstekSuresiMs = 5'000;          // a connection without one whole request by then is closed
    // TCP connections at once, HTTP and hub together; 0: azamiBaglanti + 1024.
    // The program lowers it (and azamiBaglanti) to what the open-file limit allows.
    qint64 azamiTcpBaglanti = 0;
    qint64 azamiAdresBaglantisi = 1'000;      // TCP connections per client address (IPv6: per /64); trusted proxies exempt
    // Reverse proxies (addresses or CIDRs) whose X-Forwarded-For names the client; empty: none.
    QStringList guvenilirVekiller;

    // hub transport
    qint64 azamiMesaj = 1024 * 1024;          // one WebSocket message / one hub record
    qint64 pingAraligiMs = 15'000;
    qint64 istemciZamanAsimiMs = 30'000;      // silence after which a connection is closed
    qint64 elSikismaSuresiMs = 15'000;
    qint64 muzakereOmruMs = 60'000;           // negotiated connection token, unused
    qint64 azamiBaglanti = 20'000;            // hub connections (and waiting tokens) at once
    qint64 azamiGidenTampon = 1024 * 1024;    // unsent bytes of one hub connection before it is dropped
    qint64 azamiToplamGidenTampon = 64LL * 1024 * 1024;  // unsent bytes of all hub connections together

    // identity
    qint64 soruOmruMs = 60'000;

    // sessions
    qint64 istekZamanAsimiMs = 90'000;        // request not accepted by then: ZamanAsimi
    qint64 donusSuresiMs = 60'000;            // grace period after a lost connection
    int azamiMetin = 64 * 1024;               // "Sinyal" payload and similar texts
    bool dosyaIzinli = true;                  // sessions may carry files (false: a plan without them)

    // password-proof failures
    int kimlikEsigi = 5;                      // per requesting identity
    int adresEsigi = 5;                       // per requesting address
    int hedefEsigi = 10;                      // per target device
    qint64 kilitTabanMs = 60'000;             // first lockout, doubled per further failure
    qint64 kilitTavanMs = 3'600'000;
    qint64 hataUnutmaMs = 3'600'000;          // a quiet hour forgets the failures
    int azamiBekleyenIstek = 3;               // requests per target device whose password question is unanswered

    // reports (errors, telemetry, abuse) per identity and minute, and per address and minute
    int raporSiniriDakika = 30;
    int raporAdresSiniriDakika = 60;
    // rows and text bytes kept per report table (error reports, telemetry); the oldest go first
    qint64 azamiRaporSatiri = 100'000;
    qint64 azamiRaporBayti = 64LL * 1024 * 1024;
    // new devices per address and hour; session requests per identity and minute
    int yeniCihazSiniriSaat = 20;
    int istekSiniriDakika = 30;
    int muzakereSiniriDakika = 3000;          // hub negotiations per address (IPv6: per /64) and minute

    // accounts
    QByteArray jwtAnahtari;                   // HS256 key of access tokens; empty: the data folder's own key
    qint64 erisimOmruSn = 15 * 60;            // access token
    qint64 yenilemeOmruSn = 30LL * 24 * 3600; // refresh token (renewed with every rotation); web sign-in in all
    qint64 eslemeKoduOmruMs = 10 * 60'000;    // device pairing code
    qint64 tarayiciKoduOmruMs = 120'000;      // browser sign-in code
    int girisEpostaEsigi = 5;                 // failed sign-ins per e-mail before a lockout
    int girisAdresEsigi = 20;                 // failed sign-ins per address before a lockout
    int kodDenemeSiniriDakika = 10;           // pairing-code checks per device and minute
    int azamiAdresKaydi = 5000;               // address-book entries per account
    // Cost of new password hashes; 0: libsodium's interactive level.
    qint64 parolaIslemSiniri = 0;
    qint64 parolaBellekSiniri = 0;
    // Password checks run on worker threads: this many at once, this many
    // more waiting; per address (IPv6: per /64) at most `parolaAdresSiniri`
    // running or waiting. Past either, the answer is "busy" at once.
    int parolaEsZamanli = 2;
    int parolaKuyrukSiniri = 32;
    int parolaAdresSiniri = 4;

    // Outside OpenID Connect provider for the browser sign-in ("Google");
    // off while `oidcIstemci` is empty.
    QString oidcAd = QStringLiteral("Google");
    QString oidcYetkilendirme;                // authorization endpoint
    QString oidcBelirtec;                     // token endpoint (https; http only on loopback)
    QString oidcIstemci;                      // client id
    QByteArray oidcSir;                       // client secret
    QString oidcDonus;                        // this server's public ".../uygulama-giris/harici-donus"
    QString oidcYayinci;                      // expected "iss"
    qint64 oidcOmruMs = 600'000;              // how long a provider round trip may take
    int oidcAzamiBekleyen = 4096;             // provider round trips waiting at once; the oldest makes room
    int oidcAdresBekleyen = 10;               // of them per address (IPv6: per /64); past it "busy"

    // ICE
    std::vector<IceSunucusuAyari> iceSunuculari;
    QByteArray turnSirri;                     // shared secret of the TURN relays
    qint64 turnOmruSn = 24 * 3600;
};
