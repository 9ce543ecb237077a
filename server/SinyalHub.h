#pragma once
// The signalling hub "/hubs/sinyal": negotiation, connections, identity
// proof, presence, session routing and the report methods.

#include "HubBaglantisi.h"
#include "HizSiniri.h"
#include "IceSunuculari.h"
#include "KabaKuvvetKoruyucu.h"
#include "OturumKayitDefteri.h"
#include "SunucuAyarlari.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <unordered_map>

class Depo;
class HesapHizmeti;

class SinyalHub final : public QObject, public CagriIsleyici
{
    Q_OBJECT
public:
    using json = HubKodlayici::json;

    SinyalHub(Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar, HesapHizmeti& hesaplar, QObject* ust = nullptr);
    ~SinyalHub() override;

    // POST …/negotiate: a fresh connection id and a single-use token; null when full.
    json muzakere(int surum);
    // A WebSocket upgraded on the hub's path; its URL carries the token.
    // `adres` is the client's (behind a trusted proxy, the forwarded one).
    void soketKabul(std::unique_ptr<QWebSocket> soket, const QHostAddress& adres);

    CagriSonucu cagri(HubBaglantisi& b, const std::string& yontem, const json& arg) override;

    // Server going down: every running session ends with "SunucuYenidenBasladi"
    // and every connection gets a close message that allows reconnecting.
    void kapanis();
    // Administration.
    bool oturumuSonlandir(const QString& kimlik, const QString& kod);
    void cihazEngellendi(const QString& cihazNo);
    json cevrimiciCihazlar() const;
    json oturumListesi();

    std::size_t baglantiSayisi() const { return _baglantilar.size(); }
    std::size_t oturumSayisi() const { return _oturumlar.sayi(); }
    HubBaglantisi* varlik(const QString& cihazNo) const { return _varlik.value(cihazNo); }
    const KabaKuvvetKoruyucu& koruyucu() const { return _koruyucu; }
    // Bytes waiting unsent for all connections and for parties within their grace period.
    qint64 gidenTampon() const { return _giden.bayt; }

private:
    using Isleyici = CagriSonucu (SinyalHub::*)(HubBaglantisi&, const json&);
    struct YontemBilgisi
    {
        Isleyici isleyici;
        bool kimlikGerekli;
    };

    CagriSonucu _kimlikSorusuAl(HubBaglantisi& b, const json& a);
    CagriSonucu _cihazKimlikDogrula(HubBaglantisi& b, const json& a);
    CagriSonucu _istemciKimlikDogrula(HubBaglantisi& b, const json& a);
    CagriSonucu _kimlikDogrula(HubBaglantisi& b, const json& a, HubBaglantisi::KimlikTuru tur);
    CagriSonucu _baglantiIste(HubBaglantisi& b, const json& a);
    CagriSonucu _dogrulamaMesaji(HubBaglantisi& b, const json& a);
    CagriSonucu _reddet(HubBaglantisi& b, const json& a);
    CagriSonucu _kabul(HubBaglantisi& b, const json& a);
    CagriSonucu _sinyal(HubBaglantisi& b, const json& a);
    CagriSonucu _bitir(HubBaglantisi& b, const json& a);
    CagriSonucu _oturumaDon(HubBaglantisi& b, const json& a);
    CagriSonucu _telemetriGonder(HubBaglantisi& b, const json& a);
    CagriSonucu _baglantiTuruBildir(HubBaglantisi& b, const json& a);
    CagriSonucu _hataBildir(HubBaglantisi& b, const json& a);
    CagriSonucu _kotuyeKullanimBildir(HubBaglantisi& b, const json& a);
    CagriSonucu _rizaKaydet(HubBaglantisi& b, const json& a);
    CagriSonucu _planBilgisi(HubBaglantisi& b, const json& a);
    CagriSonucu _hesapDurumu(HubBaglantisi& b, const json& a);
    CagriSonucu _hesabaBagla(HubBaglantisi& b, const json& a);
    CagriSonucu _hesapKoduSorgula(HubBaglantisi& b, const json& a);
    CagriSonucu _hesapKodu(HubBaglantisi& b, const json& a, bool bagla);
    CagriSonucu _kisitsizErisimVer(HubBaglantisi& b, const json& a);
    CagriSonucu _hesapErisimiKaldir(HubBaglantisi& b, const json& a);

    void _baglantiKapandi(HubBaglantisi* b);
    void _kimlikAl(HubBaglantisi& b, const QString& cihazNo, HubBaglantisi::KimlikTuru tur);
    // Session in which `b` takes part; nullptr when there is none.
    Oturum* _taraf(HubBaglantisi& b, const json& a, std::size_t sira);
    // Passes a message to the other party of `b`, or keeps it (bounded) while
    // that party is within its grace period.
    void _karsiTarafa(Oturum& o, HubBaglantisi& b, const std::string& hedef, const json& argumanlar);
    void _kuyruguBosalt(Oturum& o, bool host);
    // Ends the session: OturumBitti(id, code) to every party still connected
    // except `haric`, the record closed, the session forgotten.
    void _bitir(Oturum& o, const QString& kod, HubBaglantisi* haric = nullptr);
    void _kaldir(Oturum& o, const QString& kod);
    void _donusBaslat(Oturum& o, bool host);
    // The session ends unaccepted: a password question its viewer never
    // answered counts against the viewer like a wrong password.
    void _terkEdildiyse(const Oturum& o);
    // Over the bound of all unsent bytes: the connections holding most are dropped.
    void _tamponAsildi();
    void _kuyruguSil(Oturum& o, bool host);
    // True when a report from `b` is over its identity's or its address's limit.
    bool _raporSiniri(HubBaglantisi& b);
    void _kayitla(const std::function<void()>& yaz);
    QString _m(HubBaglantisi& b, Metin metin) const;
    CagriSonucu _gecersiz(HubBaglantisi& b, const char* yontem) const;

    Depo& _depo;
    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    HesapHizmeti& _hesaplar;
    IceSunuculari _ice;
    KabaKuvvetKoruyucu _koruyucu;
    HizSiniri _istekSiniri;
    HizSiniri _kodSiniri;
    HizSiniri _raporKimlikSiniri;
    HizSiniri _raporAdresSiniri;
    GidenTamponToplami _giden;
    OturumKayitDefteri _oturumlar;
    std::unordered_map<std::string, YontemBilgisi> _yontemler;

    QString _belirtecYap(const QString& baglantiKimligi, qint64 son) const;
    std::optional<QString> _belirtecCoz(const QString& belirtec) const;
    std::array<unsigned char, 32> _muzakereAnahtari{};  // MAC key of connection tokens, new each start
    QHash<QString, HubBaglantisi*> _baglantilar;   // by connection id
    QHash<QString, QPointer<HubBaglantisi>> _varlik;  // presence by device number
};
