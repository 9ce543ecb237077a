#pragma once
// The account portal: "/api/portal/…" (sign-in, tokens, the account's lists,
// address-book writes, pairing codes) and the browser sign-in page
// "/uygulama-giris" with its loopback return.

#include "HttpYonlendirici.h"

#include <functional>

class Depo;
class HariciGiris;
class HesapHizmeti;
class Saat;
struct SunucuAyarlari;

namespace PortalUclari {

// Field limits of an address-book entry.
inline constexpr int takmaAdSiniri = 100;
inline constexpr int grupSiniri = 100;
inline constexpr int notSiniri = 2000;

// `cevrimici` tells whether a device number has a presence on the hub.
// `harici` may be null (no outside provider).
void kaydet(HttpYonlendirici& y, HesapHizmeti& hesaplar, Depo& depo, Saat& saat, const SunucuAyarlari& ayarlar,
            std::function<bool(const QString&)> cevrimici, HariciGiris* harici = nullptr);

// Pieces of the sign-in pages, shared with the outside provider's return.
QString htmlKacis(const QString& s);
HttpYanit sayfa(int durum, const QString& baslik, const QString& govde, Dil dil);
HttpYanit hataSayfasi(int durum, const QString& metin, Dil dil);
// 303 to the app's loopback address with "durum" and "kod".
HttpYanit uygulamayaDon(const QString& donus, const QString& durum, const QString& kod);

// Where the browser goes back to: only plain http on this computer's loopback.
// Empty when the request's "donus" / "port" do not name such an address.
QString donusAdresi(const QUrlQuery& sorgu);

}  // namespace PortalUclari
