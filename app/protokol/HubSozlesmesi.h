#pragma once
// The signalling hub's wire contract: method and event names, end codes and
// the payloads, shared by the host, the viewer, the reference server and the tests.
#include "protokol/JsonOku.h"

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace HubSozlesmesi {

using json = nlohmann::ordered_json;

// Client-to-server methods.
namespace Yontem {
inline constexpr const char* KimlikSorusuAl = "KimlikSorusuAl";
inline constexpr const char* CihazKimlikDogrula = "CihazKimlikDogrula";
inline constexpr const char* IstemciKimlikDogrula = "IstemciKimlikDogrula";
inline constexpr const char* BaglantiIste = "BaglantiIste";
inline constexpr const char* DogrulamaMesaji = "DogrulamaMesaji";
inline constexpr const char* Reddet = "Reddet";
inline constexpr const char* Kabul = "Kabul";
inline constexpr const char* Sinyal = "Sinyal";
inline constexpr const char* Bitir = "Bitir";
inline constexpr const char* OturumaDon = "OturumaDon";
inline constexpr const char* TelemetriGonder = "TelemetriGonder";
inline constexpr const char* BaglantiTuruBildir = "BaglantiTuruBildir";
inline constexpr const char* HataBildir = "HataBildir";
inline constexpr const char* KotuyeKullanimBildir = "KotuyeKullanimBildir";
inline constexpr const char* RizaKaydet = "RizaKaydet";
inline constexpr const char* PlanBilgisi = "PlanBilgisi";
inline constexpr const char* HesapDurumu = "HesapDurumu";
inline constexpr const char* HesabaBagla = "HesabaBagla";
inline constexpr const char* HesapKoduSorgula = "HesapKoduSorgula";
inline constexpr const char* HesapErisimiKaldir = "HesapErisimiKaldir";
inline constexpr const char* KisitsizErisimVer = "KisitsizErisimVer";
}  // namespace Yontem

// Server-to-client events.
namespace Olay {
inline constexpr const char* BaglantiIstegi = "BaglantiIstegi";
inline constexpr const char* DogrulamaMesaji = "DogrulamaMesaji";
inline constexpr const char* BaglantiKabulEdildi = "BaglantiKabulEdildi";
inline constexpr const char* Sinyal = "Sinyal";
inline constexpr const char* OturumBitti = "OturumBitti";
inline constexpr const char* BaglantiReddedildi = "BaglantiReddedildi";
inline constexpr const char* KimlikIptal = "KimlikIptal";
inline constexpr const char* KimlikBaskaBaglantida = "KimlikBaskaBaglantida";
// To a viewer: its account was linked to the host of its running session.
inline constexpr const char* HesapCihazaBaglandi = "HesapCihazaBaglandi";
}  // namespace Olay

// Rejection and end codes.
namespace Kod {
inline constexpr const char* ParolaHatali = "ParolaHatali";
inline constexpr const char* Reddedildi = "Reddedildi";
inline constexpr const char* Mesgul = "Mesgul";
inline constexpr const char* KullaniciYok = "KullaniciYok";
inline constexpr const char* GuncellemeGerekli = "GuncellemeGerekli";
inline constexpr const char* HostKapatti = "HostKapatti";
inline constexpr const char* HostYukseltiliyor = "HostYukseltiliyor";
inline constexpr const char* KullaniciKapatti = "KullaniciKapatti";
inline constexpr const char* BaglantiKurulamadi = "BaglantiKurulamadi";
inline constexpr const char* ZamanAsimi = "ZamanAsimi";
inline constexpr const char* BaglantiKoptu = "BaglantiKoptu";
inline constexpr const char* HostBaglantisiKoptu = "HostBaglantisiKoptu";
inline constexpr const char* IstemciBaglantisiKoptu = "IstemciBaglantisiKoptu";
inline constexpr const char* YoneticiSonlandirdi = "YoneticiSonlandirdi";
inline constexpr const char* CihazEngellendi = "CihazEngellendi";
inline constexpr const char* SunucuYenidenBasladi = "SunucuYenidenBasladi";
inline constexpr const char* KotuyeKullanimBildirildi = "KotuyeKullanimBildirildi";
}  // namespace Kod

// Connection parameters.
struct BaglantiAyarlari {
  std::chrono::milliseconds muzakereSuresi{15000};
  // The first reconnect delays; after them, when `surekli`, attempts go on for as
  // long as the process runs, doubling up to `tavan`, each ±`sapma` at random so
  // that thousands of devices do not all return at once.
  std::vector<std::chrono::milliseconds> yenidenBaglanmaGecikmeleri;
  bool surekli = false;
  std::chrono::milliseconds tavan{60000};
  double sapma = 0.2;
  std::chrono::milliseconds sunucuZamanAsimi{30000};
  std::chrono::milliseconds canliTutma{15000};
};
// Delay before reconnect attempt `deneme` (0 first); none: give up.
// `rastgele` is a number in [0, 1).
std::optional<std::chrono::milliseconds> yenidenBaglanmaGecikmesi(const BaglantiAyarlari& a, int deneme, double rastgele);
BaglantiAyarlari hostAyarlari();
BaglantiAyarlari goruntuleyiciAyarlari();
// sunucuKoku + "/hubs/sinyal?dil=" + language code.
QString hubAdresi(const QString& sunucuKoku, const QString& dilKodu);

// "BaglantiIstegi" payload with its defaults.
struct BaglantiIstegiMesaji {
  QString oturumKimligi;
  QString istemciAdi;  // translated "Bilinmeyen" when absent
  std::optional<QString> istemciCihazNo;
  bool personelMi = false;
  bool hesapMi = false;
  bool ayniHesap = false;
  std::optional<qint64> hesapId;
  bool dosyaIzinli = true;  // only an explicit false forbids
  // None when the map has no session id.
  static std::optional<BaglantiIstegiMesaji> coz(const json& harita);
};

// ICE servers of "BaglantiKabulEdildi": only "urls", "username" and "credential" are kept.
json iceSunuculari(const json& liste);

// "DogrulamaMesaji" texts.
QString soruMetni(const QString& nonce);
QString yanitMetni(const QString& kanit);
// The nonce of a question; none for anything else.
std::optional<QString> soruCoz(const QString& metin);
// The proof of an answer (empty when it carries none); none for anything else.
std::optional<QString> yanitCoz(const QString& metin);

// Candidate JSON text of "Sinyal" kind "ice"; none without a candidate text.
std::optional<QString> adayMetni(const QString& aday, const std::optional<QString>& sdpMid,
                                 std::optional<int> sdpMLineIndex);

// A remote candidate of "Sinyal" kind "ice" (sdpMLineIndex -1 when null).
struct Aday {
  QString candidate;
  QString sdpMid;
  int sdpMLineIndex = -1;
};
std::optional<Aday> adayCoz(const QString& metin);

using JsonOku::metin;
using JsonOku::tamsayi;

}  // namespace HubSozlesmesi

// What the host keeps of the hub's "PlanBilgisi" answer.
struct PlanOzet {
  bool reklamsiz = false;
  static PlanOzet json(const nlohmann::ordered_json& j) {
    PlanOzet p;
    p.reklamsiz = JsonOku::dogruMu(j, "reklamsiz");
    return p;
  }
};
