#include "ZelvanoSunucusu.h"

#include "ApiUclari.h"
#include "Depo.h"
#include "Gunluk.h"
#include "PortalUclari.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {
const char* const sayacOzelligi = "zelvanoAlinan";
const char* const reddedildiOzelligi = "zelvanoReddedildi";

const char* const dilOzelligi = "zelvanoDil";

QTimer* bostaZamanlayici(QTcpSocket* s) { return s->findChild<QTimer*>(QStringLiteral("zelvanoBosta")); }

// The Accept-Language of a request whose head is in `veri`, if it is there:
// an answer given before the HTTP server has parsed anything still speaks
// the client's language.
std::optional<Dil> basliktakiDil(const QByteArray& veri)
{
    const int son = veri.indexOf("\r\n\r\n");
    const QByteArray bas = (son < 0 ? veri : veri.left(son)).toLower();
    const int i = bas.indexOf("\naccept-language:");
    if (i < 0)
        return std::nullopt;
    const int satirSonu = bas.indexOf('\r', i + 1);
    const int basla = i + int(qstrlen("\naccept-language:"));
    return Metinler::dilSec(veri.mid(basla, satirSonu < 0 ? -1 : satirSonu - basla).trimmed());
}

Dil erkenDil(QTcpSocket* s)
{
    const QVariant v = s->property(dilOzelligi);
    return v.isValid() ? static_cast<Dil>(v.toInt()) : Dil::en;
}
}  // namespace

QTcpSocket* SinirliTcpSunucusu::nextPendingConnection()
{
    QTcpSocket* s = QTcpServer::nextPendingConnection();
    if (!s)
        return s;
    s->setProperty(sayacOzelligi, qint64(0));
    // Small request/answer messages: no Nagle delay.
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const qint64 sinir = _sinir + 16 * 1024;  // room for the request line and headers
    // Connected before the HTTP server's own handler, so it runs first.
    connect(s, &QTcpSocket::readyRead, s, [s, sinir]() {
        if (s->property(reddedildiOzelligi).toBool())
            return;
        if (!s->property(dilOzelligi).isValid())
            if (const auto dil = basliktakiDil(s->peek(8192)))
                s->setProperty(dilOzelligi, int(*dil));
        const qint64 alinan = s->property(sayacOzelligi).toLongLong() + s->bytesAvailable();
        s->setProperty(sayacOzelligi, alinan);
        if (alinan <= sinir)
            return;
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
        QTimer::singleShot(2000, s, [s]() { s->abort(); });
    });
    auto* bosta = new QTimer(s);
    bosta->setObjectName(QStringLiteral("zelvanoBosta"));
    bosta->setSingleShot(true);
    connect(bosta, &QTimer::timeout, s, [s]() { s->abort(); });
    bosta->start(static_cast<int>(_bostaMs));
    return s;
}

void SinirliTcpSunucusu::istekTamam(QTcpSocket* soket)
{
    soket->setProperty(sayacOzelligi, qint64(0));
    soket->setProperty(dilOzelligi, QVariant());
    if (QTimer* z = bostaZamanlayici(soket))
        z->start();
}

void SinirliTcpSunucusu::birak(QTcpSocket* soket)
{
    delete bostaZamanlayici(soket);
}

ZelvanoSunucusu::ZelvanoSunucusu(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, QObject* ust)
    : QAbstractHttpServer(ust),
      _depo(depo),
      _saat(saat),
      _ayarlar(ayarlar),
      _yeniCihazSiniri(saat, 3'600'000, ayarlar.yeniCihazSiniriSaat),
      _muzakereSiniri(saat, 60'000, ayarlar.muzakereSiniriDakika),
      _hesaplar(std::make_unique<HesapHizmeti>(depo, saat, ayarlar)),
      _harici(new HariciGiris(*_hesaplar, depo, saat, ayarlar, this)),
      _hub(new SinyalHub(depo, saat, ayarlar, *_hesaplar, this)),
      _tcp(new SinirliTcpSunucusu(ayarlar.azamiGovde, ayarlar.httpBostaMs, this))
{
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
            if (ws)
                _hub->soketKabul(std::move(ws));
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
    if (!_tcp->listen(adres, port))
        return 0;
    bind(_tcp);
    return _tcp->serverPort();
}

HttpYanit ZelvanoSunucusu::_muzakere(const HttpIstek& istek)
{
    if (!_muzakereSiniri.izinVer(adresAnahtari(istek.adres)))
        return HttpYanit::hata(429, Metinler::metin(Metin::CokFazlaIstek, istek.dil));
    bool tamam = false;
    const int surum = istek.sorgu.queryItemValue(QStringLiteral("negotiateVersion")).toInt(&tamam);
    const auto yanit = _hub->muzakere(tamam ? surum : 0);
    if (yanit.is_null())
        return HttpYanit::hata(503, Metinler::metin(Metin::SunucuDolu, istek.dil));
    return HttpYanit::json(200, yanit);
}

bool ZelvanoSunucusu::handleRequest(const QHttpServerRequest& istek, QTcpSocket* soket)
{
    if (soket->property(reddedildiOzelligi).toBool())
        return true;
    const QString yol = istek.url().path();
    if (istek.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Only the hub path upgrades; anything else gets 404 from missingHandler.
        if (yol != QLatin1String("/hubs/sinyal") || istek.method() != QHttpServerRequest::Method::Get)
            return false;
        SinirliTcpSunucusu::birak(soket);
        return true;
    }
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
    default: h.yontem = "OTHER"; break;
    }
    h.yol = yol;
    h.sorgu = istek.query();
    h.govde = istek.body();
    h.dil = Metinler::dilSec(istek.value("accept-language"));
    h.adres = istek.remoteAddress();
    h.yetki = istek.value("authorization");
    HttpYanit y = h.govde.size() > _ayarlar.azamiGovde
                      ? HttpYanit::hata(413, Metinler::metin(Metin::GovdeCokBuyuk, h.dil))
                      : _yonlendirici.yonlendir(h);
    _yaz(istek, soket, y);
    return true;
}

void ZelvanoSunucusu::missingHandler(const QHttpServerRequest& istek, QTcpSocket* soket)
{
    _yaz(istek, soket,
         HttpYanit::hata(404, Metinler::metin(Metin::BulunamadiYol, Metinler::dilSec(istek.value("accept-language")))));
}

void ZelvanoSunucusu::_yaz(const QHttpServerRequest& istek, QTcpSocket* soket, const HttpYanit& yanit)
{
    QHttpServerResponder r = makeResponder(istek, soket);
    r.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(yanit.durum));
    r.writeHeader("Content-Type", yanit.tur);
    r.writeHeader("Content-Length", QByteArray::number(yanit.govde.size()));
    r.writeHeader("Cache-Control", "no-store");
    for (const auto& [a, d] : yanit.basliklar)
        r.writeHeader(a, d);
    r.writeBody(yanit.govde);
}
