/*
 * Implements the hub contract's helpers: reconnect timing with presets for host and viewer, the
 * hub URL, and reading the BaglantiIstegi payload. It also filters ICE server entries and builds
 * and reads the JSON texts of the verification question, the answer and the ICE candidate. The
 * readers never throw on bad input: unparseable or mistyped text yields none or a default field.
 */
#include "protokol/HubSozlesmesi.h"

#include "dil/Dil.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace HubSozlesmesi {

using namespace std::chrono_literals;

std::optional<std::chrono::milliseconds> yenidenBaglanmaGecikmesi(const BaglantiAyarlari& a, int deneme, double rastgele) {
  const auto& ilk = a.yenidenBaglanmaGecikmeleri;
  if (deneme >= 0 && deneme < int(ilk.size())) return ilk[std::size_t(deneme)];
  // Viewer settings leave surekli false, so a viewer gets none from attempt 5 on.
  if (!a.surekli) return std::nullopt;
  // Doubling from the last of the first delays, never above the cap.
  double ms = ilk.empty() ? 1000.0 : std::max<double>(1000.0, double(ilk.back().count()));
  // Worked example with the host settings at attempt 5: 30000 doubles once to 60000. That reaches
  // the cap of 60000, so the loop stops. With rastgele 0 the result is then 48000 ms, and with 0.5
  // it is 60000 ms.
  for (int i = int(ilk.size()); i <= deneme && ms < double(a.tavan.count()); ++i) ms *= 2;
  ms = std::min(ms, double(a.tavan.count()));
  // Jitter is applied after the cap, so a result can lie up to sapma above tavan.
  ms *= 1.0 + a.sapma * (2.0 * std::clamp(rastgele, 0.0, 1.0) - 1.0);
  return std::chrono::milliseconds(std::llround(ms));
}

BaglantiAyarlari hostAyarlari() {
  BaglantiAyarlari a;
  a.yenidenBaglanmaGecikmeleri = {0ms, 2000ms, 5000ms, 10000ms, 30000ms};
  a.surekli = true;
  a.sunucuZamanAsimi = 30000ms;
  return a;
}

BaglantiAyarlari goruntuleyiciAyarlari() {
  BaglantiAyarlari a;
  a.yenidenBaglanmaGecikmeleri = {0ms, 2000ms, 5000ms, 10000ms, 20000ms};
  a.sunucuZamanAsimi = 60000ms;
  return a;
}

QString hubAdresi(const QString& sunucuKoku, const QString& dilKodu) {
  return sunucuKoku + QStringLiteral("/hubs/sinyal?dil=") + QString::fromLatin1(QUrl::toPercentEncoding(dilKodu));
}

std::optional<BaglantiIstegiMesaji> BaglantiIstegiMesaji::coz(const json& h) {
  if (!h.is_object()) return std::nullopt;
  const auto al = [&](const char* k) { return h.contains(k) ? h[k] : json(); };
  BaglantiIstegiMesaji m;
  const auto oturum = metin(al("oturumKimligi"));
  // An absent, non-text or empty session id refuses the whole payload; every other field has a
  // default.
  if (!oturum || oturum->isEmpty()) return std::nullopt;
  m.oturumKimligi = *oturum;
  m.istemciAdi = metin(al("istemciAdi")).value_or(t("Bilinmeyen"));
  m.istemciCihazNo = metin(al("istemciCihazNo"));
  m.personelMi = JsonOku::dogruMu(al("personelMi"));
  m.hesapMi = JsonOku::dogruMu(al("hesapMi"));
  m.ayniHesap = JsonOku::dogruMu(al("ayniHesap"));
  m.hesapId = tamsayi(al("hesapId"));
  // Anything but a JSON false allows files, including a missing key, null or a string.
  m.dosyaIzinli = !(al("dosyaIzinli").is_boolean() && al("dosyaIzinli").get<bool>() == false);
  return m;
}

json iceSunuculari(const json& liste) {
  json sonuc = json::array();
  if (!liste.is_array()) return sonuc;
  for (const auto& s : liste) {
    if (!s.is_object()) continue;
    json kopya = json::object();
    for (const char* k : {"urls", "username", "credential"})
      if (s.contains(k)) kopya[k] = s[k];
    sonuc.push_back(std::move(kopya));
  }
  return sonuc;
}

QString soruMetni(const QString& nonce) {
  json j;
  j["t"] = "soru";
  j["n"] = nonce.toStdString();
  return QString::fromStdString(j.dump());
}

QString yanitMetni(const QString& kanit) {
  json j;
  j["t"] = "yanit";
  j["h"] = kanit.toStdString();
  return QString::fromStdString(j.dump());
}

std::optional<QString> soruCoz(const QString& metin) {
  const json j = json::parse(metin.toStdString(), nullptr, false);
  if (JsonOku::metin(j, "t") != QStringLiteral("soru")) return std::nullopt;
  return JsonOku::metin(j, "n");
}

std::optional<QString> yanitCoz(const QString& metin) {
  const json j = json::parse(metin.toStdString(), nullptr, false);
  if (JsonOku::metin(j, "t") != QStringLiteral("yanit")) return std::nullopt;
  return JsonOku::metin(j, "h").value_or(QString());
}

std::optional<QString> adayMetni(const QString& aday, const std::optional<QString>& sdpMid,
                                 std::optional<int> sdpMLineIndex) {
  // An empty candidate produces no message. A missing sdpMid or index is written as null.
  if (aday.isEmpty()) return std::nullopt;
  json j;
  j["candidate"] = aday.toStdString();
  j["sdpMid"] = sdpMid ? json(sdpMid->toStdString()) : json();
  j["sdpMLineIndex"] = sdpMLineIndex ? json(*sdpMLineIndex) : json();
  return QString::fromStdString(j.dump());
}

std::optional<Aday> adayCoz(const QString& metin) {
  const json c = json::parse(metin.toStdString(), nullptr, false);
  if (!c.is_object()) return std::nullopt;
  Aday a;
  if (auto v = c.find("candidate"); v != c.end() && v->is_string()) a.candidate = QString::fromStdString(v->get<std::string>());
  if (auto v = c.find("sdpMid"); v != c.end() && v->is_string()) a.sdpMid = QString::fromStdString(v->get<std::string>());
  // A null or non-numeric index gives -1, like an absent one, and a fractional index is truncated.
  // A non-text candidate leaves the candidate empty.
  if (auto v = c.find("sdpMLineIndex"); v != c.end()) a.sdpMLineIndex = int(tamsayi(*v).value_or(-1));
  return a;
}


}  // namespace HubSozlesmesi
