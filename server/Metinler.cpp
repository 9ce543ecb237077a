#include "Metinler.h"

#include <QList>

#include <array>

namespace {
struct Cift
{
    Metin m;
    const char* tr;
    const char* en;
};

constexpr std::array tablo{
    Cift{Metin::GecersizJson, "İstek gövdesi geçerli JSON değil.", "The request body is not valid JSON."},
    Cift{Metin::GovdeNesneDegil, "İstek gövdesi bir JSON nesnesi olmalı.", "The request body must be a JSON object."},
    Cift{Metin::GovdeCokBuyuk, "İstek gövdesi çok büyük.", "The request body is too large."},
    Cift{Metin::AlanEksik, "\"{0}\" alanı eksik ya da türü yanlış.", "The field \"{0}\" is missing or has the wrong type."},
    Cift{Metin::AlanCokUzun, "\"{0}\" alanı en çok {1} karakter olabilir.", "The field \"{0}\" may have at most {1} characters."},
    Cift{Metin::GecersizAnahtar, "Açık anahtar geçersiz: 32 baytlık bir Ed25519 anahtarının base64 metni bekleniyor.",
         "Invalid public key: the base64 text of a 32-byte Ed25519 key is expected."},
    Cift{Metin::CihazEngellendi, "Bu cihaz engellendi.", "This device has been blocked."},
    Cift{Metin::BulunamadiYol, "Böyle bir adres yok.", "No such address."},
    Cift{Metin::YontemYok, "Bu adres bu HTTP yöntemini desteklemiyor.", "This address does not support this HTTP method."},
    Cift{Metin::SunucuHatasi, "Sunucuda beklenmeyen bir hata oluştu.", "An unexpected error occurred on the server."},
    Cift{Metin::CihazKimligiDogrulanamadi, "Cihaz kimliği doğrulanamadı.", "The device identity could not be verified."},
    Cift{Metin::SoruGecersiz, "Kimlik sorusu geçersiz ya da süresi doldu.", "The identity challenge is invalid or has expired."},
    Cift{Metin::CihazCevrimiciDegil, "Cihaz şu an çevrimiçi değil.", "The device is not online right now."},
    Cift{Metin::KendineBaglanamaz, "Bu cihaz kendisine bağlanamaz.", "A device cannot connect to itself."},
    Cift{Metin::GecersizCihazNo, "Cihaz numarası dokuz rakamdan oluşmalı.", "The device number must have nine digits."},
    Cift{Metin::CokFazlaDeneme, "Çok fazla hatalı parola denemesi. {0} saniye sonra yeniden deneyin.",
         "Too many wrong password attempts. Try again in {0} seconds."},
    Cift{Metin::OturumBulunamadi, "Oturum bulunamadı.", "Session not found."},
    Cift{Metin::OturumVar, "Bu bağlantının zaten açık bir oturumu var.", "This connection already has an open session."},
    Cift{Metin::HesapYok, "Bu sunucuda hesap hizmeti yok.", "This server has no account service."},
    Cift{Metin::KimlikGerekli, "Önce cihaz kimliği doğrulanmalı.", "The device identity must be verified first."},
    Cift{Metin::SunucuDolu, "Sunucu şu an çok yoğun. Biraz sonra yeniden deneyin.", "The server is very busy right now. Try again later."},
    Cift{Metin::CokFazlaIstek, "Çok fazla bağlantı isteği. Biraz sonra yeniden deneyin.", "Too many connection requests. Try again a little later."},
    Cift{Metin::CokFazlaKayit, "Bu adresten çok fazla yeni cihaz kaydı yapıldı. Daha sonra yeniden deneyin.", "Too many new devices were registered from this address. Try again later."},
    Cift{Metin::GecersizArguman, "Geçersiz argümanlar: {0}.", "Invalid arguments: {0}."},
    Cift{Metin::BilinmeyenMetin, "Bilinmeyen metin: {0}.", "Unknown notice: {0}."},
};
}  // namespace

namespace Metinler {

QString metin(Metin m, Dil dil)
{
    for (const auto& c : tablo) {
        if (c.m == m)
            return QString::fromUtf8(dil == Dil::en ? c.en : c.tr);
    }
    return {};
}

Dil dilSec(const QByteArray& acceptLanguage)
{
    // First language of the list decides; quality values are not weighed.
    const QByteArray ilk = acceptLanguage.split(',').value(0).split(';').value(0).trimmed().toLower();
    return ilk.startsWith("en") ? Dil::en : Dil::tr;
}

Dil dilSec(const QString& kod) { return dilSec(kod.toUtf8()); }

}  // namespace Metinler
