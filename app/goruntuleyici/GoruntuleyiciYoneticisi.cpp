/*
 * Builds and tears down the single outgoing viewer. uzakBaglan creates a GoruntuleyiciServisi from
 * this device's identity, an optional trace writer and the account token source, relays its
 * changes as this object's degisti, then awaits its connection. kapat first takes the viewer out
 * of the member, ends it if it is still running, and disposes it. It records the device in the
 * recents list only if that session ever connected. The previews store is created on first use.
 */
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/Saat.h"
#include "goruntuleyici/SonBaglanilanlar.h"

#include <QFile>

GoruntuleyiciYoneticisi::GoruntuleyiciYoneticisi(Ayarlar& a, QObject* ust)
    : QObject(ust), ayarlar(a), surum(QStringLiteral(ZELVANO_SURUM)), _saat(&Saat::sistem()) {}

GoruntuleyiciYoneticisi::~GoruntuleyiciYoneticisi() = default;

bool GoruntuleyiciYoneticisi::acikMi() const {
  return goruntuleyici && goruntuleyici->durum != GoruntuleyiciDurum::bitti &&
         goruntuleyici->durum != GoruntuleyiciDurum::hata;
}

QCoro::Task<void> GoruntuleyiciYoneticisi::uzakBaglan(QString numara, QString parola) {
  if (acikMi() || ayarlar.sistem || !baglanmaKimligi()) co_return;
  if (goruntuleyici) {
    co_await kapat();
    if (goruntuleyici) co_return;  // another connection started meanwhile
  }
  // The identity is asked for again because the awaited kapat above may have changed whether an
  // outgoing connection is allowed.
  const std::optional<CihazKimligi> kimlik = baglanmaKimligi();
  if (!kimlik) co_return;
  std::function<void(const QString&)> iz;
  if (ayarlar.durumDosyasi) {
    const QString yol = *ayarlar.durumDosyasi + QStringLiteral(".iz");
    Saat* saat = _saat;
    // The trace appends one timestamped line to "<state file>.iz" per call, reopening the file
    // each time; a failed open silently drops that line.
    iz = [yol, saat](const QString& metin) {
      QFile f(yol);
      if (!f.open(QIODevice::Append | QIODevice::Text)) return;
      f.write((saat->simdi().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + metin + QLatin1Char('\n')).toUtf8());
    };
  }
  // The account token is offered only while the account service holds a session.
  goruntuleyici = std::make_unique<GoruntuleyiciServisi>(*kimlik, ayarlar.sunucuKoku(), surum, iz, belirtecKaynagi());
  GoruntuleyiciServisi* g = goruntuleyici.get();
  g->onizlemeKaydet = [this](const QString& no, const QByteArray& png) { onizlemeler().yazHemen(no, png); };
  // sonSerit lives in the mutable lambda, so a trace line is written only when the strip changes:
  // from none to a rectangle prints "serit x y w h" once, not on every degisti.
  connect(g, &GoruntuleyiciServisi::degisti, this, [this, g, iz, sonSerit = std::optional<QRectF>()]() mutable {
    // The trace shows each strip rectangle the host reported, for outside tools.
    if (iz && g->serit != sonSerit) {
      sonSerit = g->serit;
      iz(sonSerit ? QStringLiteral("serit %1 %2 %3 %4").arg(sonSerit->x()).arg(sonSerit->y()).arg(sonSerit->width()).arg(sonSerit->height())
                  : QStringLiteral("serit yok"));
    }
    emit degisti();
  });
  emit degisti();
  if (acildi) acildi(*g);
  co_await g->baglan(numara, parola);
}

QCoro::Task<void> GoruntuleyiciYoneticisi::kapat() {
  if (!goruntuleyici) co_return;
  // Moving the pointer out first leaves goruntuleyici empty during the awaits below, so a second
  // kapat returns at once and acikMi reads false.
  std::unique_ptr<GoruntuleyiciServisi> g = std::move(goruntuleyici);
  // Disconnecting before bitir keeps the ending viewer's changes from reaching this object's
  // listeners.
  g->disconnect(this);
  if (g->durum != GoruntuleyiciDurum::bitti && g->durum != GoruntuleyiciDurum::hata) co_await g->bitir();
  // These values are copied out because the viewer is disposed and handed to deleteLater before
  // they are used.
  const bool bagliOldu = g->bagliOldu;
  const QString no = g->cihazNo;
  const int platform = g->uzakPlatform;
  g->dispose();
  // The viewer is deleted once control returns to the event loop, not inside this coroutine.
  g.release()->deleteLater();
  if (bagliOldu) {
    co_await SonBaglanilanlar(ayarlar.veriKlasoru).ekle(no, platform);
    ++sonlarDegisti;
    if (bagliOturumKapandi) bagliOturumKapandi();
  }
  emit degisti();
}

Onizlemeler& GoruntuleyiciYoneticisi::onizlemeler() {
  if (!_onizlemeler) _onizlemeler = std::make_unique<Onizlemeler>(ayarlar.veriKlasoru);
  return *_onizlemeler;
}
