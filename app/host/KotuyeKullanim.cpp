/*
 * Sends an abuse report over the hub as one map of session id, category and description. It turns
 * the reply, or any exception, into a success flag with a text the user can read.
 */
#include "host/KotuyeKullanim.h"

#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "protokol/HubSozlesmesi.h"
#include "protokol/JsonOku.h"
#include "signalr/HubConnection.h"
#include "sinyal/HubArgumanlari.h"

using nlohmann::ordered_json;

QCoro::Task<std::pair<bool, QString>> KotuyeKullanim::bildir(signalr::HubConnection* hub, QString oturumKimligi,
                                                             int kategori, QString aciklama) {
  // Without a hub nothing is sent, but the caller still gets a text to show.
  if (!hub) co_return std::make_pair(false, t("Sunucuya bağlı değil; bildirim gönderilemedi."));
  ordered_json harita;
  harita["oturumKimligi"] = oturumKimligi.toStdString();
  harita["kategori"] = kategori;
  harita["aciklama"] = aciklama.toStdString();
  try {
    const ordered_json yanit =
        co_await hub->invoke(HubSozlesmesi::Yontem::KotuyeKullanimBildir, HubSozlesmesi::argumanlar(harita));
    // Only a true "basarili" counts as taken. Otherwise the server's "mesaj" is shown, or a
    // generic text when that is missing or empty.
    if (JsonOku::dogruMu(yanit, "basarili")) co_return std::make_pair(true, t("Bildiriminiz alındı. Teşekkür ederiz."));
    const QString m = JsonOku::metin(yanit, "mesaj").value_or(QString());
    co_return std::make_pair(false, m.isEmpty() ? t("Bildirim gönderilemedi.") : m);
  } catch (const std::exception& e) {
    co_return std::make_pair(false, t("Bildirim gönderilemedi: {0}", {hataMetni(e)}));
  }
}
