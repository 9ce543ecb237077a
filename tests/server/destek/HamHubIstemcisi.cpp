/*
 * A hub client built by hand on a bare socket, so tests can send what a normal client would not.
 * It negotiates a connection token over HTTP, upgrades to a WebSocket, optionally sends a
 * handshake, then exchanges JSON records ended by 0x1e. Incoming bytes go from the socket into
 * _gelen through _oku. _cerceve unframes their text into _metin, and _kayit cuts one record off.
 * tamamlama and olay both read through _kayit and park any records they were not waiting for in
 * _bekleyen, where olay looks first.
 */
#include "destek/HamHubIstemcisi.h"

#include <QElapsedTimer>
#include <QUrl>

namespace {

quint16 portu(const QString& taban) { return static_cast<quint16>(QUrl(taban).port()); }

bool tcpBaglan(QTcpSocket& s, const QString& taban, const QHostAddress& kaynak)
{
    if (kaynak != QHostAddress(QHostAddress::LocalHost) && !s.bind(kaynak, 0))
        return false;
    s.connectToHost(QHostAddress::LocalHost, portu(taban));
    return bekle([&] { return s.state() == QAbstractSocket::ConnectedState; }, 5000);
}

QByteArray baslikSatirlari(const Basliklar& basliklar)
{
    QByteArray b;
    // Headers are written in list order, so repeated names such as two X-Forwarded-For lines reach
    // the server as separate lines in that order.
    for (const auto& [ad, deger] : basliklar)
        b += ad + ": " + deger + "\r\n";
    return b;
}

}  // namespace

HamYanit hamHttp(const QString& taban, const QByteArray& yontem, const QString& yol, const QByteArray& govde,
                 const QHostAddress& kaynak, const Basliklar& basliklar, int ms)
{
    HamYanit y;
    QTcpSocket s;
    if (!tcpBaglan(s, taban, kaynak))
        return y;
    s.write(yontem + ' ' + yol.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Language: tr\r\nConnection: close\r\n"
            + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(govde.size()) + "\r\n"
            + baslikSatirlari(basliklar) + "\r\n" + govde);
    QByteArray gelen;
    // Complete once the head and Content-Length bytes of body are in.
    auto tamam = [&]() {
        gelen += s.readAll();
        const qsizetype son = gelen.indexOf("\r\n\r\n");
        if (son < 0)
            return s.state() != QAbstractSocket::ConnectedState;
        const QByteArray bas = gelen.left(son).toLower();
        const qsizetype i = bas.indexOf("content-length:");
        if (i < 0)
            return s.state() != QAbstractSocket::ConnectedState;
        const qsizetype satirSonu = bas.indexOf('\r', i);
        // 15 is the length of "content-length:"; the value runs to the end of its line, or to the
        // end of the head if no CR follows.
        const qsizetype uzunluk = bas.mid(i + 15, satirSonu < 0 ? -1 : satirSonu - i - 15).trimmed().toLongLong();
        return gelen.size() - son - 4 >= uzunluk;
    };
    // The wait's result is not checked; whatever arrived by the time-out is parsed below.
    bekle(tamam, ms);
    const qsizetype son = gelen.indexOf("\r\n\r\n");
    if (son < 0)
        return y;
    const QList<QByteArray> ilk = gelen.left(gelen.indexOf("\r\n")).split(' ');
    y.durum = ilk.size() >= 2 ? ilk[1].toInt() : 0;
    y.govde = gelen.mid(son + 4);
    // With exceptions off, a body that is not JSON gives a discarded value instead of throwing.
    y.zarf = json::parse(y.govde.constBegin(), y.govde.constEnd(), nullptr, false);
    return y;
}

// The connection is started but not awaited and nothing is sent, which leaves an idle socket for
// connection-count tests.
std::unique_ptr<QTcpSocket> bostaBaglanti(const QString& taban, const QHostAddress& kaynak)
{
    auto s = std::make_unique<QTcpSocket>();
    if (kaynak != QHostAddress(QHostAddress::LocalHost))
        s->bind(kaynak, 0);
    s->connectToHost(QHostAddress::LocalHost, portu(taban));
    return s;
}

