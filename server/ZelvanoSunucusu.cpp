/*
 * Runs the server's HTTP and WebSocket front on its own TCP listener, which caps open connections
 * both in total and per client address. SinirliTcpSunucusu accepts sockets from a non-blocking
 * listening descriptor. It pauses its read notifier when the cap or the file limit is reached, and
 * hands each new socket to the HTTP server through the pendingConnectionAvailable signal. A
 * BaglantiGozcusu child on each socket gives the counts back when it disconnects or is destroyed.
 * Each socket also carries properties for bytes received, early rejection and an early language
 * guess, plus idle and first-request timers. ZelvanoSunucusu routes parsed requests, turns
 * hub-path upgrades into hub WebSockets that carry the real client address, and writes answers
 * with no-store caching.
 */
#include "ZelvanoSunucusu.h"

#include "ApiUclari.h"
#include "Depo.h"
#include "GecYanit.h"
#include "Gunluk.h"
#include "PortalUclari.h"
#include "Saat.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaMethod>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Dynamic property names shared by the early read handler, handleRequest and istekTamam; each use
// has to name the same string.
const char* const sayacOzelligi = "zelvanoAlinan";
const char* const reddedildiOzelligi = "zelvanoReddedildi";

const char* const dilOzelligi = "zelvanoDil";

// The idle timer is found by object name instead of being stored, so birak can delete it and
// istekTamam can restart it.
QTimer* bostaZamanlayici(QTcpSocket* s) { return s->findChild<QTimer*>(QStringLiteral("zelvanoBosta")); }

// The Accept-Language of a request whose head is in `veri`, if it is there:
// an answer given before the HTTP server has parsed anything still speaks
// the client's language.
std::optional<Dil> basliktakiDil(const QByteArray& veri)
{
    // Only the head is searched: up to the first blank line, or the whole buffer while the head is
    // still incomplete.
    const int son = veri.indexOf("\r\n\r\n");
    const QByteArray bas = (son < 0 ? veri : veri.left(son)).toLower();
    // Searched in a lowercased copy so any header-name case matches; the leading newline makes
    // sure a whole header name matches.
    const int i = bas.indexOf("\naccept-language:");
    if (i < 0)
        return std::nullopt;
    const int satirSonu = bas.indexOf('\r', i + 1);
    const int basla = i + int(qstrlen("\naccept-language:"));
    // Offsets from the lowercased copy still fit veri because lowercasing keeps the byte length;
    // with no carriage return yet, the value runs to the end of the buffer.
    return Metinler::dilSec(veri.mid(basla, satirSonu < 0 ? -1 : satirSonu - basla).trimmed());
}

Dil erkenDil(QTcpSocket* s)
{
    const QVariant v = s->property(dilOzelligi);
    // English when no language was seen in the head.
    return v.isValid() ? static_cast<Dil>(v.toInt()) : Dil::en;
}

// Rides on each accepted socket: its first-request time and its place in the
// connection counts, given back when the socket closes (its descriptor is
// closed then, even if the object lives on for a while).
class BaglantiGozcusu final : public QObject
{
public:
    // The socket is the parent, so the watcher is destroyed with it.
    BaglantiGozcusu(QTcpSocket* soket, SinirliTcpSunucusu* sunucu, QString adresAnahtari)
        : QObject(soket), _sunucu(sunucu), _adresAnahtari(std::move(adresAnahtari))
    {
        setObjectName(QStringLiteral("zelvanoGozcu"));
        // Counts are released at disconnect, when the descriptor closes; the destructor covers a
        // socket destroyed without that signal.
        connect(soket, &QAbstractSocket::disconnected, this, &BaglantiGozcusu::_birak);
    }
    ~BaglantiGozcusu() override { _birak(); }
    Zamanlayici ilkIstek;

private:
    // Runs at most once in effect: _sunucu is cleared after the first call, so a disconnect
    // followed by destruction decrements only once, and the QPointer skips a server that is
    // already gone.
    void _birak()
    {
        ilkIstek.durdur();
        if (_sunucu)
            _sunucu->baglantiBitti(_adresAnahtari);
        _sunucu = nullptr;
    }

    QPointer<SinirliTcpSunucusu> _sunucu;
    QString _adresAnahtari;
};

BaglantiGozcusu* gozcu(QTcpSocket* s)
{
    // Looks among direct children only, by the watcher's fixed object name.
    return static_cast<BaglantiGozcusu*>(s->findChild<QObject*>(QStringLiteral("zelvanoGozcu"), Qt::FindDirectChildrenOnly));
}

