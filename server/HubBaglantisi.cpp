/*
 * Drives one hub connection over a WebSocket. Text frames go through the record reader, and the
 * first record must be the handshake. After it, each record is decoded and invocations are passed
 * to the CagriIsleyici; the result goes back as a completion when the client gave an invocation
 * id. Two timers run beside this: the silence timer closes a client that stays quiet, and the ping
 * timer sends keep-alives once the handshake has succeeded. Every send recounts this connection's
 * unsent bytes and its share of the total shared by all connections, and each way of closing ends
 * in _bitti.
 */
#include "HubBaglantisi.h"

#include "Gunluk.h"
#include "HizSiniri.h"

using HubKodlayici::json;

// The reader's record limit and the socket's message and frame limits all take azamiMesaj, so one
// value bounds both a single WebSocket message and a single hub record.
HubBaglantisi::HubBaglantisi(std::unique_ptr<QWebSocket> soket, QString baglantiKimligi, QHostAddress adres, Dil dil,
                             QString erisimBelirteci, Saat& saat, const HubBaglantiAyari& ayar,
                             CagriIsleyici& isleyici, QObject* ust)
    : QObject(ust),
      _soket(std::move(soket)),
      _kimlik(std::move(baglantiKimligi)),
      _adres(std::move(adres)),
      _adresAnahtari(::adresAnahtari(_adres)),
      _dil(dil),
      _belirtec(std::move(erisimBelirteci)),
      _saat(saat),
      _ayar(ayar),
      _isleyici(isleyici),
      _okuyucu(ayar.azamiMesaj)
{
    // Qt refuses incoming data past these sizes by closing the socket with CloseCodeTooMuchData,
    // which the disconnected handler below writes to the log.
    _soket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(ayar.azamiMesaj));
    _soket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(ayar.azamiMesaj));
    connect(_soket.get(), &QWebSocket::textMessageReceived, this, &HubBaglantisi::_metinGeldi);
    // bytesWritten fires as the socket drains, so the unsent count and the shared total fall again
    // as the client reads.
    connect(_soket.get(), &QWebSocket::bytesWritten, this, &HubBaglantisi::_tamponSay);
    connect(_soket.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) {
        // Binary frames end the connection; kapat sends the hub close message only when the
        // handshake has already completed.
        kapat(QStringLiteral("Binary messages are not supported; use the text transfer format."), false);
    });
    connect(_soket.get(), &QWebSocket::disconnected, this, [this]() {
        if (_soket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            gunluk(QStringLiteral("bağlantı %1: mesaj sınırı aşıldı").arg(_kimlik));
        // This also runs after kapat has closed the socket; _bitti's flag keeps kapandi to a
        // single emission.
        _bitti();
    });
    // Until the handshake arrives the silence time-out is the handshake time.
    _sessizlik.kur(_saat, _ayar.elSikismaSuresiMs, [this]() {
        kapat(QStringLiteral("Handshake was not received in time."), false);
    });
}

// Takes this connection's last counted share out of the shared total, so the total stays the sum
// over live connections. Disconnecting before abort keeps the disconnected handler from calling
// _bitti and emitting kapandi from an object being destroyed.
HubBaglantisi::~HubBaglantisi()
{
    if (_ayar.gidenToplam)
        _ayar.gidenToplam->bayt -= _sayilan;
    if (_soket) {
        _soket->disconnect(this);
        _soket->abort();
    }
}

// One text frame can carry several records, or only part of one; the reader keeps the unfinished
// tail for the next frame.
void HubBaglantisi::_metinGeldi(const QString& metin)
{
    if (_durum == Durum::kapali)
        return;
    std::vector<std::string> kayitlar;
    // False means a record, finished or still growing, passed azamiMesaj bytes.
    if (!_okuyucu.ekle(metin.toUtf8(), kayitlar)) {
        kapat(QStringLiteral("Message too large."), false);
        return;
    }
    for (const std::string& k : kayitlar) {
        // Handling one record (a close message, an error, a handler that closes) can close the
        // connection, and the records after it are then dropped.
        if (_durum == Durum::kapali)
            return;
        _kayit(k);
    }
}

