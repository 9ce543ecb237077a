#pragma once
// Test support: an in-process server on a loopback port with a hand-moved
// clock, a WebSocket hub client speaking the JSON hub protocol, and
// registered test devices with libsodium keys.

#include "Saat.h"
#include "protokol/HubSozlesmesi.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SqliteDepo;
class ZelvanoSunucusu;
class SinyalHub;
struct SunucuAyarlari;

using json = nlohmann::ordered_json;

// The hub's method, event and code names, from the contract the app uses.
namespace Yontem = HubSozlesmesi::Yontem;
namespace Olay = HubSozlesmesi::Olay;
namespace Kod = HubSozlesmesi::Kod;

// Runs the event loop until the condition holds or the time is up.
bool bekle(const std::function<bool()>& kosul, int ms = 5000);

struct HttpSonucu
{
    int durum = 0;
    QByteArray govde;
    json zarf;  // parsed body (discarded when not JSON)
};

HttpSonucu httpIstek(const QByteArray& yontem, const QString& url, const QByteArray& govde = {},
                     const QByteArray& dil = {});

class TestSunucusu
{
public:
    // `ayarla` may change the settings before the server starts.
    explicit TestSunucusu(const std::function<void(SunucuAyarlari&)>& ayarla = {});
    ~TestSunucusu();

    QString taban() const { return _taban; }
    ElleSaat& saat() { return _saat; }
    SqliteDepo& depo() { return *_depo; }
    SinyalHub& hub();
    SunucuAyarlari& ayarlar() { return *_ayarlar; }
    QString veriKlasoru() const { return _dizin.path(); }

private:
    QTemporaryDir _dizin;
    ElleSaat _saat;
    std::unique_ptr<SunucuAyarlari> _ayarlar;
    std::unique_ptr<SqliteDepo> _depo;
    std::unique_ptr<ZelvanoSunucusu> _sunucu;
    QString _taban;
};

struct TestCihazi
{
    QByteArray acikAnahtar;  // 32 bytes
    QByteArray gizliAnahtar; // 64 bytes
    QString no;

    static TestCihazi yeni();
    // Registers through the HTTP API and fills `no`.
    static TestCihazi kayitli(const QString& taban, const QString& ad = QStringLiteral("test-pc"));
    QString imzala(const QString& soru) const;
    QString imzala(const QString& no, const QString& soru) const;
};

class HubIstemcisi
{
public:
    explicit HubIstemcisi(QString taban) : _taban(std::move(taban)) {}
    ~HubIstemcisi();

    // Negotiates, opens the WebSocket and (unless told not to) does the handshake.
    // `yetki`, when given, is the "Authorization" header of the WebSocket request.
    bool baglan(const QString& sorgu = QStringLiteral("dil=tr"), bool elSikis = true, const QByteArray& yetki = {});
    bool acikMi() const { return _ws && _ws->state() == QAbstractSocket::ConnectedState; }
    void hamGonder(const QByteArray& metin);
    // Sends an invocation and waits for its completion message.
    std::optional<json> tamamlama(const std::string& yontem, const json& arg, int ms = 5000);
    // The completion's result (null when it has none); throws on an error completion.
    json cagir(const std::string& yontem, const json& arg = json::array());
    // The error text of an error completion; empty when it succeeded.
    std::string hataAl(const std::string& yontem, const json& arg = json::array());
    // Waits for a server-to-client invocation; returns its arguments and removes it.
    std::optional<json> olay(const std::string& hedef, int ms = 5000);
    // Whether such an event arrived (waits briefly for in-flight messages).
    bool olayVar(const std::string& hedef, int ms = 200);
    bool kapanmaBekle(int ms = 5000);
    // Proves the device's identity; returns the reply map.
    json kimlikKanitla(const TestCihazi& c, bool cihaz = true);
    // Ends the TCP connection without a close frame.
    void kopar();

    std::vector<json> gelenler;      // every record received, in order
    std::optional<json> kapanisMesaji;
    QWebSocket* soket() { return _ws.get(); }

private:
    void _metin(const QString& m);
    QString _taban;
    std::unique_ptr<QWebSocket> _ws;
    QByteArray _tampon;
    int _sonrakiKimlik = 1;
};
