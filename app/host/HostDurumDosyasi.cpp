/*
 * Flattens the host service's current state into one ordered JSON object: plain fields are copied,
 * absent optionals become null, and the incoming session's inputs, screen and upgrade request are
 * read through `oturum()`. The `durumEki` hook gets the finished object last.
 */
#include "host/HostDurumDosyasi.h"

#include "host/HostServisi.h"

using nlohmann::ordered_json;

namespace {
// Every key stays present: an empty optional writes null instead of dropping the key.
ordered_json metinVeyaNull(const std::optional<QString>& m) { return m ? ordered_json(m->toStdString()) : ordered_json(); }
}  // namespace

ordered_json HostDurumDosyasi::kur(HostServisi& h) {
  ordered_json j;
  j["cihazNo"] = metinVeyaNull(h.cihazNo);
  j["parola"] = h.parola.toStdString();
  j["durum"] = hostDurumAdi(h.durum).toStdString();
  j["hata"] = metinVeyaNull(h.hata);
  j["oturum"] = h.aktifOturum ? ordered_json(h.aktifOturum->oturum.toStdString()) : ordered_json();
  j["bagli"] = h.aktifOturum ? h.aktifOturum->bagli : false;
  const GelenOturum* o = h.oturum();
  // With no session this is an empty array, not null.
  j["girdiler"] = o ? ordered_json(std::vector(o->girdiler.begin(), o->girdiler.end())) : ordered_json::array();
  j["aktifEkran"] = o && o->aktifEkran ? ordered_json(o->aktifEkran->id.toStdString()) : ordered_json();
  j["dosyaIzni"] = h.dosyaIzni();
  j["yukseltilmis"] = h.yukseltilmis;
  j["reklam"] = ordered_json();
  j["surum"] = h.surum.toStdString();
  j["guncelleme"] = ordered_json();
  j["guncellemeHatasi"] = metinVeyaNull(h.guncellemeHatasi);
  j["yukseltmeIsteyen"] = metinVeyaNull(o ? o->yukseltmeIsteyen : std::nullopt);
  j["ekranSayisi"] = o ? int(o->ekranlar.size()) : 0;
  // The outgoing viewer's state; the application root fills it in.
  j["goruntuleyici"] = ordered_json();
  j["goruntuleyiciMesaj"] = ordered_json();
  // Runs last, so it can add keys after the ones above or overwrite them.
  if (h.durumEki) h.durumEki(j);
  return j;
}
