// Load figures of the reference server, measured against the real program
// on loopback: presence connections held at once, server memory per
// connection, and session set-ups per second while they are all connected
// (request → password question and answer → accept → offer, answer and
// candidates relayed → end), with set-up latency and CPU of both sides.
//
// The client is lean on purpose so that it measures the server: a raw
// WebSocket over QTcpSocket doing only what a hub connection needs
// (negotiate, upgrade, handshake, identity proof, keep-alive pings), its
// connections spread over a few threads, each with its own event loop.
// Prints the figures and ends with one JSON line.
//
// Usage: sunucu_bench [--baglanti N] [--izleyici V] [--oturum M] [--hiz R]
//                     [--is-parcacigi T] [--pencere W] [--kaynak-adresi K]
//   N  presence connections (device identity), default 10000
//   V  viewer connections that request the sessions, default 64
//   M  session set-ups, default 6000
//   R  session set-ups started per second (0: as fast as the viewers go), default 0
//   T  client threads, default 2
//   W  connection set-ups in flight at once, default 64
//   K  client source addresses 127.0.0.1 … 127.0.0.K (ephemeral ports are per
//      source address), default: one per 20 000 sockets

#include "EpollOlayDagitici.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sodium.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using json = nlohmann::json;

// Reads the monotonic steady clock in microseconds, so only the difference between two calls means
// anything, and changes to the wall clock cannot distort a latency.
qint64 simdiUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- process figures ----

qint64 rssKb(qint64 pid)
{
    // Takes the VmRSS line of the kernel's per-process status file and returns its number, which
    // the kernel gives in kB. Returns -1 when the file cannot be opened (for example, the process
    // is gone) or has no such line.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmRSS:    12345 kB": mid(6) drops the label, trimming removes the
    // padding, and the first space-separated token is the number.
    for (const QByteArray& satir : f.readAll().split('\n')) {
        if (satir.startsWith("VmRSS:"))
            return satir.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// User + system CPU of a process in milliseconds.
qint64 cpuMs(qint64 pid)
{
    // Reads the kernel's per-process stat line and adds the utime and stime fields, which are
    // counted in clock ticks.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // The command name may hold spaces: the fields start after its ')'.
    const QList<QByteArray> alan = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (alan.size() < 13)
        return -1;
    const qint64 tik = alan[11].toLongLong() + alan[12].toLongLong();
    // Ticks become milliseconds through the tick rate. For example, 250 ticks at 100 ticks per
    // second gives 2500 ms.
    return tik * 1000 / sysconf(_SC_CLK_TCK);
}

// Adds user and system CPU of this client process. Seconds become ms, and the two microsecond
// parts are summed before dividing: 1 s + 200000 µs user plus 0 s + 300000 µs system gives 1500
// ms.
qint64 kendiCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
}

// Lifts the soft open-file limit to the hard one; false when even that is below `gereken`.
bool dosyaSiniriniKaldir(rlim_t gereken, rlim_t& sonuc)
{
    // Raising the soft limit up to the hard limit needs no privilege. The result of setrlimit is
    // not checked, because the second getrlimit reports the limit that actually holds.
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return false;
    if (r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
        getrlimit(RLIMIT_NOFILE, &r);
    }
    sonuc = r.rlim_cur;
    // An unlimited soft limit is always enough. Otherwise the limit must reach `gereken`, and
    // `sonuc` receives it either way so that the caller can print it.
    return r.rlim_cur == RLIM_INFINITY || r.rlim_cur >= gereken;
}

// Latency summary in milliseconds. j() gives the JSON object with the keys min, medyan, p95, p99
// and max used in the final line.
struct Dagilim
{
    double enAz = 0, ortanca = 0, p95 = 0, p99 = 0, enCok = 0;
    json j() const { return {{"min", enAz}, {"medyan", ortanca}, {"p95", p95}, {"p99", p99}, {"max", enCok}}; }
};

// Microseconds in, milliseconds out.
Dagilim dagilim(std::vector<qint64> v)
{
    // The vector comes by value, so sorting it leaves the caller's samples alone. With no samples,
    // every figure stays 0.
    Dagilim d;
    if (v.empty())
        return d;
    std::sort(v.begin(), v.end());
    // Rounds to one decimal of a millisecond: 12345 µs → round(123.45) = 123 → 12.3 ms.
    auto ms = [](qint64 us) { return std::round(us / 100.0) / 10.0; };
    // Nearest-rank percentile on the sorted samples, with index round(p·(n−1)). With 100 samples,
    // p95 gives 94.05 + 0.5, which truncates to index 94. The min keeps the index inside the
    // vector.
    auto yuzde = [&](double p) { return ms(v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))]); };
    d.enAz = ms(v.front());
    d.ortanca = yuzde(0.5);
    d.p95 = yuzde(0.95);
    d.p99 = yuzde(0.99);
    d.enCok = ms(v.back());
    return d;
}

// Returns the argument after the first occurrence of the flag as an int. The default is used when
// the flag is absent or is the last argument. A value that does not parse gives 0, because
// QString::toInt returns 0 on failure.
int secenek(const QStringList& a, const char* ad, int varsayilan)
{
    const int i = a.indexOf(QLatin1String(ad));
    return i >= 0 && i + 1 < a.size() ? a[i + 1].toInt() : varsayilan;
}

// ---- client ----

struct Cihaz
{
    // Ed25519 key pair made by crypto_sign_keypair. `no` is the device number the server returns
    // at registration; it stays empty when registration fails.
    unsigned char acik[crypto_sign_PUBLICKEYBYTES];
    unsigned char gizli[crypto_sign_SECRETKEYBYTES];
    std::string no;
};

// State shared by the main thread and every worker thread. The counters are atomic because workers
// increment them while the main thread polls them in bekle. The plain fields are set before any
// worker starts its work.
struct Ortak
{
    QString sunucuAdresi = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    int kaynakSayisi = 1;
    // kayitli counts successful registrations. bagli counts connections whose identity was
    // confirmed. hata counts failed registrations, failed connection set-ups and error
    // completions. kapanan counts connections lost after they were ready.
    std::atomic<int> kayitli{0};
    std::atomic<int> bagli{0};
    std::atomic<int> hata{0};
    std::atomic<int> kapanan{0};
    std::atomic<int> oturumTamam{0};
    std::atomic<int> oturumHata{0};
    std::atomic<int> oturumBasladi{0};
};

// Spreads sockets over loopback sources by index: with 3 sources, sira 7 → 7 % 3 = 1 → 127.0.0.2.
QHostAddress kaynakAdresi(const Ortak& o, int sira)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + sira % o.kaynakSayisi));
}

