#pragma once
// The server on one port: the HTTP API, the hub's negotiation and its
// WebSocket transport (Qt HttpServer hands the upgrade to us when
// handleRequest returns true without answering).

#include "GuvenilirVekiller.h"
#include "HariciGiris.h"
#include "HesapHizmeti.h"
#include "HizSiniri.h"
#include "HttpYonlendirici.h"
#include "SinyalHub.h"
#include "SunucuAyarlari.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QPair>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

class Depo;
class Saat;

// Accepts the TCP connections itself, before any HTTP is parsed: at most
// `azamiTcpBaglanti` at once (HTTP and hub together) and `azamiAdresBaglantisi`
// per client address (trusted proxies exempt), each closed unless a whole
// request arrives within `ilkIstekSuresiMs`. At the total bound, or when the
// process runs out of descriptors, accepting pauses (new connections wait in
// the listen queue) until a connection ends. Counts the bytes of each request
// so that a body over the limit is answered with 413 and the connection
// dropped before it fills memory.
class SinirliTcpSunucusu final : public QTcpServer
{
    Q_OBJECT
public:
    SinirliTcpSunucusu(Saat& saat, const SunucuAyarlari& ayarlar, const GuvenilirVekiller& vekiller,
                       QObject* ust = nullptr);
    ~SinirliTcpSunucusu() override;
    // Listens on its own socket: QTcpServer's accepting cannot be held back
    // (it re-arms itself with every connection taken, and at the open-file
    // limit it retries at once, for ever). QTcpServer only hands the accepted
    // sockets on to the HTTP server.
    bool dinle(const QHostAddress& adres, quint16 port);
    quint16 port() const { return _port; }
    bool hasPendingConnections() const override { return !_bekleyenler.isEmpty(); }
    QTcpSocket* nextPendingConnection() override;
    // A whole request arrived on the socket: start counting anew.
    static void istekTamam(QTcpSocket* soket);
    // The socket now belongs to the WebSocket side.
    static void birak(QTcpSocket* soket);

    qint64 baglantiSayisi() const { return _toplam; }
    bool kabulEdiyor() const { return _bildirici && _bildirici->isEnabled(); }
    // A counted connection's socket is gone: its descriptor is free again.
    void baglantiBitti(const QString& adresAnahtari);

private:
    void _kabulEt();
    QTcpSocket* _kur(int tanitici, const QString& adresAnahtari);
    void _durdur(const QString& neden);
    void _uyar(const QString& metin);

    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    const GuvenilirVekiller& _vekiller;
    qint64 _sinir;                      // TCP connections at once
    int _dinleyen = -1;                 // the listening socket
    quint16 _port = 0;
    QSocketNotifier* _bildirici = nullptr;
    QList<QPointer<QTcpSocket>> _bekleyenler;  // accepted, not yet taken by the HTTP server
    QTimer* _yenidenDene;               // after running out of descriptors
    qint64 _toplam = 0;
    QHash<QString, int> _adresler;      // open connections per address key
    qint64 _geriCevrilen = 0;           // over the per-address bound since the last log line
    qint64 _sonUyari = -1;
};

class ZelvanoSunucusu final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    ZelvanoSunucusu(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, QObject* ust = nullptr);
    ~ZelvanoSunucusu() override;

    // 0 when the address cannot be bound.
    quint16 dinle(const QHostAddress& adres, quint16 port);
    // Bounds that follow the process's open-file limit (0: none): TCP
    // connections below it with room for the database and the rest, hub
    // connections well below that. Returns what was lowered, for the log.
    static QStringList dosyaSinirinaUyarla(SunucuAyarlari& ayarlar, qint64 dosyaSiniri);
    const SinirliTcpSunucusu& tcp() const { return *_tcp; }
    SinyalHub& hub() { return *_hub; }
    HesapHizmeti& hesaplar() { return *_hesaplar; }
    HttpYonlendirici& yonlendirici() { return _yonlendirici; }

protected:
    bool handleRequest(const QHttpServerRequest& istek, QTcpSocket* soket) override;
    void missingHandler(const QHttpServerRequest& istek, QTcpSocket* soket) override;

private:
    HttpYanit _muzakere(const HttpIstek& istek);
    // The client's address: the peer's, or the forwarded one from a trusted proxy.
    QHostAddress _istemciAdresi(const QHttpServerRequest& istek) const;
    void _yaz(const QHttpServerRequest& istek, QTcpSocket* soket, const HttpYanit& yanit);

    Depo& _depo;
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    GuvenilirVekiller _vekiller;
    HttpYonlendirici _yonlendirici;
    HizSiniri _yeniCihazSiniri;
    HizSiniri _muzakereSiniri;  // negotiations per address (IPv6 per /64)
    std::unique_ptr<HesapHizmeti> _hesaplar;
    HariciGiris* _harici;
    SinyalHub* _hub;
    SinirliTcpSunucusu* _tcp;
    // Client addresses of upgraded requests (with their socket) until the hub
    // takes their WebSocket, by the peer's address and port.
    QHash<QPair<QString, quint16>, QPair<QHostAddress, QObject*>> _yukseltmeler;
};