void HubBaglantisi::_kayit(const std::string& kayit)
{
    // The first record must be the handshake: an error reply is sent and the connection closed. On
    // success the silence timer switches from the handshake time to the client time-out and
    // pinging starts.
    if (_durum == Durum::elSikisma) {
        if (const auto hata = HubKodlayici::elSikismaCoz(kayit)) {
            _gonder(HubKodlayici::elSikismaYaniti(hata));
            kapat(QString::fromStdString(*hata), false);
            return;
        }
        _durum = Durum::acik;
        _gonder(HubKodlayici::elSikismaYaniti());
        _sessizlikKur();
        _pingKur();
        return;
    }
    // Any record after the handshake counts as the client being alive, even a ping or one that
    // then fails to parse.
    _sessizlikKur();
    HubKodlayici::Mesaj m;
    if (const auto hata = HubKodlayici::coz(kayit, m)) {
        kapat(QStringLiteral("Invalid message: %1").arg(QString::fromStdString(*hata)), false);
        return;
    }
    switch (m.tur) {
    case HubKodlayici::Cagri: {
        // Invocations with non-empty streamIds get an error completion and are never passed to the
        // handler.
        if (m.akisKimlikleriVar) {
            if (m.cagriKimligi)
                _gonder(HubKodlayici::hata(*m.cagriKimligi, "Streaming is not supported."));
            return;
        }
        CagriSonucu s;
        // An exception from the handler is logged with the target and turned into the localized
        // server error text, so the client still gets a completion.
        try {
            s = _isleyici.cagri(*this, m.hedef, m.argumanlar);
        } catch (const std::exception& e) {
            gunluk(QStringLiteral("bağlantı %1: %2 çağrısında hata: %3")
                       .arg(_kimlik, gunlukAlani(QString::fromStdString(m.hedef)), QString::fromUtf8(e.what())));
            s = CagriSonucu::hata(Metinler::metin(Metin::SunucuHatasi, _dil).toStdString());
        }
        // Without an invocation id the client wants no completion. The handler may also have
        // closed this connection, and then nothing is sent.
        if (!m.cagriKimligi || _durum != Durum::acik)
            return;
        switch (s.tur) {
        case CagriSonucu::Tur::deger:
            _gonder(HubKodlayici::sonuc(*m.cagriKimligi, s.deger));
            break;
        case CagriSonucu::Tur::bos:
            _gonder(HubKodlayici::bosSonuc(*m.cagriKimligi));
            break;
        case CagriSonucu::Tur::hata:
            _gonder(HubKodlayici::hata(*m.cagriKimligi, s.hataMetni));
            break;
        }
        return;
    }
    case HubKodlayici::AkisCagrisi:
        if (m.cagriKimligi)
            _gonder(HubKodlayici::hata(*m.cagriKimligi, "Streaming is not supported."));
        return;
    // Pings serve only to rearm the silence timer, done above. A cancellation has nothing to act
    // on because each invocation is answered before the next record is read.
    case HubKodlayici::Ping:
    case HubKodlayici::CagriIptali:
        return;
    // A close from the client closes the socket normally without sending a close message back.
    case HubKodlayici::Kapat:
        _durum = Durum::kapali;
        _soket->close(QWebSocketProtocol::CloseCodeNormal);
        _bitti();
        return;
    default:
        // Types a client is not expected to send, such as completions and stream items, and
        // unknown numbers close the connection with an error.
        kapat(QStringLiteral("Unsupported message type %1.").arg(m.tur), false);
        return;
    }
}