// A little below the open-file limit: the database, its journal, the admin
// socket and its clients and the event loop keep descriptors of their own.
constexpr qint64 dosyaYedegi = 64;
}  // namespace

// With no TCP cap set, the hub cap plus 1024 is used, the same default dosyaSinirinaUyarla fills
// in.
SinirliTcpSunucusu::SinirliTcpSunucusu(Saat& saat, const SunucuAyarlari& ayarlar, const GuvenilirVekiller& vekiller,
                                       QObject* ust)
    : QTcpServer(ust),
      _saat(saat),
      _ayarlar(ayarlar),
      _vekiller(vekiller),
      _sinir(ayarlar.azamiTcpBaglanti > 0 ? ayarlar.azamiTcpBaglanti : ayarlar.azamiBaglanti + 1024),
      _yenidenDene(new QTimer(this))
{
    _yenidenDene->setSingleShot(true);
    _yenidenDene->setInterval(250);
    // Retries after a file-limit pause; if the count is still at the cap, baglantiBitti re-enables
    // the notifier later instead.
    connect(_yenidenDene, &QTimer::timeout, this, [this]() {
        if (_bildirici && _toplam < _sinir)
            _bildirici->setEnabled(true);
    });
}

SinirliTcpSunucusu::~SinirliTcpSunucusu()
{
    // The notifier goes before the descriptor it watches is closed.
    delete _bildirici;
    if (_dinleyen >= 0)
        ::close(_dinleyen);
}

bool SinirliTcpSunucusu::dinle(const QHostAddress& adres, quint16 port)
{
    sockaddr_storage a{};
    socklen_t uzunluk = 0;
    // "Any" is both families on one IPv6 socket, as with QTcpServer.
    const bool ikiAile = adres == QHostAddress(QHostAddress::Any);
    if (adres.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(port);
        a4->sin_addr.s_addr = htonl(adres.toIPv4Address());
        uzunluk = sizeof(sockaddr_in);
    } else if (adres.protocol() == QAbstractSocket::IPv6Protocol || ikiAile) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(port);
        // For Any, the IPv6 wildcard is used, with V6ONLY switched off below.
        const Q_IPV6ADDR b = ikiAile ? QHostAddress(QHostAddress::AnyIPv6).toIPv6Address() : adres.toIPv6Address();
        std::memcpy(&a6->sin6_addr, b.c, sizeof b.c);
        uzunluk = sizeof(sockaddr_in6);
    } else {
        // Addresses of any other protocol, such as a null address, fail.
        return false;
    }
    // Non-blocking, so accept4 in the batch loop returns at once when the queue is empty instead
    // of blocking the event loop.
    const int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int bir = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    if (a.ss_family == AF_INET6) {
        const int yalnizV6 = ikiAile ? 0 : 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yalnizV6, sizeof yalnizV6);
    }
    // Waiting connections queue in the kernel while accepting pauses.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), uzunluk) != 0 || ::listen(fd, 1024) != 0) {
        ::close(fd);
        return false;
    }
    // Reads back the bound port, so asking for port 0 yields the port the kernel chose.
    uzunluk = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &uzunluk);
    _port = ntohs(a.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&a)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    _dinleyen = fd;
    // While this notifier is disabled, waiting connections stay in the kernel backlog of 1024.
    _bildirici = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(_bildirici, &QSocketNotifier::activated, this, &SinirliTcpSunucusu::_kabulEt);
    return true;
}

QTcpSocket* SinirliTcpSunucusu::nextPendingConnection()
{
    // Skips null entries; returns null when the queue is empty.
    while (!_bekleyenler.isEmpty()) {
        if (QTcpSocket* s = _bekleyenler.takeFirst())
            return s;
    }
    return nullptr;
}

