/*
 * Turns server replies and low-level network failures into text for the user. apiGovdesi parses
 * the raw body and throws KullaniciHatasi when it is not a JSON object. apiVerisi then takes that
 * envelope and returns its data, or throws with the server's message. sunucuAdi extracts the host
 * that baglantiHatasiCoz names in its advice, and hataMetni gives display text for any caught
 * exception.
 */
#include "cekirdek/SunucuYaniti.h"

#include "cekirdek/JsonDosya.h"
#include "cekirdek/KullaniciHatasi.h"
#include "dil/Dil.h"
#include "protokol/JsonOku.h"

#include <QRegularExpression>
#include <QUrl>

nlohmann::ordered_json apiGovdesi(int durumKodu, const QByteArray& govde) {
  // Not JSON, not UTF-8 or nested too deeply to copy safely: decided by the status code below.
  std::optional<nlohmann::ordered_json> j =
      JsonOku::ayristir<nlohmann::ordered_json>(std::string_view(govde.constData(), size_t(govde.size())));
  // A valid JSON object is returned whatever the status code, so an error reply that carries an
  // envelope still reaches apiVerisi for its message.
  if (j && j->is_object()) return std::move(*j);
  if (durumKodu == 429) throw KullaniciHatasi(t("Sunucu kısa sürede çok fazla istek aldı. Birkaç dakika sonra yeniden deneyin."));
  // Example: a 404 with an HTML body gives the unexpected-reply text with 404, while a 503 falls
  // through to the server-error text below.
  if (durumKodu < 500) throw KullaniciHatasi(t("Sunucudan beklenmeyen yanıt (HTTP {0}).", {durumKodu}));
  throw KullaniciHatasi(t("Sunucu hatası (HTTP {0}). Biraz sonra yeniden deneyin.", {durumKodu}));
}

nlohmann::ordered_json apiVerisi(const nlohmann::ordered_json& zarf, const QString& varsayilanHata) {
  const auto basari = zarf.find("success");
  // Only a "success" that JsonDosya::dogruMu accepts yields data. A missing "data" gives a null
  // JSON value, not an error.
  if (basari != zarf.end() && JsonDosya::dogruMu(*basari)) {
    const auto veri = zarf.find("data");
    return veri == zarf.end() ? nlohmann::ordered_json() : *veri;
  }
  const auto mesaj = zarf.find("message");
  // A non-string "message", such as a number, is ignored and the default text is used.
  if (mesaj != zarf.end() && mesaj->is_string()) throw KullaniciHatasi(QString::fromStdString(mesaj->get<std::string>()));
  throw KullaniciHatasi(varsayilanHata);
}

std::optional<QString> sunucuAdi(const QString& url) {
  // An address without a scheme, such as "example.com", parses as a path with no host, so it gives
  // none.
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return std::nullopt;
  return u.host();
}

BaglantiHatasi baglantiHatasiCoz(const QString& hata, const std::optional<QString>& ad) {
  // An empty name counts as none, so every message names something.
  const QString sunucu = (ad && !ad->isEmpty()) ? *ad : t("sunucu adresi");
  // The text is upper-cased and all patterns are upper case, so the case of the low-level error
  // does not matter.
  const QString b = hata.toUpper();
  const auto herhangi = [&](std::initializer_list<const char*> l) {
    for (const char* s : l)
      if (b.contains(QLatin1String(s))) return true;
    return false;
  };
  const QString dnsMetni = t(
      "Sunucu adresi bulunamadı. İnternet bağlantınızı kontrol edin; kurumsal ağdaysanız {0} adresi engelleniyor olabilir.",
      {sunucu});
  // Order matters: certificate markers are checked first, so a text that mentions both a
  // certificate and a timeout is reported as a certificate problem.
  if (herhangi({"CERTIFICATE_VERIFY_FAILED", "HANDSHAKEEXCEPTION", "HANDSHAKE ERROR", "CERTIFICATE"})) {
    return {t("Sunucunun güvenlik sertifikası doğrulanamadı. Ağınızdaki bir güvenlik cihazı ya da antivirüs bağlantıyı "
              "inceliyor olabilir. BT yöneticinizden {0} için SSL inceleme istisnası isteyin.",
              {sunucu}),
            QStringLiteral("CERTIFICATE_VERIFY_FAILED")};
  }
  if (herhangi({"FAILED HOST LOOKUP", "NO SUCH HOST", "ERRNO = 11001"})) return {dnsMetni, QStringLiteral("DNS")};
  // This marker alone would also match longer numbers such as "ERRNO = 80", so "NODENAME" must
  // appear as well.
  if (b.contains(QLatin1String("ERRNO = 8")) && b.contains(QLatin1String("NODENAME"))) return {dnsMetni, QStringLiteral("DNS")};
  if (herhangi({"CONNECTION REFUSED", "TIMED OUT", "TIMEOUTEXCEPTION", "CONNECTION RESET", "SOCKETEXCEPTION",
                "NETWORK IS UNREACHABLE"})) {
    return {t("Sunucuya ulaşılamıyor. İnternet bağlantınızı kontrol edin; kurumsal ağdaysanız güvenlik duvarı {0} "
              "adresine izin vermiyor olabilir.",
              {sunucu}),
            QStringLiteral("BAGLANTI")};
  }
  // Unrecognised failures keep their original text unchanged and carry no code.
  return {hata, std::nullopt};
}

QString hataMetni(const std::exception& e) {
  // A KullaniciHatasi already holds display text, so it is returned as is.
  if (const auto* k = dynamic_cast<const KullaniciHatasi*>(&e)) return k->mesaj();
  // Strips one word ending in "Exception: " at the very start only, e.g. "FormatException: bad"
  // becomes "bad". Being static, it is compiled once.
  static const QRegularExpression onek(QStringLiteral("^\\w*Exception: "));
  QString s = QString::fromUtf8(e.what());
  return s.remove(onek);
}
