// What the host reports and asks beside its sessions: the consent texts of
// the service, error reports, the diagnostic log and abuse reports.
#include "host/HostServisi.h"

#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/Saat.h"
#include "dil/Dil.h"
#include "host/ArayuzKanalIstemci.h"
#include "host/KotuyeKullanim.h"
#include "host/RizaAkisi.h"

#include <QCoreApplication>
#include <QFile>

// ---------------------------------------------------------------- consent

QCoro::Task<bool> HostServisi::_kvkkKontrol() {
  // The consent store is loaded from the data folder on first use, here and in kvkkYanitla, so
  // either may run first.
  if (!kvkkDeposu) kvkkDeposu = KvkkDeposu::yukle(ayarlar.veriKlasoru);
  const QList<KvkkMetni> bekleyen = co_await RizaAkisi::bekleyenler(ayarlar, *kvkkDeposu);
  // True: nothing is waiting and startup may go on. Otherwise the pending texts are kept for the
  // screens, listeners are notified, and false is returned.
  if (bekleyen.isEmpty()) co_return true;
  kvkkBekleyenler = bekleyen;
  notifyListeners();
  co_return false;
}

QCoro::Task<void> HostServisi::kvkkYanitla(std::map<qint64, bool> yanitlar) {
  if (!kvkkDeposu) kvkkDeposu = KvkkDeposu::yukle(ayarlar.veriKlasoru);
  // The answers are stored and the pending list emptied before baslat runs again.
  kvkkDeposu->yanitla(yanitlar);
  kvkkBekleyenler.clear();
  co_await baslat();
}

QCoro::Task<void> HostServisi::_rizalariGonder() { co_await RizaAkisi::gonder(kvkkDeposu, hub.get()); }

// ---------------------------------------------------------------- reports

void HostServisi::hataBildir(const QString& kategori, const QString& hataMetni, std::optional<QString> ayrinti,
                             std::optional<QString> oturumKimligi) {
  // Text is trimmed and capped at 500 here, so the throttle key in ekle matches the text that is
  // sent.
  const QString mesaj = hataMetni.trimmed().left(500);
  // Empty text and the system-side process (ayarlar.sistem) report nothing.
  if (mesaj.isEmpty() || ayarlar.sistem) return;
  // Without an explicit session id, the active session's id is used.
  if (!oturumKimligi && aktifOturum) oturumKimligi = aktifOturum->oturum;
  // A send starts only when ekle accepts the report, so throttled repeats start no send.
  if (hatalar.ekle(kategori, mesaj, HataKuyrugu::rapor(kategori, mesaj, ayrinti, surum, oturumKimligi), _saat->simdiUs()))
    HataKancalari::arkaplanda(_hatalariGonder());
}

QCoro::Task<void> HostServisi::_hatalariGonder() {
  // The hub is offered only while online; otherwise null stops the drain and the reports wait for
  // the next send.
  co_await hatalar.gonder([this] { return durum == HostDurum::cevrimici ? hub.get() : nullptr; });
}

void HostServisi::_tani(const QString& m) {
  // No log path configured, or a file that will not open: nothing is written and no error is
  // raised.
  if (!ayarlar.taniGunlugu) return;
  QFile f(*ayarlar.taniGunlugu);
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  // Each line carries the time with milliseconds, the process id and, for the system side, a
  // SYSTEM mark.
  const QString satir = _saat->simdi().toString(Qt::ISODateWithMs) + QStringLiteral(" [") +
                        QString::number(QCoreApplication::applicationPid()) +
                        (ayarlar.sistem ? QStringLiteral(" SYSTEM") : QString()) + QStringLiteral("] ") + m + QLatin1Char('\n');
  f.write(satir.toUtf8());
}

QCoro::Task<std::pair<bool, QString>> HostServisi::kotuyeKullanimBildir(QString oturumKimligi, int kategori,
                                                                       QString aciklama) {
  // With an interface channel, the report goes to it instead. The answer only says whether the
  // channel write succeeded.
  if (_arayuz) {
    const bool yazildi = _kanalaYolla([&](ArayuzKanalIstemci& k) { k.kotuyeKullanim(oturumKimligi, kategori, aciklama); });
    co_return yazildi ? std::make_pair(true, t("Bildiriminiz alındı. Teşekkür ederiz."))
                      : std::make_pair(false, t("Bildirim gönderilemedi."));
  }
  // Otherwise it goes straight to the hub, or with a null hub while offline.
  co_return co_await KotuyeKullanim::bildir(durum == HostDurum::cevrimici ? hub.get() : nullptr, oturumKimligi, kategori,
                                            aciklama);
}

void HostServisi::bildirimBasladi() { bildirimSuruyor = true; }
void HostServisi::bildirimBitti() { bildirimSuruyor = false; }