void SinirliTcpSunucusu::_kabulEt()
{
    // A bounded batch per turn, so that the connections already open are served too.
    for (int i = 0; i < 64; ++i) {
        // At the cap, accepting pauses; baglantiBitti resumes it when a connection ends.
        if (_toplam >= _sinir) {
            _durdur(QStringLiteral("bağlantı sınırı (%1) dolu, yeni bağlantılar sırada bekliyor").arg(_sinir));
            return;
        }
        sockaddr_storage adres{};
        socklen_t uzunluk = sizeof adres;
        const int fd = ::accept4(_dinleyen, reinterpret_cast<sockaddr*>(&adres), &uzunluk, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Interrupted or already-aborted connections: try the next one.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // An empty queue or any other error just ends the batch; running out of descriptors or
            // memory also pauses the notifier, which would otherwise keep firing while accept
            // keeps failing.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Retried when a connection ends, or shortly in case something else frees one.
                _durdur(QStringLiteral("açık dosya sınırı dolu (%1 bağlantı), yeni bağlantılar sırada bekliyor").arg(_toplam));
                _yenidenDene->start();
            }
            return;
        }
        const QHostAddress es = GuvenilirVekiller::sade(QHostAddress(reinterpret_cast<const sockaddr*>(&adres)));
        // Behind a trusted proxy every client has the proxy's address: only the total applies.
        const QString anahtar = _vekiller.guvenilir(es) ? QString() : adresAnahtari(es);
        // The per-address cap applies only when it is positive and the address has a key; with a
        // cap of 20 and 20 open, a 21st is closed at once and counted for the next warning.
        if (!anahtar.isEmpty() && _ayarlar.azamiAdresBaglantisi > 0
            && _adresler.value(anahtar) >= _ayarlar.azamiAdresBaglantisi) {
            ::close(fd);
            ++_geriCevrilen;
            _uyar(QStringLiteral("adres başına bağlantı sınırı (%1) dolu: %2").arg(_ayarlar.azamiAdresBaglantisi).arg(anahtar));
            continue;
        }
        // Only sockets that _kur could wrap are queued and announced.
        if (QTcpSocket* s = _kur(fd, anahtar)) {
            _bekleyenler.append(s);
            // What QTcpServer tells the HTTP server for each new connection.
            QMetaMethod::fromSignal(&QTcpServer::pendingConnectionAvailable).invoke(this, Qt::DirectConnection);
        }
    }
}

QTcpSocket* SinirliTcpSunucusu::_kur(int fd, const QString& anahtar)
{
    auto* s = new QTcpSocket(this);
    // On failure the descriptor is closed here and no count changes.
    if (!s->setSocketDescriptor(fd)) {
        delete s;
        ::close(fd);
        return nullptr;
    }
    // Counts rise only here and fall only in baglantiBitti, through the watcher.
    ++_toplam;
    if (!anahtar.isEmpty())
        ++_adresler[anahtar];
    auto* g = new BaglantiGozcusu(s, this, anahtar);
    // Nothing whole within the first-request time: a connection held open for nothing.
    g->ilkIstek.kur(_saat, _ayarlar.ilkIstekSuresiMs, [s]() { s->abort(); });

    s->setProperty(sayacOzelligi, qint64(0));
    // Small request/answer messages: no Nagle delay.
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // E.g. azamiGovde of 1,048,576 gives a cap of 1,064,960 bytes per request.
    const qint64 sinir = _ayarlar.azamiGovde + 16 * 1024;  // room for the request line and headers
    // Connected before the HTTP server's own handler, so it runs first.
    connect(s, &QTcpSocket::readyRead, s, [s, sinir]() {
        if (s->property(reddedildiOzelligi).toBool())
            return;
        // The language is guessed once per request from up to 8 KiB peeked without consuming;
        // istekTamam clears it for the next request.
        if (!s->property(dilOzelligi).isValid())
            if (const auto dil = basliktakiDil(s->peek(8192)))
                s->setProperty(dilOzelligi, int(*dil));
        // Adds the buffered byte count to the running total; istekTamam resets it to zero after
        // each finished request.
        const qint64 alinan = s->property(sayacOzelligi).toLongLong() + s->bytesAvailable();
        s->setProperty(sayacOzelligi, alinan);
        if (alinan <= sinir)
            return;
        // From now on this handler and handleRequest ignore the socket.
        s->setProperty(reddedildiOzelligi, true);
        gunluk(QStringLiteral("http: çok büyük istek, %1").arg(s->peerAddress().toString()));
        // The HTTP server stops parsing this socket; what still comes is read and
        // thrown away for a moment so that the client gets to read the answer.
        QObject::disconnect(s, &QTcpSocket::readyRead, nullptr, nullptr);
        s->readAll();
        connect(s, &QTcpSocket::readyRead, s, [s]() { s->readAll(); });
        const QByteArray govde =
            HttpYanit::hata(413, Metinler::metin(Metin::GovdeCokBuyuk, erkenDil(s))).govde;
        s->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json; charset=utf-8\r\n"
                 "Connection: close\r\nContent-Length: " + QByteArray::number(govde.size()) + "\r\n\r\n" + govde);
        // Aborted two seconds later whether or not the client has read the answer.
        QTimer::singleShot(2000, s, [s]() { s->abort(); });
    });
    // Aborts the connection after httpBostaMs unless restarted; istekTamam restarts it per
    // request, and birak deletes it on upgrade.
    auto* bosta = new QTimer(s);
    bosta->setObjectName(QStringLiteral("zelvanoBosta"));
    bosta->setSingleShot(true);
    connect(bosta, &QTimer::timeout, s, [s]() { s->abort(); });
    bosta->start(static_cast<int>(_ayarlar.httpBostaMs));
    return s;
}