// Nothing is sent once the socket is gone or not connected, or after tikandi has marked the
// connection slow. A slow connection must not add further bytes to the buffers.
void HubBaglantisi::_gonder(const QByteArray& kayit)
{
    if (!_soket || _soket->state() != QAbstractSocket::ConnectedState || _yavas)
        return;
    _soket->sendTextMessage(QString::fromUtf8(kayit));
    _tamponSay();
    // A client that does not read would make us buffer without end.
    if (_ayar.azamiGidenTampon > 0 && _sayilan > _ayar.azamiGidenTampon) {
        tikandi(QStringLiteral("istemci okumuyor"));
        return;
    }
    // A shared limit of 0 means no bound. Going past it only emits the signal and leaves the
    // action to its receiver.
    if (_ayar.gidenToplam && _ayar.gidenToplam->sinir > 0 && _ayar.gidenToplam->bayt > _ayar.gidenToplam->sinir)
        emit toplamTamponAsildi();
}

// Moves this connection's share of the shared total from the last count to the socket's current
// bytesToWrite, so the total changes only by the difference. Example: last count 300 and now 120
// lower the total by 180. Once the connection is slow the count is forced to 0, which takes its
// whole share out at once.
void HubBaglantisi::_tamponSay()
{
    const qint64 simdi = _yavas || !_soket ? 0 : _soket->bytesToWrite();
    if (_ayar.gidenToplam)
        _ayar.gidenToplam->bayt += simdi - _sayilan;
    _sayilan = simdi;
}

void HubBaglantisi::tikandi(const QString& neden)
{
    // Only the first call acts; later calls return here.
    if (_yavas)
        return;
    _yavas = true;
    _tamponSay();
    gunluk(QStringLiteral("bağlantı %1: %2, kesiliyor").arg(_kimlik, neden));
    // No close message is sent, since _gonder drops everything once _yavas is set. The queued
    // lambda runs from the event loop, after the caller has returned.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            _durum = Durum::kapali;
            // abort discards the unsent bytes instead of waiting to flush them to a client that is
            // not reading.
            _soket->abort();
            _bitti();
        },
        Qt::QueuedConnection);
}

void HubBaglantisi::olay(const std::string& hedef, const json& argumanlar)
{
    // During the handshake nothing may go out ahead of the handshake reply, so events are dropped
    // then as well as after closing.
    if (_durum != Durum::acik)
        return;
    _gonder(HubKodlayici::cagri(hedef, argumanlar));
}

void HubBaglantisi::_sessizlikKur()
{
    // Each call rearms the same timer, so the client must send something within
    // istemciZamanAsimiMs of its last record. The close that follows allows reconnecting.
    _sessizlik.kur(_saat, _ayar.istemciZamanAsimiMs, [this]() {
        gunluk(QStringLiteral("bağlantı %1: istemci zaman aşımı").arg(_kimlik));
        kapat(QStringLiteral("Server timeout elapsed without receiving a message from the client."), true);
    });
}

void HubBaglantisi::_pingKur()
{
    // The timer rearms itself after each ping; _bitti stops it, which ends the chain.
    _ping.kur(_saat, _ayar.pingAraligiMs, [this]() {
        _gonder(HubKodlayici::ping());
        _pingKur();
    });
}

void HubBaglantisi::kapat(const QString& hata, bool yenidenBaglanabilir)
{
    // Setting the state to closed before anything else makes later calls, and the disconnected
    // path, return early or skip the close message.
    if (_durum == Durum::kapali)
        return;
    const bool elSikismaYapildi = _durum == Durum::acik;
    _durum = Durum::kapali;
    if (elSikismaYapildi)
        _gonder(HubKodlayici::kapat(hata.isEmpty() ? std::nullopt : std::optional(hata.toStdString()),
                                    yenidenBaglanabilir));
    if (!hata.isEmpty())
        gunluk(QStringLiteral("bağlantı %1 kapatıldı: %2").arg(_kimlik, hata));
    // The reason travels in the hub's close message; the WebSocket closes normally.
    _soket->close(QWebSocketProtocol::CloseCodeNormal);
    _bitti();
}

void HubBaglantisi::_bitti()
{
    // Reached from kapat, the disconnected signal, a client close and tikandi's abort, often from
    // several of them for one connection. The timers are stopped every time, but kapandi is
    // emitted only on the first call.
    _durum = Durum::kapali;
    _ping.durdur();
    _sessizlik.durdur();
    if (_bildirildi)
        return;
    _bildirildi = true;
    emit kapandi(this);
}