bool HamHubIstemcisi::baglan(const QByteArray& elSikisma)
{
    // Negotiation goes out from the same source with the same headers as the upgrade, so both are
    // counted for one address.
    const HamYanit m = hamHttp(_taban, "POST", "/hubs/sinyal/negotiate?negotiateVersion=1", {}, _kaynak, _basliklar);
    if (m.durum != 200 || !m.zarf.is_object() || !m.zarf.contains("connectionToken"))
        return false;
    if (!tcpBaglan(_s, _taban, _kaynak))
        return false;
    _s.write("GET /hubs/sinyal?dil=tr&id=" + QByteArray::fromStdString(m.zarf["connectionToken"].get<std::string>())
             + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
             + baslikSatirlari(_basliklar) + "\r\n");
    // Waits for the end of the upgrade reply's head or for the socket to close.
    if (!bekle([&] { _oku(); return _gelen.contains("\r\n\r\n") || !acik(); }))
        return false;
    if (!_gelen.startsWith("HTTP/1.1 101"))
        return false;
    // Bytes after the head are already frames, so they stay in _gelen.
    _gelen.remove(0, _gelen.indexOf("\r\n\r\n") + 4);
    if (elSikisma.isEmpty())
        return true;
    gonder(elSikisma + '\x1e');
    const auto y = _kayit(5000);
    if (!y)
        return false;
    _elSikismaYaniti = *y;
    // The reply is kept for elSikismaYaniti; only an empty object counts as success, so an object
    // carrying an error gives false.
    return *y == json::object();
}

void HamHubIstemcisi::gonder(const QByteArray& veri)
{
    QByteArray c;
    c.reserve(veri.size() + 14);
    c.append(char(0x81));
    if (veri.size() < 126) {
        // 0x80 sets the mask bit, so a 100-byte payload gives 0xE4.
        c.append(char(0x80 | veri.size()));
    } else if (veri.size() <= 0xffff) {
        // 126 announces a 16-bit big-endian length, so 300 bytes become 0x01 0x2C.
        c.append(char(0x80 | 126));
        c.append(char((veri.size() >> 8) & 0xff));
        c.append(char(veri.size() & 0xff));
    } else {
        // 127 announces a 64-bit big-endian length, used by payloads over 65 535 bytes such as a
        // 900 000-byte handshake.
        c.append(char(0x80 | 127));
        for (int i = 7; i >= 0; --i)
            c.append(char((quint64(veri.size()) >> (8 * i)) & 0xff));
    }
    const char maske[4] = {0x11, 0x22, 0x33, 0x44};
    c.append(maske, 4);
    const qsizetype bas = c.size();
    c.append(veri);
    char* p = c.data() + bas;
    for (qsizetype i = 0; i < veri.size(); ++i)
        p[i] = char(p[i] ^ maske[i % 4]);
    _s.write(c);
}

std::optional<json> HamHubIstemcisi::tamamlama(const std::string& yontem, const json& arg, int ms)
{
    // Invocation ids count up per client, so a late completion of an earlier call cannot match
    // this one.
    const std::string kimlik = std::to_string(++_no);
    json c = {{"type", 1}, {"invocationId", kimlik}, {"target", yontem}, {"arguments", arg}};
    gonder(QByteArray::fromStdString(c.dump()) + '\x1e');
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const auto k = _kayit(static_cast<int>(ms - t.elapsed()));
        if (!k)
            return std::nullopt;
        // Only a completion (type 3) with this id ends the wait; any other record is queued for
        // olay.
        if (k->is_object() && k->value("type", 0) == 3 && k->value("invocationId", "") == kimlik)
            return k;
        _bekleyen.push_back(*k);
    }
    return std::nullopt;
}

json HamHubIstemcisi::cagir(const std::string& yontem, const json& arg)
{
    const auto t = tamamlama(yontem, arg);
    // No reply and a completion with an error both give null.
    if (!t || t->contains("error"))
        return nullptr;
    return t->value("result", json());
}

void HamHubIstemcisi::bildir(const std::string& yontem, const json& arg)
{
    json c = {{"type", 1}, {"target", yontem}, {"arguments", arg}};
    gonder(QByteArray::fromStdString(c.dump()) + '\x1e');
}