void SinirliTcpSunucusu::baglantiBitti(const QString& anahtar)
{
    // Called once per counted socket, by its watcher.
    --_toplam;
    if (!anahtar.isEmpty()) {
        const auto it = _adresler.find(anahtar);
        // An entry is erased at zero, so the map holds only addresses with open connections.
        if (it != _adresler.end() && --it.value() <= 0)
            _adresler.erase(it);
    }
    // Resumes accepting under the cap, whichever pause stopped it.
    if (_bildirici && !_bildirici->isEnabled() && _toplam < _sinir)
        _bildirici->setEnabled(true);
}

void SinirliTcpSunucusu::_durdur(const QString& neden)
{
    // Only the first pause is logged; attempts while paused stay silent.
    if (!_bildirici->isEnabled())
        return;
    _bildirici->setEnabled(false);
    _uyar(neden);
}

// At most one line per ten seconds for what an attacker can repeat at will.
void SinirliTcpSunucusu::_uyar(const QString& metin)
{
    const qint64 simdi = _saat.simdiMs();
    // E.g. last warning at 5,000 ms: one at 12,000 ms is dropped, one at 15,000 ms is logged,
    // together with the refusals counted in between.
    if (_sonUyari >= 0 && simdi - _sonUyari < 10'000)
        return;
    _sonUyari = simdi;
    gunluk(_geriCevrilen > 0 ? metin + QStringLiteral(" (son uyarıdan beri %1 bağlantı geri çevrildi)").arg(_geriCevrilen)
                             : metin);
    _geriCevrilen = 0;
}

void SinirliTcpSunucusu::istekTamam(QTcpSocket* soket)
{
    // Per-request reset for kept-alive connections: size counter back to zero, language guess
    // cleared, first-request timer stopped, idle timer restarted.
    soket->setProperty(sayacOzelligi, qint64(0));
    soket->setProperty(dilOzelligi, QVariant());
    if (BaglantiGozcusu* g = gozcu(soket))
        g->ilkIstek.durdur();
    if (QTimer* z = bostaZamanlayici(soket))
        z->start();
}

void SinirliTcpSunucusu::birak(QTcpSocket* soket)
{
    if (BaglantiGozcusu* g = gozcu(soket))
        g->ilkIstek.durdur();
    // After an upgrade the idle timer is removed so the HTTP idle limit no longer aborts the
    // WebSocket.
    delete bostaZamanlayici(soket);
}

QStringList ZelvanoSunucusu::dosyaSinirinaUyarla(SunucuAyarlari& a, qint64 dosyaSiniri)
{
    QStringList notlar;
    // The same default SinirliTcpSunucusu uses when the setting is unset.
    if (a.azamiTcpBaglanti <= 0)
        a.azamiTcpBaglanti = a.azamiBaglanti + 1024;
    // With an unknown limit only the default is filled in.
    if (dosyaSiniri <= 0)
        return notlar;
    // E.g. a file limit of 1024 gives a TCP cap of 960; http is clamp(96, 64, 1024) = 96, so the
    // hub cap becomes at most 864.
    const qint64 tcp = std::max<qint64>(1, dosyaSiniri - dosyaYedegi);
    if (a.azamiTcpBaglanti > tcp) {
        notlar << QStringLiteral("TCP bağlantı sınırı %1 → %2").arg(a.azamiTcpBaglanti).arg(tcp);
        a.azamiTcpBaglanti = tcp;
    }
    // Plain HTTP (registrations, negotiations, sign-ins) keeps room beside the
    // hub: a tenth of the connections, at least 64, at most 1024.
    const qint64 http = std::clamp<qint64>(a.azamiTcpBaglanti / 10, 64, 1024);
    const qint64 hub = std::max<qint64>(1, a.azamiTcpBaglanti - http);
    if (a.azamiBaglanti > hub) {
        notlar << QStringLiteral("hub bağlantı sınırı %1 → %2").arg(a.azamiBaglanti).arg(hub);
        a.azamiBaglanti = hub;
    }
    return notlar;
}

ZelvanoSunucusu::ZelvanoSunucusu(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, QObject* ust)
    : QAbstractHttpServer(ust),
      _depo(depo),
      _saat(saat),
      _ayarlar(ayarlar),
      _vekiller(ayarlar.guvenilirVekiller),
      _yeniCihazSiniri(saat, 3'600'000, ayarlar.yeniCihazSiniriSaat),
      _muzakereSiniri(saat, 60'000, ayarlar.muzakereSiniriDakika),
      _hesaplar(std::make_unique<HesapHizmeti>(depo, saat, ayarlar)),
      _harici(new HariciGiris(*_hesaplar, depo, saat, ayarlar, this)),
      _hub(new SinyalHub(depo, saat, ayarlar, *_hesaplar, this)),
      _tcp(new SinirliTcpSunucusu(saat, ayarlar, _vekiller, this))
{
    // The portal gets a callback that tells whether a device number has an open hub connection.
    ApiUclari::kaydet(_yonlendirici, depo, saat, _yeniCihazSiniri);
    PortalUclari::kaydet(_yonlendirici, *_hesaplar, depo, saat, ayarlar, [this](const QString& no) {
        const HubBaglantisi* b = _hub->varlik(no);
        return b && b->acik();
    }, _harici);
    _yonlendirici.ekle("POST", QStringLiteral("/hubs/sinyal/negotiate"),
                       [this](const HttpIstek& i) { return _muzakere(i); });
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this]() {
        while (hasPendingWebSocketConnections()) {
            auto ws = nextPendingWebSocketConnection();
            if (!ws)
                continue;
            // take removes the entry kept at upgrade; with none, the pair is default-built and its
            // address is null.
            QHostAddress adres = _yukseltmeler.take({ws->peerAddress().toString(), ws->peerPort()}).first;
            if (adres.isNull())
                adres = GuvenilirVekiller::sade(ws->peerAddress());
            _hub->soketKabul(std::move(ws), adres);
        }
    });
}

