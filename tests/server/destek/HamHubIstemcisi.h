#pragma once
// Test support for attack tests: a bare hub client on a plain TCP socket that
// can come from a chosen loopback source (127.0.0.x), send any header (such as
// X-Forwarded-For) and stop reading, and a one-shot HTTP request from such a
// source.

#include "destek/SunucuTestOrtami.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpSocket>

#include <memory>
#include <optional>

using Basliklar = QList<QPair<QByteArray, QByteArray>>;

struct HamYanit
{
    int durum = 0;  // 0: no answer
    QByteArray govde;
    json zarf;
};

// One HTTP/1.1 request from `kaynak`, waited for (at most `ms`).
HamYanit hamHttp(const QString& taban, const QByteArray& yontem, const QString& yol, const QByteArray& govde = {},
                 const QHostAddress& kaynak = QHostAddress::LocalHost, const Basliklar& basliklar = {}, int ms = 10000);

// A TCP connection from `kaynak` to the server that sends nothing.
std::unique_ptr<QTcpSocket> bostaBaglanti(const QString& taban, const QHostAddress& kaynak);

class HamHubIstemcisi
{
public:
    explicit HamHubIstemcisi(QString taban, QHostAddress kaynak = QHostAddress::LocalHost, Basliklar basliklar = {})
        : _taban(std::move(taban)), _kaynak(std::move(kaynak)), _basliklar(std::move(basliklar))
    {
    }

    // Negotiates and upgrades (both from the same source, with the same
    // headers); with `elSikisma` the given handshake record is sent and its
    // answer awaited.
    bool baglan(const QByteArray& elSikisma = "{\"protocol\":\"json\",\"version\":1}");
    // The answer to the handshake (`{}` or one with "error").
    const json& elSikismaYaniti() const { return _elSikismaYaniti; }
    bool acik() const { return _s.state() == QAbstractSocket::ConnectedState; }
    // One masked text frame.
    void gonder(const QByteArray& veri);
    // An invocation and its completion; none when the connection ended or time ran out.
    std::optional<json> tamamlama(const std::string& yontem, const json& arg, int ms = 5000);
    // The completion's result (null when there is none or on error).
    json cagir(const std::string& yontem, const json& arg = json::array());
    // An invocation without an id: no completion is sent.
    void bildir(const std::string& yontem, const json& arg);
    json kimlikKanitla(const TestCihazi& c, bool cihaz = true);
    // Waits for a server-to-client invocation and returns its arguments.
    std::optional<json> olay(const std::string& hedef, int ms = 5000);
    // Reads no more: the kernel's receive window stays small and full.
    void okumayiBirak();
    // The server closed the connection (noticed only while reading).
    bool kapandiMi(int ms = 0);
    QTcpSocket& soket() { return _s; }

private:
    std::optional<json> _kayit(int ms);
    bool _cerceve();
    void _oku();

    QString _taban;
    QHostAddress _kaynak;
    Basliklar _basliklar;
    QTcpSocket _s;
    QByteArray _gelen, _metin;
    std::vector<json> _bekleyen;  // records that arrived while waiting for something else
    json _elSikismaYaniti;
    int _no = 0;
    bool _okuma = true;
};
