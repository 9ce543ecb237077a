#include "UygulamaServisleri.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/DpapiDepo.h"
#include "cekirdek/HataKancalari.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "hesap/HesapServisi.h"
#include "hesap/YerelFavoriler.h"
#include "host/HostServisi.h"

UygulamaServisleri::UygulamaServisleri(Ayarlar& a, QObject* ust)
    : UygulamaServisleri(a, new HostServisi(a), new GoruntuleyiciYoneticisi(a),
                         new HesapServisi(a.sunucuKoku(), DpapiDepo(a.veriKlasoru)), new YerelFavoriler(a.veriKlasoru), ust) {}

UygulamaServisleri::UygulamaServisleri(Ayarlar& a, HostServisi* h, GoruntuleyiciYoneticisi* g, HesapServisi* hs,
                                       YerelFavoriler* f, QObject* ust)
    : QObject(ust), ayarlar(a), host(*h), goruntuleyici(*g), hesap(*hs), favoriler(*f) {
  // Children go in the order they were added: the viewer before the host it borrows from.
  g->setParent(this);
  hs->setParent(this);
  f->setParent(this);
  h->setParent(this);

  // The host is busy while this copy views another device.
  h->disaBaglanti = [g] { return g->acikMi(); };
  // An outgoing connection needs the host online and free, with its identity.
  g->baglanmaKimligi = [h]() -> std::optional<CihazKimligi> {
    // A request that has not proven the password does not hold this copy back.
    if (!h->kimlik || h->durum != HostDurum::cevrimici || h->aktifOturum || (h->istek && h->istek->dogrulandi))
      return std::nullopt;
    return h->kimlik;
  };
  // The account token is offered only while the account service holds a session.
  g->belirtecKaynagi = [hs]() -> std::function<QCoro::Task<std::optional<QString>>()> {
    if (!hs->oturum) return {};
    return [hs]() { return hs->belirtec(); };
  };
  // The account's session history now has the closed session too.
  g->bagliOturumKapandi = [hs] {
    if (hs->oturum) HataKancalari::arkaplanda(hs->tazele());
  };
  // A number given at start is connected to once the host is online, and again
  // after a reconnection while no viewer is open.
  h->kimlikDogrulandi = [&a, g] {
    if (a.uzakBaglanNo && !g->goruntuleyici) HataKancalari::arkaplanda(g->uzakBaglan(*a.uzakBaglanNo, a.uzakParola));
  };
  // The status file shows the viewer as well.
  h->durumEki = [g](nlohmann::ordered_json& j) {
    const GoruntuleyiciServisi* v = g->goruntuleyici.get();
    j["goruntuleyici"] = v ? nlohmann::ordered_json(goruntuleyiciDurumAdi(v->durum).toStdString()) : nlohmann::ordered_json();
    j["goruntuleyiciMesaj"] = v && v->mesaj ? nlohmann::ordered_json(v->mesaj->toStdString()) : nlohmann::ordered_json();
  };
  connect(g, &GoruntuleyiciYoneticisi::degisti, h, &HostServisi::notifyListeners);
  // Files named at start ("--dosya-gonder=<path>", repeatable) are queued on the
  // first viewer; they go once its file channel opens (outside tools, end-to-end runs).
  QStringList dosyalar;
  for (const QString& s : a.argumanlar)
    if (s.startsWith(QStringLiteral("--dosya-gonder="))) dosyalar << s.section(QLatin1Char('='), 1);
  if (!dosyalar.isEmpty()) {
    connect(g, &GoruntuleyiciYoneticisi::degisti, this, [g, dosyalar, verildi = false]() mutable {
      if (verildi || !g->goruntuleyici) return;
      verildi = true;
      g->goruntuleyici->dosyaGonderimi().ekle(dosyalar);
    });
  }
}

UygulamaServisleri::~UygulamaServisleri() = default;