ZelvanoSunucusu::~ZelvanoSunucusu()
{
    // The hub and the provider sign-in use the account service: they go first.
    delete _hub;
    _hub = nullptr;
    delete _harici;
    _harici = nullptr;
}

quint16 ZelvanoSunucusu::dinle(const QHostAddress& adres, quint16 port)
{
    // 0 means failure; otherwise the bound port, which matters when port 0 was asked.
    if (!_tcp->dinle(adres, port))
        return 0;
    // Hands the TCP server to the HTTP server, which then takes sockets through
    // pendingConnectionAvailable and nextPendingConnection.
    bind(_tcp);
    return _tcp->port();
}

HttpYanit ZelvanoSunucusu::_muzakere(const HttpIstek& istek)
{
    // Limited per client address; over the limit the answer is 429.
    if (!_muzakereSiniri.izinVer(adresAnahtari(istek.adres)))
        return HttpYanit::hata(429, Metinler::metin(Metin::CokFazlaIstek, istek.dil));
    bool tamam = false;
    const int surum = istek.sorgu.queryItemValue(QStringLiteral("negotiateVersion")).toInt(&tamam);
    // A missing or non-numeric negotiateVersion is passed as version 0.
    const auto yanit = _hub->muzakere(tamam ? surum : 0);
    // A null answer from the hub becomes 503 "server full".
    if (yanit.is_null())
        return HttpYanit::hata(503, Metinler::metin(Metin::SunucuDolu, istek.dil));
    return HttpYanit::json(200, yanit);
}

