#pragma once
// One WebSocket connection of the hub: handshake, records, completions,
// keep-alive ping and the silence time-out. What the invocations mean is
// the hub's business (CagriIsleyici).

#include "HubKodlayici.h"
#include "Metinler.h"
#include "Saat.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QWebSocket>

#include <memory>
#include <optional>

class HubBaglantisi;

struct CagriSonucu
{
    enum class Tur { deger, bos, hata } tur = Tur::bos;
    HubKodlayici::json deger;
    std::string hataMetni;

    static CagriSonucu ile(HubKodlayici::json d) { return {Tur::deger, std::move(d), {}}; }
    static CagriSonucu bosSonuc() { return {Tur::bos, {}, {}}; }
    static CagriSonucu hata(std::string m) { return {Tur::hata, {}, std::move(m)}; }
};

class CagriIsleyici
{
public:
    virtual ~CagriIsleyici() = default;
    virtual CagriSonucu cagri(HubBaglantisi& baglanti, const std::string& yontem, const HubKodlayici::json& arg) = 0;
};

// Unsent bytes of all hub connections together, against their common bound.
struct GidenTamponToplami
{
    qint64 bayt = 0;
    qint64 sinir = 0;  // 0: none
};

struct HubBaglantiAyari
{
    qint64 azamiMesaj;
    qint64 pingAraligiMs;
    qint64 istemciZamanAsimiMs;
    qint64 elSikismaSuresiMs;
    qint64 azamiGidenTampon = 0;               // unsent bytes before the connection is dropped; 0: none
    GidenTamponToplami* gidenToplam = nullptr;  // shared by all connections, if any
};

class HubBaglantisi final : public QObject
{
    Q_OBJECT
public:
    enum class KimlikTuru { yok, cihaz, istemci };

    // `adres` is the client's (behind a trusted proxy not the peer's).
    HubBaglantisi(std::unique_ptr<QWebSocket> soket, QString baglantiKimligi, QHostAddress adres, Dil dil,
                  QString erisimBelirteci, Saat& saat, const HubBaglantiAyari& ayar, CagriIsleyici& isleyici,
                  QObject* ust = nullptr);
    ~HubBaglantisi() override;

    const QString& kimlik() const { return _kimlik; }
    QHostAddress adres() const { return _adres; }
    QString adresMetni() const { return _adres.toString(); }
    // The key of per-address limits (IPv6 by its /64).
    const QString& adresAnahtari() const { return _adresAnahtari; }
    Dil dil() const { return _dil; }
    const QString& erisimBelirteci() const { return _belirtec; }
    bool acik() const { return _durum == Durum::acik; }

    // Identity proven on this connection.
    KimlikTuru kimlikTuru = KimlikTuru::yok;
    QString cihazNo;
    // Account of a valid access token given when the connection opened.
    std::optional<qint64> hesapId;
    QString hesapAdi;
    // Outstanding challenge (single use).
    QString soru;
    QString soruNo;
    qint64 soruSonu = 0;

    // Server-to-client invocation; dropped silently when the connection is not open.
    void olay(const std::string& hedef, const HubKodlayici::json& argumanlar = HubKodlayici::json::array());
    // Sends the close message and closes. Emits kapandi once.
    void kapat(const QString& hata, bool yenidenBaglanabilir);
    // Bytes waiting unsent for this client.
    qint64 gidenTampon() const { return _sayilan; }
    // Drops the connection of a client that does not read: soon, not now (the
    // caller may be walking the sessions of this connection). What waits for
    // it stops counting at once.
    void tikandi(const QString& neden);

signals:
    void kapandi(HubBaglantisi* baglanti);
    // The unsent bytes of all connections passed their common bound.
    void toplamTamponAsildi();

private:
    enum class Durum { elSikisma, acik, kapali };
    void _metinGeldi(const QString& metin);
    void _kayit(const std::string& kayit);
    void _gonder(const QByteArray& kayit);
    void _sessizlikKur();
    void _pingKur();
    void _bitti();
    void _tamponSay();

    std::unique_ptr<QWebSocket> _soket;
    QString _kimlik;
    QHostAddress _adres;
    QString _adresAnahtari;
    Dil _dil;
    QString _belirtec;
    Saat& _saat;
    HubBaglantiAyari _ayar;
    CagriIsleyici& _isleyici;
    HubKodlayici::Okuyucu _okuyucu;
    Durum _durum = Durum::elSikisma;
    bool _bildirildi = false;
    bool _yavas = false;
    qint64 _sayilan = 0;  // this connection's share of the shared total
    Zamanlayici _ping;
    Zamanlayici _sessizlik;
};
