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
    Cift{Metin::KimlikGerekli, "Önce cihaz kimliği doğrulanmalı.", "The device identity must be verified first."},
    Cift{Metin::SunucuDolu, "Sunucu şu an çok yoğun. Biraz sonra yeniden deneyin.", "The server is very busy right now. Try again later."},
    Cift{Metin::CokFazlaIstek, "Çok fazla bağlantı isteği. Biraz sonra yeniden deneyin.", "Too many connection requests. Try again a little later."},
    Cift{Metin::CokFazlaKayit, "Bu adresten çok fazla yeni cihaz kaydı yapıldı. Daha sonra yeniden deneyin.", "Too many new devices were registered from this address. Try again later."},
    Cift{Metin::GecersizArguman, "Geçersiz argümanlar: {0}.", "Invalid arguments: {0}."},
    Cift{Metin::BilinmeyenMetin, "Bilinmeyen metin: {0}.", "Unknown notice: {0}."},
    Cift{Metin::EpostaParolaHatali, "E-posta ya da parola hatalı.", "Wrong e-mail or password."},
    Cift{Metin::CokFazlaGiris, "Çok fazla hatalı giriş denemesi. {0} saniye sonra yeniden deneyin.",
         "Too many failed sign-in attempts. Try again in {0} seconds."},
    Cift{Metin::OturumSonaErdi, "Oturumunuz sona erdi; yeniden giriş yapın.", "Your session has ended; sign in again."},
    Cift{Metin::KodGecersiz, "Kod geçersiz ya da süresi dolmuş.", "The code is invalid or has expired."},
    Cift{Metin::KayitBulunamadi, "Kayıt bulunamadı.", "Entry not found."},
    Cift{Metin::AdresZatenVar, "Bu cihaz adres defterinizde zaten var.", "This device is already in your address book."},
    Cift{Metin::AdresDefteriDolu, "Adres defteriniz dolu.", "Your address book is full."},
    Cift{Metin::YalnizHesapla, "Erişim yetkisi yalnız portal hesabıyla verilebilir.",
         "Access can only be granted to a portal account."},
    Cift{Metin::PlanKatilimsizYok, "Hesabın planı onaysız erişime izin vermiyor.",
         "The account's plan does not allow unattended access."},
    Cift{Metin::CokFazlaKodDenemesi, "Çok fazla kod denemesi. Biraz sonra yeniden deneyin.",
         "Too many code attempts. Try again a little later."},
    Cift{Metin::YalnizCihaz, "Bu işlem yalnız cihazın kendi bağlantısından yapılabilir.",
         "Only the device's own connection can do this."},
    Cift{Metin::SayfaBaslik, "Zelvano'da oturum açın", "Sign in to Zelvano"},
    Cift{Metin::SayfaEposta, "E-posta", "E-mail"},
    Cift{Metin::SayfaParola, "Parola", "Password"},
    Cift{Metin::SayfaGirisYap, "Giriş yap", "Sign in"},
    Cift{Metin::SayfaAciklama, "Giriş yaptıktan sonra uygulamaya dönülür.", "After signing in you go back to the app."},
    Cift{Metin::SayfaGecersizBaslik, "Giriş isteği geçersiz", "Invalid sign-in request"},
    Cift{Metin::SayfaGecersizDonus,
         "Dönüş adresi bu bilgisayarın kendisi olmalı (http://127.0.0.1, http://localhost ya da http://[::1]). "
         "Girişi uygulamadan yeniden başlatın.",
         "The return address must be this computer itself (http://127.0.0.1, http://localhost or http://[::1]). "
         "Start the sign-in again from the app."},
    Cift{Metin::SayfaGecersizIstek, "Giriş isteğinin parametreleri eksik ya da bozuk. Girişi uygulamadan yeniden başlatın.",
         "The sign-in request's parameters are missing or malformed. Start the sign-in again from the app."},
    Cift{Metin::SayfaHariciIle, "{0} ile giriş yap", "Sign in with {0}"},
    Cift{Metin::SayfaHariciHesapYok, "{0} adresiyle bir Zelvano hesabı yok.", "There is no Zelvano account for {0}."},
    Cift{Metin::SayfaHariciHata, "{0} ile giriş tamamlanamadı. Girişi uygulamadan yeniden başlatın.",
         "Signing in with {0} could not be completed. Start the sign-in again from the app."},
    Cift{Metin::SayfaGoogleYok, "Bu sunucuda Google ile giriş yok; e-posta ve parolanızla giriş yapın.",
         "This server has no Google sign-in; sign in with your e-mail and password."},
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
