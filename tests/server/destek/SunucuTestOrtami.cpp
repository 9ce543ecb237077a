/*
 * Runs the server in-process on a loopback port, with storage in a temporary folder and a
 * hand-moved clock. Tests drive it over HTTP and a WebSocket hub connection, and can create
 * Ed25519 test devices. All waiting goes through bekle, which spins the Qt event loop, so replies
 * and incoming frames are handled only while a test is inside bekle. HubIstemcisi puts each
 * received record into gelenler through _metin. tamamlama, olay and olayVar search that list, and
 * the first two remove what they return.
 */
#include "SunucuTestOrtami.h"

#include "SinyalHub.h"
#include "SqliteDepo.h"
#include "SunucuAyarlari.h"
#include "ZelvanoSunucusu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <sodium.h>

#include <stdexcept>

bool bekle(const std::function<bool()>& kosul, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is checked before the deadline, so one that already holds returns true even
    // with ms 0.
    while (!kosul()) {
        if (t.elapsed() > ms)
            return false;
        // Sleeps until something happens; the timer bounds the sleep.
        QTimer uyandir;
        // The 5 ms timer makes processEvents return even when nothing else happens, so the
        // deadline is checked at least that often.
        uyandir.start(5);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

HttpSonucu httpIstek(const QByteArray& yontem, const QString& url, const QByteArray& govde, const QByteArray& dil)
{
    QNetworkAccessManager nam;
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // QNetworkAccessManager would send its own locale otherwise.
    r.setRawHeader("Accept-Language", dil.isEmpty() ? QByteArray("tr") : dil);
    r.setTransferTimeout(10000);
    QNetworkReply* y = nam.sendCustomRequest(r, yontem, govde);
    // As in the other HTTP helper, a timeout is not reported. The status then stays 0.
    bekle([y]() { return y->isFinished(); }, 10000);
    HttpSonucu s;
    s.durum = y->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    s.govde = y->readAll();
    s.zarf = json::parse(s.govde.constBegin(), s.govde.constEnd(), nullptr, false);
    delete y;
    return s;
}

TestSunucusu::TestSunucusu(const std::function<void(SunucuAyarlari&)>& ayarla)
    : _ayarlar(std::make_unique<SunucuAyarlari>())
{
    if (!_dizin.isValid())
        throw std::runtime_error("geçici klasör yok");
    // Time moves by hand here; a test that wants the silence time-out sets it back.
    _ayarlar->istemciZamanAsimiMs = 24LL * 3600 * 1000;
    // The long default time-out is set first, so `ayarla` can still override it.
    if (ayarla)
        ayarla(*_ayarlar);
    _depo = std::make_unique<SqliteDepo>(_dizin.path());
    _sunucu = std::make_unique<ZelvanoSunucusu>(*_depo, _saat, *_ayarlar);
    // Port 0 lets the OS choose a free port. A returned 0 means listening failed.
    const quint16 port = _sunucu->dinle(QHostAddress::LocalHost, 0);
    if (!port)
        throw std::runtime_error("dinlenemedi");
    _taban = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

TestSunucusu::~TestSunucusu()
{
    // The server goes first and pending events are handled before the storage it uses is
    // destroyed.
    _sunucu.reset();
    QCoreApplication::processEvents();
    _depo.reset();
}

SinyalHub& TestSunucusu::hub() { return _sunucu->hub(); }

TestCihazi TestCihazi::yeni()
{
    TestCihazi c;
    // Both buffers are sized to libsodium's key lengths before crypto_sign_keypair writes into
    // them.
    c.acikAnahtar.resize(crypto_sign_PUBLICKEYBYTES);
    c.gizliAnahtar.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(c.acikAnahtar.data()),
                        reinterpret_cast<unsigned char*>(c.gizliAnahtar.data()));
    return c;
}

TestCihazi TestCihazi::kayitli(const QString& taban, const QString& ad)
{
    TestCihazi c = yeni();
    json g;
    g["acikAnahtar"] = c.acikAnahtar.toBase64().toStdString();
    g["ad"] = ad.toStdString();
    // Platform, OS and version are fixed values. Only the key and the name vary per device.
    g["platform"] = 5;
    g["isletimSistemi"] = "Linux";
    g["istemciSurumu"] = "0.1.0";
    const HttpSonucu s = httpIstek("POST", taban + "/api/cihaz/kayit", QByteArray::fromStdString(g.dump()));
    if (s.durum != 200 || s.zarf.is_discarded() || !s.zarf.value("success", false))
        throw std::runtime_error("kayıt başarısız: " + s.govde.toStdString());
    // A missing or non-string cihazNo makes get throw a json type error.
    c.no = QString::fromStdString(s.zarf["data"]["cihazNo"].get<std::string>());
    return c;
}

QString TestCihazi::imzala(const QString& soru) const { return imzala(no, soru); }

QString TestCihazi::imzala(const QString& numara, const QString& soru) const
{
    // Written out here rather than taken from the shared header, so that a
    // change of the label on one side shows up as a failing test.
    const QByteArray m = QByteArrayLiteral("zelvano-kimlik|") + numara.toUtf8() + '|' + soru.toUtf8();
    unsigned char imza[crypto_sign_BYTES];
    crypto_sign_detached(imza, nullptr, reinterpret_cast<const unsigned char*>(m.constData()),
                         static_cast<unsigned long long>(m.size()),
                         reinterpret_cast<const unsigned char*>(gizliAnahtar.constData()));
    // The 64-byte detached signature is sent as standard base64, not URL-safe base64.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(imza), sizeof imza).toBase64());
}

HubIstemcisi::~HubIstemcisi()
{
    if (_ws) {
        // Signals are cut first so nothing from the socket reaches this half-destroyed object
        // during abort.
        _ws->disconnect();
        _ws->abort();
    }
}

bool HubIstemcisi::baglan(const QString& sorgu, bool elSikis, const QByteArray& yetki)
{
    // Negotiation uses the same query. The returned connectionToken becomes the WebSocket's id
    // parameter, or an empty id if it is missing.
    const HttpSonucu m = httpIstek("POST", _taban + "/hubs/sinyal/negotiate?" + sorgu + "&negotiateVersion=1");
    if (m.durum != 200 || m.zarf.is_discarded())
        return false;
    const QString belirtec = QString::fromStdString(m.zarf.value("connectionToken", ""));
    QString wsUrl = _taban;
    wsUrl.replace(QLatin1String("http://"), QLatin1String("ws://"));
    _ws = std::make_unique<QWebSocket>();
    // The socket is the connection's context, so the handler is removed along with the socket.
    QObject::connect(_ws.get(), &QWebSocket::textMessageReceived, _ws.get(), [this](const QString& s) { _metin(s); });
    QNetworkRequest istek(QUrl(wsUrl + "/hubs/sinyal?" + sorgu + "&id=" + belirtec));
    if (!yetki.isEmpty())
        istek.setRawHeader("Authorization", yetki);
    _ws->open(istek);
    if (!bekle([this]() { return _ws->state() == QAbstractSocket::ConnectedState; }))
        return false;
    if (!elSikis)
        return true;
    hamGonder("{\"protocol\":\"json\",\"version\":1}\x1e");
    // The handshake counts only if the first record is the empty object. An answer carrying
    // "error" fails. The handshake reply stays in gelenler as its first entry.
    return bekle([this]() { return !gelenler.empty(); }) && gelenler.front() == json::object();
}

void HubIstemcisi::hamGonder(const QByteArray& metin) { _ws->sendTextMessage(QString::fromUtf8(metin)); }

void HubIstemcisi::_metin(const QString& m)
{
    // One frame may hold part of a record or several records. Bytes are kept until a 0x1E
    // separator. For example, "{\"type\":6}\x1e{\"ty" yields one record and keeps "{\"ty".
    _tampon += m.toUtf8();
    qsizetype i;
    while ((i = _tampon.indexOf('\x1e')) >= 0) {
        const QByteArray k = _tampon.left(i);
        _tampon.remove(0, i + 1);
        json j = json::parse(k.constBegin(), k.constEnd(), nullptr, false);
        // In the JSON hub protocol, type 7 is Close. Records that are not JSON are still stored,
        // as discarded values.
        if (j.is_object() && j.value("type", 0) == 7)
            kapanisMesaji = j;
        gelenler.push_back(std::move(j));
    }
}

std::optional<json> HubIstemcisi::tamamlama(const std::string& yontem, const json& arg, int ms)
{
    // Ids are decimal strings that count up from 1 for each client.
    const std::string kimlik = std::to_string(_sonrakiKimlik++);
    json c;
    c["type"] = 1;
    c["invocationId"] = kimlik;
    c["target"] = yontem;
    c["arguments"] = arg;
    hamGonder(QByteArray::fromStdString(c.dump()) + '\x1e');
    std::optional<json> sonuc;
    bekle(
        [&]() {
            for (auto it = gelenler.begin(); it != gelenler.end(); ++it) {
                // A Completion (type 3) with this id is taken out, so later searches do not find
                // it again. All other records stay.
                if (it->is_object() && it->value("type", 0) == 3 && it->value("invocationId", "") == kimlik) {
                    sonuc = *it;
                    gelenler.erase(it);
                    return true;
                }
            }
            // A closed connection ends the wait early. Both that and a timeout return nullopt.
            return !acikMi();
        },
        ms);
    return sonuc;
}

json HubIstemcisi::cagir(const std::string& yontem, const json& arg)
{
    const auto t = tamamlama(yontem, arg);
    if (!t)
        throw std::runtime_error(yontem + ": tamamlama gelmedi");
    if (t->contains("error"))
        throw std::runtime_error(yontem + ": " + (*t)["error"].get<std::string>());
    return t->value("result", json());
}

std::string HubIstemcisi::hataAl(const std::string& yontem, const json& arg)
{
    const auto t = tamamlama(yontem, arg);
    if (!t)
        return "(tamamlama yok)";
    // An empty result means success. "(tamamlama yok)" marks that no completion arrived.
    return t->contains("error") ? (*t)["error"].get<std::string>() : std::string();
}

std::optional<json> HubIstemcisi::olay(const std::string& hedef, int ms)
{
    std::optional<json> sonuc;
    bekle(
        [&]() {
            for (auto it = gelenler.begin(); it != gelenler.end(); ++it) {
                // The first Invocation (type 1) for this target is removed, and only its arguments
                // are returned.
                if (it->is_object() && it->value("type", 0) == 1 && it->value("target", "") == hedef) {
                    sonuc = (*it)["arguments"];
                    gelenler.erase(it);
                    return true;
                }
            }
            // Unlike tamamlama, a closed connection does not end the wait early.
            return false;
        },
        ms);
    return sonuc;
}

bool HubIstemcisi::olayVar(const std::string& hedef, int ms)
{
    // This always waits the full `ms`, then scans without removing anything.
    bekle([]() { return false; }, ms);
    for (const json& j : gelenler) {
        if (j.is_object() && j.value("type", 0) == 1 && j.value("target", "") == hedef)
            return true;
    }
    return false;
}

bool HubIstemcisi::kapanmaBekle(int ms)
{
    // This also returns true when no socket was ever opened.
    return bekle([this]() { return !_ws || _ws->state() == QAbstractSocket::UnconnectedState; }, ms);
}

json HubIstemcisi::kimlikKanitla(const TestCihazi& c, bool cihaz)
{
    // Challenge-response: the question for the device number is signed and sent back. cagir throws
    // if either step fails.
    const json soru = cagir(Yontem::KimlikSorusuAl, json::array({c.no.toStdString()}));
    const QString imza = c.imzala(QString::fromStdString(soru.get<std::string>()));
    return cagir(cihaz ? Yontem::CihazKimlikDogrula : Yontem::IstemciKimlikDogrula, json::array({imza.toStdString()}));
}

void HubIstemcisi::kopar()
{
    // Does nothing before baglan has made a socket.
    if (_ws)
        _ws->abort();
}