bool ZelvanoSunucusu::handleRequest(const QHttpServerRequest& istek, QTcpSocket* soket)
{
    // The socket already got its 413; returning true marks the request handled, so nothing else
    // answers it.
    if (soket->property(reddedildiOzelligi).toBool())
        return true;
    const QString yol = istek.url().path();
    if (istek.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Only the hub path upgrades; anything else gets 404 from missingHandler.
        if (yol != QLatin1String("/hubs/sinyal") || istek.method() != QHttpServerRequest::Method::Get)
            return false;
        // Stops the first-request timer and removes the idle timer before the socket becomes a
        // WebSocket.
        SinirliTcpSunucusu::birak(soket);
        // The WebSocket that Qt makes of this socket does not carry all the
        // headers: its client's address is kept here for the hub.
        const QPair<QString, quint16> anahtar{soket->peerAddress().toString(), soket->peerPort()};
        // Keyed by peer address and port; the socket pointer is stored so cleanup removes only
        // this socket's own entry.
        _yukseltmeler.insert(anahtar, {_istemciAdresi(istek), soket});
        connect(soket, &QObject::destroyed, this, [this, anahtar](QObject* giden) {
            // Only its own entry: the peer's port may already serve a newer connection.
            if (const auto it = _yukseltmeler.constFind(anahtar); it != _yukseltmeler.cend() && it->second == giden)
                _yukseltmeler.erase(it);
        });
        return true;
    }
    // Runs before routing, so timers and counters reset even for answers that come later.
    SinirliTcpSunucusu::istekTamam(soket);
    if (yol == QLatin1String("/uygulama-giris/harici-donus") && istek.method() == QHttpServerRequest::Method::Get) {
        // Answered once the provider's token endpoint has replied.
        _harici->donus(istek.query(), Metinler::dilSec(istek.value("accept-language")), soket);
        return true;
    }

    HttpIstek h;
    switch (istek.method()) {
    case QHttpServerRequest::Method::Get: h.yontem = "GET"; break;
    case QHttpServerRequest::Method::Post: h.yontem = "POST"; break;
    case QHttpServerRequest::Method::Put: h.yontem = "PUT"; break;
    case QHttpServerRequest::Method::Delete: h.yontem = "DELETE"; break;
    case QHttpServerRequest::Method::Head: h.yontem = "HEAD"; break;
    case QHttpServerRequest::Method::Options: h.yontem = "OPTIONS"; break;
    case QHttpServerRequest::Method::Patch: h.yontem = "PATCH"; break;
    // Any other method reaches the router as "OTHER".
    default: h.yontem = "OTHER"; break;
    }
    h.yol = yol;
    h.sorgu = istek.query();
    h.govde = istek.body();
    h.dil = Metinler::dilSec(istek.value("accept-language"));
    h.adres = _istemciAdresi(istek);
    h.yetki = istek.value("authorization");
    // Answers that come later (password checks on worker threads) go straight to the socket.
    h.sonraYanitla = [s = QPointer<QTcpSocket>(soket)](const HttpYanit& y) { GecYanit::yaz(s.data(), y); };
    // The body size is checked again here, after parsing, against the same azamiGovde.
    HttpYanit y = h.govde.size() > _ayarlar.azamiGovde
                      ? HttpYanit::hata(413, Metinler::metin(Metin::GovdeCokBuyuk, h.dil))
                      : _yonlendirici.yonlendir(h);
    // Deferred answers are written later through sonraYanitla.
    if (!y.ertelendi)
        _yaz(istek, soket, y);
    return true;
}

QHostAddress ZelvanoSunucusu::_istemciAdresi(const QHttpServerRequest& istek) const
{
    const QHostAddress es = istek.remoteAddress();
    // Only a trusted proxy's X-Forwarded-For is read; for any other peer the socket address
    // stands.
    if (!_vekiller.guvenilir(es))
        return GuvenilirVekiller::sade(es);
    QByteArray iletilen;
    for (const auto& [ad, deger] : istek.headers()) {
        if (ad.compare("x-forwarded-for", Qt::CaseInsensitive) == 0)
            iletilen += (iletilen.isEmpty() ? "" : ",") + deger;
    }
    return _vekiller.istemciAdresi(es, iletilen);
}

void ZelvanoSunucusu::missingHandler(const QHttpServerRequest& istek, QTcpSocket* soket)
{
    // A 404 also resets the per-request state.
    SinirliTcpSunucusu::istekTamam(soket);
    _yaz(istek, soket,
         HttpYanit::hata(404, Metinler::metin(Metin::BulunamadiYol, Metinler::dilSec(istek.value("accept-language")))));
}

void ZelvanoSunucusu::_yaz(const QHttpServerRequest& istek, QTcpSocket* soket, const HttpYanit& yanit)
{
    QHttpServerResponder r = makeResponder(istek, soket);
    r.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(yanit.durum));
    r.writeHeader("Content-Type", yanit.tur);
    // Content-Length comes from the body itself; the answer's own headers follow the fixed ones.
    r.writeHeader("Content-Length", QByteArray::number(yanit.govde.size()));
    r.writeHeader("Cache-Control", "no-store");
    for (const auto& [a, d] : yanit.basliklar)
        r.writeHeader(a, d);
    r.writeBody(yanit.govde);
}