json HamHubIstemcisi::kimlikKanitla(const TestCihazi& c, bool cihaz)
{
    // The hub's challenge for the device number is signed and sent back, with cihaz choosing the
    // device or the client method.
    const json soru = cagir(Yontem::KimlikSorusuAl, json::array({c.no.toStdString()}));
    if (!soru.is_string())
        return nullptr;
    return cagir(cihaz ? Yontem::CihazKimlikDogrula : Yontem::IstemciKimlikDogrula,
                 json::array({c.imzala(QString::fromStdString(soru.get<std::string>())).toStdString()}));
}

std::optional<json> HamHubIstemcisi::olay(const std::string& hedef, int ms)
{
    auto uygun = [&](const json& k) {
        return k.is_object() && k.value("type", 0) == 1 && k.value("target", "") == hedef;
    };
    // Queued records are searched first; the earliest match is removed and only its arguments are
    // returned.
    for (auto it = _bekleyen.begin(); it != _bekleyen.end(); ++it) {
        if (uygun(*it)) {
            json a = (*it)["arguments"];
            _bekleyen.erase(it);
            return a;
        }
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const auto k = _kayit(static_cast<int>(ms - t.elapsed()));
        if (!k)
            return std::nullopt;
        if (uygun(*k))
            return (*k)["arguments"];
        _bekleyen.push_back(*k);
    }
    return std::nullopt;
}

void HamHubIstemcisi::okumayiBirak()
{
    _okuma = false;
    // Once _okuma is false, _oku leaves incoming bytes on the socket; the one-byte read buffer and
    // 4096-byte receive buffer keep little of what the server sends off the wire.
    _s.setReadBufferSize(1);
    _s.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
}

bool HamHubIstemcisi::kapandiMi(int ms)
{
    bekle([&] { return _s.state() == QAbstractSocket::UnconnectedState; }, ms);
    // The state is read again after the wait, so a close right at the time-out still counts.
    return _s.state() == QAbstractSocket::UnconnectedState;
}

void HamHubIstemcisi::_oku()
{
    if (_okuma)
        _gelen += _s.readAll();
}

std::optional<json> HamHubIstemcisi::_kayit(int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        while (_cerceve()) {
        }
        const qsizetype son = _metin.indexOf('\x1e');
        if (son >= 0) {
            const QByteArray k = _metin.left(son);
            _metin.remove(0, son + 1);
            return json::parse(k.constBegin(), k.constEnd(), nullptr, false);
        }
        // Gives up at the time-out, or once the socket has closed with nothing left to read.
        if (t.elapsed() >= ms || (!acik() && _s.bytesAvailable() == 0))
            return std::nullopt;
        // The wait is at least 1 ms, so a nearly spent budget still runs the event loop once.
        bekle([&] { return _s.bytesAvailable() > 0 || !acik(); }, std::max<int>(1, static_cast<int>(ms - t.elapsed())));
        _oku();
    }
}

// One unmasked frame of the server into `_metin`; close frames end the text.
bool HamHubIstemcisi::_cerceve()
{
    if (_gelen.size() < 2)
        return false;
    const int isKodu = static_cast<unsigned char>(_gelen[0]) & 0x0f;
    // Server frames are unmasked, so only the low seven bits of the length byte matter.
    qint64 uzunluk = static_cast<unsigned char>(_gelen[1]) & 0x7f;
    qsizetype bas = 2;
    if (uzunluk == 126) {
        if (_gelen.size() < 4)
            return false;
        uzunluk = (static_cast<unsigned char>(_gelen[2]) << 8) | static_cast<unsigned char>(_gelen[3]);
        bas = 4;
    } else if (uzunluk == 127) {
        if (_gelen.size() < 10)
            return false;
        uzunluk = 0;
        for (int i = 0; i < 8; ++i)
            uzunluk = (uzunluk << 8) | static_cast<unsigned char>(_gelen[2 + i]);
        bas = 10;
    }
    if (_gelen.size() < bas + uzunluk)
        return false;
    // Text and continuation payloads go to _metin; any other frame, such as ping or binary, is
    // dropped whole.
    if (isKodu == 0x1 || isKodu == 0x0)
        _metin += _gelen.mid(bas, uzunluk);
    _gelen.remove(0, bas + uzunluk);
    return true;
}