void soketHazirla(QTcpSocket* s, const Ortak& o, int sira)
{
    // Ephemeral ports run out per source address; the whole of 127/8 is loopback.
    if (o.kaynakSayisi > 1)
        s->bind(kaynakAdresi(o, sira), 0);
    // Disables Nagle's algorithm so that small frames leave at once and do not inflate the
    // measured latencies.
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

// One keep-alive HTTP/1.1 connection, requests one after another.
class HttpKanali
{
public:
    using Bitti = std::function<void(int durum, const QByteArray& govde)>;

    // `_ust` becomes the QObject parent of every socket and the context of their signal lambdas,
    // so all socket handling runs in `_ust`'s thread.
    HttpKanali(Ortak& ortak, int sira, QObject* ust) : _ortak(ortak), _sira(sira), _ust(ust) {}
    // Signals are disconnected before abort, so the disconnected handler cannot schedule a
    // reconnect on an object that is being destroyed.
    ~HttpKanali()
    {
        if (_s) {
            _s->disconnect();
            _s->abort();
            delete _s;
        }
    }

    // Requests run strictly one at a time on the connection. A new request is sent at once only
    // when the queue was empty; otherwise the response to the head triggers the next send. The
    // head stays queued until its response is parsed, so a reconnect resends the same bytes.
    void istek(const QByteArray& yol, const QByteArray& govde, Bitti bitti)
    {
        // Content-Length is always written, so an empty body goes out as "Content-Length: 0".
        QByteArray r = "POST " + yol + " HTTP/1.1\r\nHost: " + _ortak.sunucuAdresi.toLatin1() + ':'
                       + QByteArray::number(_ortak.port)
                       + "\r\nContent-Type: application/json\r\nAccept-Language: tr\r\nContent-Length: "
                       + QByteArray::number(govde.size()) + "\r\n\r\n" + govde;
        _kuyruk.push_back({std::move(r), std::move(bitti)});
        if (_kuyruk.size() == 1)
            _gonder();
    }
    // Counts queued requests, including the one awaiting its response.
    std::size_t bekleyen() const { return _kuyruk.size(); }

private:
    struct Istek
    {
        QByteArray ham;
        Bitti bitti;
    };

    void _gonder()
    {
        if (_kuyruk.empty())
            return;
        // With no socket, or a closed one, a new connection is opened. Its connected signal calls
        // _gonder, which then writes the head.
        if (!_s || _s->state() == QAbstractSocket::UnconnectedState) {
            _yeniSoket();
            return;  // sent once connected
        }
        // While the socket is looking up the host or connecting, nothing is written; the connected
        // signal does it later.
        if (_s->state() == QAbstractSocket::ConnectedState)
            _s->write(_kuyruk.front().ham);
    }

    void _yeniSoket()
    {
        // The old socket is cut from its signals before deleteLater, so its late readyRead or
        // disconnected events cannot act on the new connection's state.
        if (_s) {
            _s->disconnect();
            _s->deleteLater();
        }
        _s = new QTcpSocket(_ust);
        // Part of a response from the old connection is useless on the new one, so the buffer
        // starts empty.
        _tampon.clear();
        soketHazirla(_s, _ortak, _sira);
        QObject::connect(_s, &QTcpSocket::connected, _ust, [this]() { _gonder(); });
        QObject::connect(_s, &QTcpSocket::readyRead, _ust, [this]() { _okundu(); });
        // Reconnects at most four times for the same head request (_deneme runs 1 to 4 below 5),
        // each after 10 ms. Every parsed response resets the count.
        QObject::connect(_s, &QTcpSocket::disconnected, _ust, [this]() {
            // The server may close a keep-alive connection: the request goes again.
            if (!_kuyruk.empty() && ++_deneme < 5)
                QTimer::singleShot(10, _ust, [this]() { _yeniSoket(); });
        });
        _s->connectToHost(_ortak.sunucuAdresi, _ortak.port);
    }

    // Parses as many complete responses as the buffer holds and pairs each one, in order, with the
    // request at the queue head.
    void _okundu()
    {
        _tampon += _s->readAll();
        while (!_kuyruk.empty()) {
            const qsizetype son = _tampon.indexOf("\r\n\r\n");
            if (son < 0)
                return;
            // Header names are lowercased so that lookups ignore case. The body is cut from the
            // unmodified buffer.
            const QByteArray basliklar = _tampon.left(son).toLower();
            qsizetype uzunluk = 0;
            // "content-length:" is 15 characters long. The value is the text between it and the
            // next CR. A response without the header is taken as having an empty body.
            if (const qsizetype i = basliklar.indexOf("content-length:"); i >= 0)
                uzunluk = basliklar.mid(i + 15, basliklar.indexOf('\r', i) - i - 15).trimmed().toLongLong();
            // The whole body must be present. For example, with headers ending at 120 and a length
            // of 50, 174 bytes are needed.
            if (_tampon.size() < son + 4 + uzunluk)
                return;
            // In "HTTP/1.1 200 OK" the status code sits at offsets 9–11.
            const int durum = basliklar.mid(9, 3).toInt();
            const QByteArray govde = _tampon.mid(son + 4, uzunluk);
            _tampon.remove(0, son + 4 + uzunluk);
            const bool kapanacak = basliklar.contains("connection: close");
            // The finished request is moved out and popped, and the retry count reset, before its
            // callback runs, so the next request is at the head when _gonder is called.
            Istek is = std::move(_kuyruk.front());
            _kuyruk.pop_front();
            _deneme = 0;
            is.bitti(durum, govde);
            // When the server announces that it will close, the socket is dropped at once. _gonder
            // then opens a fresh one if more requests are waiting.
            if (kapanacak) {
                _s->disconnect();
                _s->abort();
                _s->deleteLater();
                _s = nullptr;
            }
            _gonder();
        }
    }

    Ortak& _ortak;
    // Index used only to pick the source address for this channel's sockets.
    int _sira;
    QObject* _ust;
    QTcpSocket* _s = nullptr;
    QByteArray _tampon;
    std::deque<Istek> _kuyruk;
    // Reconnect attempts for the current head request.
    int _deneme = 0;
};

struct Oturum;

// One hub connection over a raw WebSocket.
struct HubBag
{
    // States in order: muzakere (HTTP negotiate), baglaniyor (TCP connecting), yukseltme (upgrade
    // sent, awaiting 101), elSikisma (hub handshake sent), kimlik (identity proof running), hazir.
    // kapali is final and can be reached from any state.
    enum class Durum { bosta, muzakere, baglaniyor, yukseltme, elSikisma, kimlik, hazir, kapali };
    int sira = 0;
    // true for presence (device) connections, false for viewers.
    bool host = true;
    Cihaz cihaz;
    QTcpSocket* s = nullptr;
    Durum durum = Durum::bosta;
    QByteArray ham;     // bytes not yet parsed into frames
    QByteArray mesaj;   // text message being assembled from fragments
    QByteArray kayit;   // hub record spanning messages
    // Invocation ids count from 1 on each connection. `bekleyen` maps an id to the callback its
    // completion record runs.
    int sonrakiId = 1;
    std::unordered_map<int, std::function<void(const json&)>> bekleyen;
    // Set when negotiate starts; identity confirmation closes the interval.
    qint64 baslangicUs = 0;
    Oturum* oturum = nullptr;  // viewer: the session it is setting up
};

// One session set-up. Isci::_bekleyenOturumlar owns it. kimlik stays empty until the BaglantiIste
// completion delivers it.
struct Oturum
{
    std::string kimlik;
    HubBag* izleyici = nullptr;
    HubBag* host = nullptr;
    // basUs is when the viewer sends its request; kabulUs is when the viewer is told "accepted".
    qint64 basUs = 0;
    qint64 kabulUs = 0;
    // In a complete exchange each side receives exactly three relayed messages: one SDP and two
    // candidates.
    int hostAldi = 0;      // answer + candidates relayed to the host
    int izleyiciAldi = 0;  // offer + candidates relayed to the viewer
};

// Builds one final client-to-server WebSocket frame. RFC 6455 requires such frames to be masked,
// so the mask bit is always set and the payload is XORed with a random 4-byte key. The default
// opcode 0x1 is text; 0xA gives a pong.
QByteArray cerceve(const QByteArray& yuk, quint8 islem = 0x1)
{
    QByteArray f;
    // 14 bytes is the largest header: 2 fixed bytes, 8 bytes of extended length and 4 mask bytes.
    f.reserve(yuk.size() + 14);
    f.append(static_cast<char>(0x80 | islem));
    const qsizetype n = yuk.size();
    // Payload length encoding: below 126 it fits in the 7-bit field. Up to 65535 it is the marker
    // 126 followed by 16 bits big-endian, so a 2600-byte record gives 126, 0x0A, 0x28. Anything
    // larger is the marker 127 followed by 64 bits.
    if (n < 126) {
        f.append(static_cast<char>(0x80 | n));
    } else if (n < 65536) {
        f.append(static_cast<char>(0x80 | 126));
        f.append(static_cast<char>(n >> 8));
        f.append(static_cast<char>(n & 0xff));
    } else {
        f.append(static_cast<char>(0x80 | 127));
        for (int i = 7; i >= 0; --i)
            f.append(static_cast<char>((static_cast<quint64>(n) >> (8 * i)) & 0xff));
    }
    quint8 maske[4];
    randombytes_buf(maske, sizeof maske);
    f.append(reinterpret_cast<const char*>(maske), 4);
    const qsizetype bas = f.size();
    f.append(yuk);
    char* p = f.data() + bas;
    // i & 3 cycles through the four mask bytes.
    for (qsizetype i = 0; i < n; ++i)
        p[i] = static_cast<char>(p[i] ^ maske[i & 3]);
    return f;
}

// A plausible SDP of the size a real offer has.
std::string ornekSdp(const char* tur)
{
    // `tur` goes into its own attribute line. Whole blocks are appended until the text reaches at
    // least 2400 bytes, so the offer or answer record takes the 16-bit length path of a frame.
    std::string s = std::string("v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n")
                    + "a=" + tur + "\r\n";
    while (s.size() < 2400)
        s += "a=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 goog-remb\r\na=rtcp-fb:96 transport-cc\r\n";
    return s;
}

// One fixed candidate, sent as the third argument of every "ice" Sinyal call.
const char* const ornekAday =
    R"({"candidate":"candidate:1 1 udp 2122260223 127.0.0.1 54321 typ host generation 0","sdpMid":"0","sdpMLineIndex":0})";

// One client thread: its share of the connections and of the sessions.
class Isci : public QObject
{
public:
    // Worker object moved into its own thread. main reaches its methods only through queued or
    // blocking invocations, so its members are touched by that thread alone. `_no` is its index
    // among the workers.
    Isci(Ortak& ortak, int no) : _ortak(ortak), _no(no) {}

    // Runs in the thread: keys, registration through the HTTP API.
    void kaydet(const std::vector<int>& hostSira, const std::vector<int>& izleyiciSira, int kanal)
    {
        // The index `_no + i * 7` only chooses each HTTP channel's source address.
        for (int i = 0; i < kanal; ++i)
            _http.push_back(std::make_unique<HttpKanali>(_ortak, _no + i * 7, this));
        auto ekle = [&](int sira, bool host) {
            auto b = std::make_unique<HubBag>();
            b->sira = sira;
            b->host = host;
            crypto_sign_keypair(b->cihaz.acik, b->cihaz.gizli);
            (host ? _hostlar : _izleyiciler).push_back(b.get());
            _hepsi.push_back(std::move(b));
        };
        for (int s : hostSira)
            ekle(s, true);
        for (int s : izleyiciSira)
            ekle(s, false);
        // Registrations are dealt round-robin over the channels. Each channel sends one at a time,
        // so a worker has at most `kanal` registrations in flight.
        for (std::size_t i = 0; i < _hepsi.size(); ++i) {
            HubBag* b = _hepsi[i].get();
            json g;
            // The 32 bytes are the whole Ed25519 public key, sent as base64.
            g["acikAnahtar"] = QByteArray(reinterpret_cast<const char*>(b->cihaz.acik), 32).toBase64().toStdString();
            g["ad"] = "bench-" + std::to_string(b->sira);
            g["platform"] = 5;
            g["isletimSistemi"] = "Linux";
            g["istemciSurumu"] = "0.1.0";
            _http[i % _http.size()]->istek("/api/cihaz/kayit", QByteArray::fromStdString(g.dump()),
                                           [this, b](int durum, const QByteArray& govde) {
                                               // Parsing without exceptions turns an invalid body
                                               // into a discarded value. It is not an object, so it
                                               // falls into the failure branch.
                                               const json z = json::parse(govde.constBegin(), govde.constEnd(),
                                                                          nullptr, false);
                                               if (durum == 200 && z.is_object() && z.value("success", false)) {
                                                   // A success without data.cihazNo leaves the number
                                                   // empty, and _sonrakiniBaslat later skips that
                                                   // device.
                                                   b->cihaz.no = z["data"].value("cihazNo", "");
                                                   _ortak.kayitli.fetch_add(1);
                                               } else {
                                                   std::cerr << "kayıt başarısız (" << durum << "): "
                                                             << govde.left(200).toStdString() << "\n";
                                                   _ortak.hata.fetch_add(1);
                                               }
                                           });
        }
        // Keep-alive pings for every open connection: one sweep, not a timer each.
        _ping = new QTimer(this);
        // Sends ping records (type 6) only once the hub protocol is running: during the identity
        // proof and after. Earlier states have no hub stream to write to.
        connect(_ping, &QTimer::timeout, this, [this]() {
            for (auto& b : _hepsi) {
                if (b->durum == HubBag::Durum::hazir || b->durum == HubBag::Durum::kimlik)
                    _yaz(*b, R"({"type":6})");
            }
        });
        _ping->start(15000);
    }

    // Opens every connection, at most `pencere` set-ups in flight.
    void baglan(int pencere)
    {
        // Starts `pencere` independent chains. Each chain moves on through _sonrakiniBaslat when
        // its connection becomes ready or fails before that, so the number of set-ups in flight
        // holds at the window until the list runs out.
        _pencere = std::max(1, pencere);
        _siradaki = 0;
        for (int i = 0; i < _pencere; ++i)
            _sonrakiniBaslat();
    }

    // `adet` session set-ups, `hiz` per second (0: as fast as the viewers are free).
    void oturumlar(int adet, double hiz)
    {
        // The 2 ms timer re-runs _oturumBaslat to keep up with the rate. _oturumBitti also calls
        // it whenever a viewer becomes free.
        _oturumHedef = adet;
        _oturumBaslayan = 0;
        _hiz = hiz;
        _oturumSaati.start();
        _zamanlayici = new QTimer(this);
        // A precise timer keeps the 2 ms period instead of letting Qt coarsen it.
        _zamanlayici->setTimerType(Qt::PreciseTimer);
        connect(_zamanlayici, &QTimer::timeout, this, [this]() { _oturumBaslat(); });
        _zamanlayici->start(2);
        _oturumBaslat();
    }

    // Counts connections still in the ready state; main compares this count with the total at the
    // end.
    int acikSayisi() const
    {
        int n = 0;
        for (const auto& b : _hepsi)
            n += b->durum == HubBag::Durum::hazir;
        return n;
    }

    // Must run in the worker thread, which is why main calls it through icinde. Signals are cut
    // before each abort so that shutdown does not pass through _basarisiz or count drops.
    void kapat()
    {
        if (_zamanlayici)
            _zamanlayici->stop();
        if (_ping)
            _ping->stop();
        for (auto& b : _hepsi) {
            if (b->s) {
                b->s->disconnect();
                b->s->abort();
                delete b->s;
                b->s = nullptr;
            }
        }
        _http.clear();
        _oturumlar.clear();
    }

    // main reads these only through icinde, which blocks until the worker itself runs the copy.
    std::vector<qint64> baglantiGecikmesi;  // negotiate → identity confirmed
    std::vector<qint64> kurulumGecikmesi;   // request → viewer told "accepted"
    std::vector<qint64> oturumGecikmesi;    // request → host told "ended"
    // Completed sessions in which either side did not receive exactly three relayed messages.
    int eksikAktarim = 0;

private:
    // Takes the next device in `_hepsi` and returns after starting one. Unregistered devices are
    // skipped without using up a window slot.
    void _sonrakiniBaslat()
    {
        while (_siradaki < _hepsi.size()) {
            HubBag* b = _hepsi[_siradaki++].get();
            if (b->cihaz.no.empty())
                continue;  // not registered: already counted as an error
            _muzakere(*b);
            return;
        }
    }

    // Runs its body only once per connection. A drop after the ready state counts as kapanan and
    // starts nothing, because that chain already moved on when the connection became ready. A
    // failure before that counts as an error and starts the next device, so the window does not
    // shrink.
    void _basarisiz(HubBag& b, const std::string& neden)
    {
        if (b.durum == HubBag::Durum::kapali)
            return;
        const bool hazirdi = b.durum == HubBag::Durum::hazir;
        b.durum = HubBag::Durum::kapali;
        if (hazirdi) {
            _ortak.kapanan.fetch_add(1);
        } else {
            _ortak.hata.fetch_add(1);
            // Only about the first ten errors are printed, to keep stderr readable with thousands
            // of connections.
            if (_ortak.hata.load() <= 10)
                std::cerr << "bağlantı " << b.sira << ": " << neden << "\n";
            _sonrakiniBaslat();
        }
    }

    // POSTs the negotiate request with an empty body on the channel chosen by sira. The
    // connectionToken in the reply names the WebSocket connection.
    void _muzakere(HubBag& b)
    {
        b.durum = HubBag::Durum::muzakere;
        b.baslangicUs = simdiUs();
        HubBag* p = &b;
        _http[b.sira % _http.size()]->istek(
            "/hubs/sinyal/negotiate?dil=tr&negotiateVersion=1", {}, [this, p](int durum, const QByteArray& govde) {
                const json z = json::parse(govde.constBegin(), govde.constEnd(), nullptr, false);
                if (durum != 200 || !z.is_object() || !z.contains("connectionToken")) {
                    _basarisiz(*p, "müzakere " + std::to_string(durum));
                    return;
                }
                _soketAc(*p, QByteArray::fromStdString(z["connectionToken"].get<std::string>()));
            });
    }

    // The upgrade request is written only after TCP connects. The token goes percent-encoded into
    // the `id` parameter.
    void _soketAc(HubBag& b, const QByteArray& belirtec)
    {
        b.durum = HubBag::Durum::baglaniyor;
        b.s = new QTcpSocket(this);
        soketHazirla(b.s, _ortak, b.sira);
        HubBag* p = &b;
        connect(b.s, &QTcpSocket::connected, this, [this, p, belirtec]() {
            unsigned char anahtar[16];
            // A random 16-byte nonce, base64-encoded as RFC 6455 requires for Sec-WebSocket-Key.
            randombytes_buf(anahtar, sizeof anahtar);
            p->durum = HubBag::Durum::yukseltme;
            p->s->write("GET /hubs/sinyal?dil=tr&id=" + QUrl::toPercentEncoding(QString::fromLatin1(belirtec))
                        + " HTTP/1.1\r\nHost: " + _ortak.sunucuAdresi.toLatin1() + ':' + QByteArray::number(_ortak.port)
                        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                          "Sec-WebSocket-Key: "
                        + QByteArray(reinterpret_cast<const char*>(anahtar), 16).toBase64() + "\r\n\r\n");
        });
        connect(b.s, &QTcpSocket::readyRead, this, [this, p]() { _okundu(*p); });
        // A drop of a ready connection is reported through this disconnected signal.
        connect(b.s, &QTcpSocket::disconnected, this, [this, p]() { _basarisiz(*p, "bağlantı koptu"); });
        // Socket errors after the ready state are left to the disconnected signal, so a drop is
        // counted once.
        connect(b.s, &QTcpSocket::errorOccurred, this, [this, p](QAbstractSocket::SocketError) {
            if (p->durum != HubBag::Durum::hazir)
                _basarisiz(*p, p->s->errorString().toStdString());
        });
        b.s->connectToHost(_ortak.sunucuAdresi, _ortak.port);
    }

    // Every hub record ends with the 0x1e record separator and goes out as one masked text frame.
    void _yaz(HubBag& b, const std::string& kayit)
    {
        QByteArray yuk = QByteArray::fromStdString(kayit);
        yuk.append('\x1e');
        b.s->write(cerceve(yuk));
    }

    // Builds an invocation record (type 1) with a string id. The callback is stored only when one
    // is given; completions for ids without one are ignored in _kayit.
    void _cagir(HubBag& b, const char* yontem, json arg, std::function<void(const json&)> sonuc = {})
    {
        const int id = b.sonrakiId++;
        json c;
        c["type"] = 1;
        c["invocationId"] = std::to_string(id);
        c["target"] = yontem;
        c["arguments"] = std::move(arg);
        if (sonuc)
            b.bekleyen.emplace(id, std::move(sonuc));
        _yaz(b, c.dump());
    }

    // First consumes the HTTP 101 response, then frames. Bytes after the headers stay in `ham`,
    // since the server may send frames right behind the upgrade.
    void _okundu(HubBag& b)
    {
        b.ham += b.s->readAll();
        if (b.durum == HubBag::Durum::yukseltme) {
            const qsizetype son = b.ham.indexOf("\r\n\r\n");
            if (son < 0)
                return;
            // Any status other than 101 fails the connection, and the status line is given as the
            // reason.
            if (!b.ham.startsWith("HTTP/1.1 101")) {
                _basarisiz(b, "yükseltme reddedildi: " + b.ham.left(b.ham.indexOf('\r')).toStdString());
                return;
            }
            b.ham.remove(0, son + 4);
            b.durum = HubBag::Durum::elSikisma;
            // The hub handshake is sent right after the upgrade. The state elSikisma then waits
            // for its reply.
            _yaz(b, R"({"protocol":"json","version":1})");
        }
        // Server frames are not masked.
        for (;;) {
            if (b.ham.size() < 2)
                return;
            const auto* p = reinterpret_cast<const quint8*>(b.ham.constData());
            // The FIN bit is the top bit of the first byte; the opcode is the low four bits.
            const bool son = p[0] & 0x80;
            const quint8 islem = p[0] & 0x0f;
            quint64 n = p[1] & 0x7f;
            qsizetype bas = 2;
            // Extended lengths are read only once their bytes have arrived; otherwise the loop
            // waits for the next read.
            if (n == 126) {
                if (b.ham.size() < 4)
                    return;
                n = (quint64(p[2]) << 8) | p[3];
                bas = 4;
            } else if (n == 127) {
                if (b.ham.size() < 10)
                    return;
                n = 0;
                for (int i = 0; i < 8; ++i)
                    n = (n << 8) | p[2 + i];
                bas = 10;
            }
            // Waits for the whole frame: for example, a 4-byte header and 2600 bytes of payload
            // need 2604 buffered bytes.
            if (static_cast<quint64>(b.ham.size()) < bas + n)
                return;
            const QByteArray yuk = b.ham.mid(bas, static_cast<qsizetype>(n));
            b.ham.remove(0, bas + static_cast<qsizetype>(n));
            // A close frame from the server ends the connection on the client side without a
            // reply.
            if (islem == 0x8) {
                _basarisiz(b, "sunucu kapattı");
                return;
            }
            // Pings are answered with a pong that carries the same payload.
            if (islem == 0x9) {
                b.s->write(cerceve(yuk, 0xA));
                continue;
            }
            // Only text (0x1) and continuation (0x0) frames carry hub records; other opcodes are
            // dropped.
            if (islem != 0x1 && islem != 0x0)
                continue;
            b.mesaj += yuk;
            // Fragments gather in `mesaj` until the final one. The message is then appended to
            // `kayit`, which may still hold a record cut across messages.
            if (!son)
                continue;
            b.kayit += b.mesaj;
            b.mesaj.clear();
            qsizetype i;
            // Each record ending in 0x1e is parsed on its own, and any incomplete tail stays for
            // later.
            while ((i = b.kayit.indexOf('\x1e')) >= 0) {
                const json j = json::parse(b.kayit.constData(), b.kayit.constData() + i, nullptr, false);
                b.kayit.remove(0, i + 1);
                _kayit(b, j);
                // Once a record has closed the connection, no further records or frames are
                // processed.
                if (b.durum == HubBag::Durum::kapali)
                    return;
            }
        }
    }

    void _kayit(HubBag& b, const json& j)
    {
        // In elSikisma the first record must be an empty object. A reply carrying an error field
        // is not empty and fails the connection.
        if (b.durum == HubBag::Durum::elSikisma) {
            if (!j.is_object() || !j.empty()) {
                _basarisiz(b, "el sıkışma: " + j.dump());
                return;
            }
            b.durum = HubBag::Durum::kimlik;
            HubBag* p = &b;
            // Identity proof: asks for a question bound to the device number, signs a fixed
            // prefix, the number and the question joined by '|' with a detached Ed25519 signature,
            // and sends the base64 signature. Hosts and viewers call different methods for this.
            _cagir(b, "KimlikSorusuAl", json::array({b.cihaz.no}), [this, p](const json& soru) {
                if (!soru.is_string()) {
                    _basarisiz(*p, "soru alınamadı");
                    return;
                }
                const std::string m = "zelvano-kimlik|" + p->cihaz.no + "|" + soru.get<std::string>();
                unsigned char imza[crypto_sign_BYTES];
                crypto_sign_detached(imza, nullptr, reinterpret_cast<const unsigned char*>(m.data()), m.size(),
                                     p->cihaz.gizli);
                const std::string imza64 =
                    QByteArray(reinterpret_cast<const char*>(imza), sizeof imza).toBase64().toStdString();
                _cagir(*p, p->host ? "CihazKimlikDogrula" : "IstemciKimlikDogrula", json::array({imza64}),
                       [this, p](const json& y) {
                           if (!y.is_object() || y.value("basarili", false) != true) {
                               _basarisiz(*p, "kimlik: " + y.dump());
                               return;
                           }
                           // Ready: the set-up latency is recorded and the chain's next device is
                           // started.
                           p->durum = HubBag::Durum::hazir;
                           baglantiGecikmesi.push_back(simdiUs() - p->baslangicUs);
                           _ortak.bagli.fetch_add(1);
                           _sonrakiniBaslat();
                       });
            });
            return;
        }
        if (!j.is_object())
            return;
        const int tur = j.value("type", 0);
        // Record types follow the SignalR JSON hub protocol: 1 invocation, 3 completion, 6 ping, 7
        // close.
        if (tur == 3) {
            // Completions are matched by their string id. Ids with no stored callback are ignored.
            const auto id = std::stoi(j.value("invocationId", "0"));
            const auto it = b.bekleyen.find(id);
            if (it == b.bekleyen.end())
                return;
            auto is = std::move(it->second);
            b.bekleyen.erase(it);
            if (j.contains("error")) {
                if (_ortak.hata.fetch_add(1) < 10)
                    std::cerr << "bağlantı " << b.sira << ": hata tamamlaması " << j.dump() << "\n";
                // An error completion runs the callback with null, which every caller's is_object
                // or is_string check treats as failure.
                is(json());
                return;
            }
            is(j.contains("result") ? j["result"] : json());
        } else if (tur == 1) {
            _olay(b, j.value("target", ""), j.contains("arguments") ? j["arguments"] : json::array());
        } else if (tur == 7) {
            _basarisiz(b, "kapanış mesajı: " + j.dump());
        }
    }

    // ---- sessions ----

    void _oturumBaslat()
    {
        // Sessions allowed so far at the given rate: after 1.5 s at 20/s, 1.5·20 + 1 = 31. A rate
        // of 0 sets no limit, so only free viewers bound the start.
        const qint64 hedef = _hiz > 0 ? static_cast<qint64>(_oturumSaati.nsecsElapsed() / 1e9 * _hiz) + 1
                                      : std::numeric_limits<qint64>::max();
        while (_oturumBaslayan < _oturumHedef && _oturumBaslayan < hedef) {
            HubBag* izleyici = nullptr;
            // The first ready viewer without a session. Each viewer runs one session at a time, so
            // a worker runs at most as many sessions at once as it has viewers.
            for (HubBag* v : _izleyiciler) {
                if (v->durum == HubBag::Durum::hazir && !v->oturum) {
                    izleyici = v;
                    break;
                }
            }
            if (!izleyici || _hostlar.empty())
                return;
            HubBag* host = nullptr;
            // Hosts are taken round-robin from `_sonrakiHost`; each is tried at most once per
            // pick, and hosts that are not ready are skipped.
            for (std::size_t deneme = 0; deneme < _hostlar.size() && !host; ++deneme) {
                HubBag* h = _hostlar[_sonrakiHost++ % _hostlar.size()];
                if (h->durum == HubBag::Durum::hazir)
                    host = h;
            }
            // With no free viewer or no ready host, starting stops here. The timer or the end of
            // another session tries again.
            if (!host)
                return;
            ++_oturumBaslayan;
            _ortak.oturumBasladi.fetch_add(1);
            auto o = std::make_unique<Oturum>();
            o->izleyici = izleyici;
            o->host = host;
            o->basUs = simdiUs();
            // The viewer is marked busy before the call, so the loop cannot pick it twice.
            izleyici->oturum = o.get();
            Oturum* p = o.get();
            // `_bekleyenOturumlar` owns the session. `p` stays valid until _oturumBitti erases it.
            _bekleyenOturumlar.push_back(std::move(o));
            _cagir(*izleyici, "BaglantiIste", json::array({host->cihaz.no}), [this, p](const json& y) {
                if (!y.is_object() || y.value("basarili", false) != true || !y.contains("oturumKimligi")) {
                    if (_ortak.oturumHata.fetch_add(1) < 10)
                        std::cerr << "BaglantiIste: " << y.dump() << "\n";
                    _oturumBitti(p, false);
                    return;
                }
                // The host may have had the request already: the id is known from then on.
                p->kimlik = y["oturumKimligi"].get<std::string>();
                // Events name the session by this id as their first argument; _bul finds it
                // through this map.
                _oturumlar.emplace(p->kimlik, p);
            });
        }
    }

    // Always frees the viewer, removes the session from the map and from its owner, then tries to
    // start another. `o` must not be used after the erase.
    void _oturumBitti(Oturum* o, bool tamam)
    {
        if (tamam) {
            oturumGecikmesi.push_back(simdiUs() - o->basUs);
            // Exactly three relayed messages in each direction are expected.
            if (o->hostAldi != 3 || o->izleyiciAldi != 3)
                ++eksikAktarim;
            _ortak.oturumTamam.fetch_add(1);
        }
        o->izleyici->oturum = nullptr;
        if (!o->kimlik.empty())
            _oturumlar.erase(o->kimlik);
        _bekleyenOturumlar.erase(std::find_if(_bekleyenOturumlar.begin(), _bekleyenOturumlar.end(),
                                              [o](const auto& x) { return x.get() == o; }));
        _oturumBaslat();
    }

    // An event's first argument must be the session id string; anything else returns null.
    Oturum* _bul(const json& arg)
    {
        if (!arg.is_array() || arg.empty() || !arg[0].is_string())
            return nullptr;
        const auto it = _oturumlar.find(arg[0].get<std::string>());
        return it == _oturumlar.end() ? nullptr : it->second;
    }

    // Set-up sequence: the host gets BaglantiIstegi and sends a question, the viewer answers, and
    // the host accepts on the answer. Then the host sends an offer and two candidates, the viewer
    // replies with an answer, two candidates and Bitir, and the host's OturumBitti completes the
    // session.
    void _olay(HubBag& b, const std::string& hedef, const json& arg)
    {
        if (hedef == "BaglantiIstegi") {
            // The host asks for the password proof.
            const std::string id = arg.at(0).value("oturumKimligi", "");
            unsigned char n[16];
            randombytes_buf(n, sizeof n);
            const std::string soru = json{{"t", "soru"}, {"n", QByteArray(reinterpret_cast<char*>(n), 16).toBase64().toStdString()}}.dump();
            _cagir(b, "DogrulamaMesaji", json::array({id, soru}), [](const json&) {});
            return;
        }
        Oturum* o = _bul(arg);
        if (!o)
            return;
        if (hedef == "DogrulamaMesaji") {
            // Whether the receiving connection is the session's viewer or its host decides the
            // role.
            if (&b == o->izleyici) {
                unsigned char h[32];
                randombytes_buf(h, sizeof h);
                // The answer is 32 random bytes. The host side sends Kabul on any DogrulamaMesaji,
                // so the content is not checked here.
                const std::string yanit = json{{"t", "yanit"}, {"h", QByteArray(reinterpret_cast<char*>(h), 32).toBase64().toStdString()}}.dump();
                _cagir(b, "DogrulamaMesaji", json::array({o->kimlik, yanit}), [](const json&) {});
            } else {
                _cagir(b, "Kabul", json::array({o->kimlik}), [this, o](const json& y) {
                    if (!y.is_object() || y.value("basarili", false) != true)
                        std::cerr << "Kabul: " << y.dump() << "\n";
                });
            }
        } else if (hedef == "BaglantiKabulEdildi") {
            if (&b == o->izleyici) {
                o->kabulUs = simdiUs();
                kurulumGecikmesi.push_back(o->kabulUs - o->basUs);
            } else {
                // Built once per process. Initialization of a function-local static is
                // thread-safe, so the worker threads can share it.
                static const std::string teklif = ornekSdp("offer");
                _cagir(b, "Sinyal", json::array({o->kimlik, "offer", teklif}), [](const json&) {});
                _cagir(b, "Sinyal", json::array({o->kimlik, "ice", ornekAday}), [](const json&) {});
                _cagir(b, "Sinyal", json::array({o->kimlik, "ice", ornekAday}), [](const json&) {});
            }
        } else if (hedef == "Sinyal") {
            if (&b == o->izleyici) {
                // The viewer replies only after it has the offer and both candidates.
                if (++o->izleyiciAldi == 3) {
                    static const std::string cevap = ornekSdp("answer");
                    _cagir(b, "Sinyal", json::array({o->kimlik, "answer", cevap}), [](const json&) {});
                    _cagir(b, "Sinyal", json::array({o->kimlik, "ice", ornekAday}), [](const json&) {});
                    _cagir(b, "Sinyal", json::array({o->kimlik, "ice", ornekAday}), [](const json&) {});
                    // Bitir follows the answer at once. The measured session ends when the host is
                    // told it has ended.
                    _cagir(b, "Bitir", json::array({o->kimlik, "KullaniciKapatti"}), [](const json&) {});
                }
            } else {
                ++o->hostAldi;
            }
        } else if (hedef == "OturumBitti") {
            // Only the host's notice completes the session; the viewer's copy is ignored.
            if (&b == o->host)
                _oturumBitti(o, true);
        } else if (hedef == "BaglantiReddedildi") {
            _ortak.oturumHata.fetch_add(1);
            _oturumBitti(o, false);
        }
    }

    Ortak& _ortak;
    int _no;
    std::vector<std::unique_ptr<HttpKanali>> _http;
    std::vector<std::unique_ptr<HubBag>> _hepsi;
    std::vector<HubBag*> _hostlar;
    std::vector<HubBag*> _izleyiciler;
    // Index of the next device in `_hepsi` whose connection set-up has not started.
    std::size_t _siradaki = 0;
    int _pencere = 64;
    QTimer* _ping = nullptr;
    QTimer* _zamanlayici = nullptr;
    QElapsedTimer _oturumSaati;
    int _oturumHedef = 0;
    int _oturumBaslayan = 0;
    double _hiz = 0;
    // Round-robin position over `_hostlar`; it persists across picks.
    std::size_t _sonrakiHost = 0;
    std::vector<std::unique_ptr<Oturum>> _bekleyenOturumlar;
    // Non-owning lookup from session id to session, filled once BaglantiIste completes.
    std::unordered_map<std::string, Oturum*> _oturumlar;
};

// Waits (without an event loop of its own) until the condition holds or the time is up.
bool bekle(const std::function<bool()>& kosul, int ms)
{
    // Polls every 20 ms in the calling thread. Returns false once `ms` has passed without the
    // condition holding.
    QElapsedTimer t;
    t.start();
    while (!kosul()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

template <typename F>
void icinde(Isci* isci, F f)
{
    // Runs `f` in the worker's thread and blocks until it returns. It must not be called from that
    // worker's own thread, or Qt deadlocks.
    QMetaObject::invokeMethod(isci, std::move(f), Qt::BlockingQueuedConnection);
}

}  // namespace

// Runs the phases in order: start the server, register every device, open every connection and
// measure memory, then run the sessions. It prints the figures and ends with the JSON line.
int main(int argc, char** argv)
{
    QCoreApplication uygulama(argc, argv);
    if (sodium_init() < 0)
        return 1;
    const QStringList a = uygulama.arguments();
    const int baglantiSayisi = std::max(1, secenek(a, "--baglanti", 10000));
    const int izleyiciSayisi = std::max(1, secenek(a, "--izleyici", 64));
    const int oturumSayisi = std::max(0, secenek(a, "--oturum", 6000));
    // The rate is read as an int, so only whole rates per second can be given.
    const double hiz = std::max(0, secenek(a, "--hiz", 0));
    const int isciSayisi = std::clamp(secenek(a, "--is-parcacigi", 2), 1, 64);
    const int pencere = std::max(1, secenek(a, "--pencere", 64));
    const int toplam = baglantiSayisi + izleyiciSayisi;

    // Each connection is one descriptor here and one in the server (which inherits this limit).
    rlim_t sinir = 0;
    // For example, 10000 hosts and 64 viewers on 2 threads need 10064 + 128 + 256 = 10448
    // descriptors.
    const rlim_t gereken = static_cast<rlim_t>(toplam) + 64 * isciSayisi + 256;
    if (!dosyaSiniriniKaldir(gereken, sinir)) {
        std::cerr << "açık dosya sınırı çok düşük: " << sinir << " < " << gereken
                  << " gerekli (ulimit -Hn ile yükseltin ya da --baglanti değerini düşürün)\n";
        return 2;
    }

    Ortak ortak;
    // Default: one source per 20000 sockets, rounded up, so 10064 sockets give 2 addresses. The
    // value is clamped to 1–250.
    ortak.kaynakSayisi = std::clamp(secenek(a, "--kaynak-adresi", (toplam + 19999) / 20000), 1, 250);

    QTemporaryDir dizin;
    // All test devices come from one address: lift the per-address limits of a public server.
    const QString ayar = dizin.filePath("bench-ayar.json");
    {
        QFile f(ayar);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"yeniCihazSiniriSaat":100000000,"istekSiniriDakika":100000000,"raporSiniriDakika":100000000,"raporAdresSiniriDakika":100000000,"muzakereSiniriDakika":100000000,"azamiAdresBaglantisi":100000000})");
    }
    QProcess sunucu;
    sunucu.setProgram(QStringLiteral(ZELVANO_SUNUCU_YOLU));
    // Port 0 lets the server choose. The first line it writes to stdout is read, and the text
    // after its last ':' is taken as the port.
    sunucu.setArguments({"--port", "0", "--veri", dizin.path(), "--ayar", ayar});
    sunucu.setProcessChannelMode(QProcess::SeparateChannels);
    sunucu.setStandardErrorFile(qEnvironmentVariableIsSet("ZELVANO_BENCH_GUNLUK")
                                    ? qEnvironmentVariable("ZELVANO_BENCH_GUNLUK")
                                    : QProcess::nullDevice());
    sunucu.start();
    // Waits up to 10 s each for the start and for the first output line.
    if (!sunucu.waitForStarted(10000) || !sunucu.waitForReadyRead(10000) || !sunucu.canReadLine()) {
        std::cerr << "sunucu başlamadı\n";
        return 1;
    }
    const QString satir = QString::fromUtf8(sunucu.readLine()).trimmed();
    ortak.port = static_cast<quint16>(satir.section(':', -1).toUInt());
    const qint64 pid = sunucu.processId();
    // A short pause lets the server settle before the empty-state memory baseline.
    QThread::msleep(300);
    const qint64 rssBos = rssKb(pid);

    std::cout << "sunucu: pid " << pid << ", port " << ortak.port << ", açık dosya sınırı " << sinir
              << ", istemci: " << isciSayisi << " iş parçacığı, " << ortak.kaynakSayisi << " kaynak adresi"
              << std::endl;

    // Threads; a host/viewer never leaves its thread, so sessions stay within one event loop.
    std::vector<std::unique_ptr<QThread>> iplikler;
    std::vector<Isci*> isciler;
    for (int i = 0; i < isciSayisi; ++i) {
        auto t = std::make_unique<QThread>();
        // Qt's dispatcher polls every socket of the thread at each turn: with
        // thousands of them the client would measure itself.
        if (!qEnvironmentVariableIsSet("ZELVANO_BENCH_QT_DAGITICI"))
            t->setEventDispatcher(new EpollOlayDagitici);
        // The worker is created here and moved to its thread. deleteLater on `finished` makes its
        // deletion happen within that thread.
        auto* isci = new Isci(ortak, i);
        isci->moveToThread(t.get());
        QObject::connect(t.get(), &QThread::finished, isci, &QObject::deleteLater);
        t->start();
        isciler.push_back(isci);
        iplikler.push_back(std::move(t));
    }
    // Closes each worker inside its own thread, stops the threads, sends the server a terminate
    // request and kills it after 10 s. Returns the given code.
    auto bitir = [&](int kod) {
        for (Isci* i : isciler)
            icinde(i, [i]() { i->kapat(); });
        for (auto& t : iplikler) {
            t->quit();
            t->wait(10000);
        }
        sunucu.terminate();
        if (!sunucu.waitForFinished(10000))
            sunucu.kill();
        return kod;
    };

    // Registration (not measured): every device gets its number.
    QElapsedTimer sure;
    sure.start();
    for (int i = 0; i < isciSayisi; ++i) {
        std::vector<int> h, v;
        // Interleaved split: worker i gets hosts i, i+T, and so on. Viewers are numbered after the
        // hosts so every sira is unique; with 10000 hosts, viewer 0 has sira 10000.
        for (int s = i; s < baglantiSayisi; s += isciSayisi)
            h.push_back(s);
        for (int s = i; s < izleyiciSayisi; s += isciSayisi)
            v.push_back(baglantiSayisi + s);
        Isci* isci = isciler[i];
        // Each worker registers its devices over 4 HTTP channels.
        QMetaObject::invokeMethod(isci, [isci, h, v]() { isci->kaydet(h, v, 4); }, Qt::QueuedConnection);
    }
    // Up to 240 s. Any failed registration aborts the run.
    if (!bekle([&] { return ortak.kayitli + ortak.hata >= toplam; }, 240000) || ortak.hata > 0) {
        std::cerr << "kayıt bitmedi: " << ortak.kayitli << "/" << toplam << ", hata " << ortak.hata << "\n";
        return bitir(1);
    }
    std::cout << "kayıt: " << toplam << " cihaz, " << sure.elapsed() / 1000.0 << " s" << std::endl;

    // Connections: negotiate, upgrade, handshake, identity; all held open.
    const qint64 sunucuCpu0 = cpuMs(pid);
    const qint64 kendiCpu0 = kendiCpuMs();
    sure.restart();
    for (Isci* isci : isciler)
        QMetaObject::invokeMethod(isci, [isci, pencere, isciSayisi]() { isci->baglan(std::max(1, pencere / isciSayisi)); },
                                  Qt::QueuedConnection);
    int sonGosterilen = 0;
    const bool baglandi = bekle(
        [&] {
            // Prints progress every 2000 new connections.
            if (ortak.bagli - sonGosterilen >= 2000) {
                sonGosterilen = ortak.bagli;
                std::cout << "  " << sonGosterilen << " bağlı, " << sure.elapsed() / 1000.0 << " s" << std::endl;
            }
            return ortak.bagli + ortak.hata >= toplam;
        },
        240000);
    const double baglanmaSn = sure.elapsed() / 1000.0;
    const qint64 sunucuCpuBaglanma = cpuMs(pid) - sunucuCpu0;
    const qint64 kendiCpuBaglanma = kendiCpuMs() - kendiCpu0;
    // The run goes on only if every connection reached the ready state.
    if (!baglandi || ortak.bagli < toplam) {
        std::cerr << "bağlantılar kurulamadı: " << ortak.bagli << "/" << toplam << ", hata " << ortak.hata << "\n";
        return bitir(1);
    }
    // Half a second of settling before the loaded memory figure.
    QThread::msleep(500);
    const qint64 rssDolu = rssKb(pid);
    std::vector<qint64> baglantiGecikmesi;
    for (Isci* i : isciler)
        icinde(i, [&, i]() { baglantiGecikmesi.insert(baglantiGecikmesi.end(), i->baglantiGecikmesi.begin(), i->baglantiGecikmesi.end()); });
    const Dagilim bg = dagilim(baglantiGecikmesi);
    std::cout << "bağlantı: " << toplam << " (" << baglantiSayisi << " varlık + " << izleyiciSayisi << " izleyici), "
              << baglanmaSn << " s, " << std::round(toplam / baglanmaSn) << "/s; gecikme ms min " << bg.enAz
              << " medyan " << bg.ortanca << " p95 " << bg.p95 << std::endl;
    std::cout << "sunucu RSS: boş " << rssBos << " KiB, dolu " << rssDolu << " KiB, bağlantı başına "
              << std::round((rssDolu - rssBos) * 10.0 / toplam) / 10 << " KiB" << std::endl;

    // Session set-ups with everyone connected.
    const qint64 sunucuCpu1 = cpuMs(pid);
    const qint64 kendiCpu1 = kendiCpuMs();
    sure.restart();
    for (int i = 0; i < isciSayisi; ++i) {
        // Sessions are shared out: 6000 over 4 workers is 1500 each; with 6001, the first worker
        // takes 1501.
        const int pay = oturumSayisi / isciSayisi + (i < oturumSayisi % isciSayisi ? 1 : 0);
        const double payHiz = hiz / isciSayisi;
        Isci* isci = isciler[i];
        QMetaObject::invokeMethod(isci, [isci, pay, payHiz]() { isci->oturumlar(pay, payHiz); }, Qt::QueuedConnection);
    }
    // With a rate, the limit is twice the nominal duration plus 60 s: 6000 at 100/s gives 180000
    // ms. The figures below are taken from whatever finished in that time.
    const int sureSiniri = hiz > 0 ? static_cast<int>(oturumSayisi / hiz * 1000 * 2) + 60000 : 180000;
    bekle([&] { return ortak.oturumTamam + ortak.oturumHata >= oturumSayisi; }, sureSiniri);
    const double oturumSn = sure.elapsed() / 1000.0;
    const qint64 sunucuCpuOturum = cpuMs(pid) - sunucuCpu1;
    const qint64 kendiCpuOturum = kendiCpuMs() - kendiCpu1;
    const qint64 rssSon = rssKb(pid);

    std::vector<qint64> kurulum, butun;
    int eksik = 0, acik = 0;
    for (Isci* i : isciler) {
        icinde(i, [&, i]() {
            kurulum.insert(kurulum.end(), i->kurulumGecikmesi.begin(), i->kurulumGecikmesi.end());
            butun.insert(butun.end(), i->oturumGecikmesi.begin(), i->oturumGecikmesi.end());
            eksik += i->eksikAktarim;
            acik += i->acikSayisi();
        });
    }
    const int tamam = ortak.oturumTamam;
    const Dagilim kg = dagilim(kurulum);
    const Dagilim og = dagilim(butun);
    // CPU as a percentage of one core: ms / (s · 1000) · 100 = ms / (s · 10), rounded to 0.1. For
    // example, 4500 ms over 3 s is 150.0.
    auto yuzde = [](qint64 cpu, double sn) { return std::round(cpu / (sn * 10.0) * 10) / 10; };
    std::cout << "oturum: " << tamam << "/" << oturumSayisi << " tamam, " << oturumSn << " s, "
              << std::round(tamam / std::max(oturumSn, 1e-3) * 10) / 10 << "/s"
              << (hiz > 0 ? " (hedef " + std::to_string(static_cast<int>(hiz)) + "/s)" : std::string()) << std::endl;
    std::cout << "kurulum gecikmesi (istek → kabul) ms: min " << kg.enAz << " medyan " << kg.ortanca << " p95 " << kg.p95
              << " p99 " << kg.p99 << " max " << kg.enCok << std::endl;
    std::cout << "oturum süresi (istek → bitti) ms: min " << og.enAz << " medyan " << og.ortanca << " p95 " << og.p95
              << std::endl;
    std::cout << "CPU (bir çekirdeğin %'si): bağlanırken sunucu " << yuzde(sunucuCpuBaglanma, baglanmaSn) << ", istemci "
              << yuzde(kendiCpuBaglanma, baglanmaSn) << "; oturumlarda sunucu " << yuzde(sunucuCpuOturum, oturumSn)
              << ", istemci " << yuzde(kendiCpuOturum, oturumSn) << std::endl;
    std::cout << "açık kalan bağlantı: " << acik << "/" << toplam << std::endl;

    json sonuc;
    sonuc["olcum"] = "sunucu";
    sonuc["baglanti"] = toplam;
    sonuc["varlik"] = baglantiSayisi;
    sonuc["izleyici"] = izleyiciSayisi;
    sonuc["acikKalan"] = acik;
    sonuc["baglanmaSaniyede"] = std::round(toplam / std::max(baglanmaSn, 1e-3) * 10) / 10;
    sonuc["baglanmaGecikmesiMs"] = bg.j();
    sonuc["rssBosKb"] = rssBos;
    sonuc["rssDoluKb"] = rssDolu;
    sonuc["rssSonKb"] = rssSon;
    sonuc["baglantiBasinaKb"] = std::round((rssDolu - rssBos) * 10.0 / toplam) / 10;
    sonuc["oturum"] = oturumSayisi;
    sonuc["oturumTamam"] = tamam;
    sonuc["eksikAktarim"] = eksik;
    sonuc["hedefHiz"] = hiz;
    sonuc["oturumKurulumuSaniyede"] = std::round(tamam / std::max(oturumSn, 1e-3) * 10) / 10;
    sonuc["kurulumGecikmesiMs"] = kg.j();
    sonuc["oturumSuresiMs"] = og.j();
    sonuc["sunucuCpuYuzde"] = {{"baglanma", yuzde(sunucuCpuBaglanma, baglanmaSn)},
                               {"oturum", yuzde(sunucuCpuOturum, oturumSn)}};
    sonuc["istemciCpuYuzde"] = {{"baglanma", yuzde(kendiCpuBaglanma, baglanmaSn)},
                                {"oturum", yuzde(kendiCpuOturum, oturumSn)}};
    sonuc["isParcacigi"] = isciSayisi;
    // Exits with 0 only if every session completed, every connection stayed open and no relay
    // count was off. The JSON line is printed after shutdown.
    const int kod = bitir(tamam == oturumSayisi && acik == toplam && eksik == 0 ? 0 : 1);
    std::cout << sonuc.dump() << std::endl;
    return kod;
}
