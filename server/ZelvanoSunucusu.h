#pragma once
// The server on one port: the HTTP API, the hub's negotiation and its
// WebSocket transport (Qt HttpServer hands the upgrade to us when
// handleRequest returns true without answering).

#include "HariciGiris.h"
#include "HesapHizmeti.h"
#include "HizSiniri.h"
#include "HttpYonlendirici.h"
#include "SinyalHub.h"
#include "SunucuAyarlari.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QTcpServer>

class Depo;
class Saat;

// Counts the bytes of each request so that a body over the limit is
// answered with 413 and the connection dropped before it fills memory.
class SinirliTcpSunucusu final : public QTcpServer
{
    Q_OBJECT
public:
    SinirliTcpSunucusu(qint64 sinir, qint64 bostaMs, QObject* ust = nullptr)
        : QTcpServer(ust), _sinir(sinir), _bostaMs(bostaMs) {}
    QTcpSocket* nextPendingConnection() override;
    // A whole request arrived on the socket: start counting anew.
    static void istekTamam(QTcpSocket* soket);
    // The socket now belongs to the WebSocket side.
    static void birak(QTcpSocket* soket);

private:
    qint64 _sinir;
    qint64 _bostaMs;
};

class ZelvanoSunucusu final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    ZelvanoSunucusu(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, QObject* ust = nullptr);
    ~ZelvanoSunucusu() override;

    // 0 when the address cannot be bound.
    quint16 dinle(const QHostAddress& adres, quint16 port);
    SinyalHub& hub() { return *_hub; }
    HesapHizmeti& hesaplar() { return *_hesaplar; }
    HttpYonlendirici& yonlendirici() { return _yonlendirici; }

protected:
    bool handleRequest(const QHttpServerRequest& istek, QTcpSocket* soket) override;
    void missingHandler(const QHttpServerRequest& istek, QTcpSocket* soket) override;

private:
    HttpYanit _muzakere(const HttpIstek& istek);
    void _yaz(const QHttpServerRequest& istek, QTcpSocket* soket, const HttpYanit& yanit);

    Depo& _depo;
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    HttpYonlendirici _yonlendirici;
    HizSiniri _yeniCihazSiniri;
    HizSiniri _muzakereSiniri;  // negotiations per address (IPv6 per /64)
    std::unique_ptr<HesapHizmeti> _hesaplar;
    HariciGiris* _harici;
    SinyalHub* _hub;
    SinirliTcpSunucusu* _tcp;
};
