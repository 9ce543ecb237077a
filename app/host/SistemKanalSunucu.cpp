/*
 * Runs the system-mode end of the session channel. baslat connects the host's change signal and
 * starts three timers: a forced status write, a strip read and a command pass. durumKur copies the
 * host's state into an OturumDurumu. durumYaz writes that status unless its encoding matches the
 * last one written. komutlariIsle drains the waiting commands and hub calls, forcing a status
 * write after each command, and the _isleniyor flag stops two passes from overlapping across
 * awaits.
 */
#include "host/SistemKanalSunucu.h"

#include "cekirdek/HataKancalari.h"
#include "cekirdek/SunucuYaniti.h"
#include "host/HostServisi.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>

using nlohmann::ordered_json;

namespace {

// A command without a session id applies to whatever request or session is current; a command with
// one applies only when the id matches.
bool uyar(const std::optional<QString>& komutun, const QString& kimlik) { return !komutun || *komutun == kimlik; }

}  // namespace

SistemKanalSunucu::SistemKanalSunucu(HostServisi& host, OturumKanali kanal, QObject* ust)
    : QObject(ust), _host(host), _kanal(std::move(kanal)) {}

SistemKanalSunucu::~SistemKanalSunucu() = default;

QCoro::Task<void> SistemKanalSunucu::baslat() {
  // Done before channel mode starts and before any timer reads from the channel.
  _kanal.artiklariTemizle();
  _host.kanalKipiniAc(_kanal);
  // Writes driven by a change are not forced, so a signal that leaves the encoded status the same
  // writes nothing.
  connect(&_host, &HostServisi::degisti, this, [this] { HataKancalari::arkaplanda(durumYaz(false)); });
  const auto zamanlayici = [this](std::chrono::milliseconds aralik, auto is) {
    // Each timer is a child of this object, so it is destroyed along with it.
    auto* z = new QTimer(this);
    z->setInterval(aralik);
    connect(z, &QTimer::timeout, this, is);
    z->start();
    return z;
  };
  _zorunluZamanlayici =
      zamanlayici(OturumKanali::durumZorunluAraligi, [this] { HataKancalari::arkaplanda(durumYaz(true)); });
  _seritZamanlayici = zamanlayici(OturumKanali::seritAraligi, [this] { seritOku(); });
  _komutZamanlayici = zamanlayici(OturumKanali::komutAraligi, [this] { HataKancalari::arkaplanda(komutlariIsle()); });
  // The first write is forced and awaited, so a status exists before main goes on to start the
  // host.
  co_await durumYaz(true);
}

OturumDurumu SistemKanalSunucu::durumKur() const {
  const HostServisi& h = _host;
  OturumDurumu d;
  d.pid = QCoreApplication::applicationPid();
  d.cihazNo = h.cihazNo.value_or(QString());
  d.parola = h.parola;
  d.durum = hostDurumAdi(h.durum);
  d.hata = h.hata;
  if (h.istek) {
    KanalIstek i;
    i.oturum = h.istek->oturumKimligi;
    i.istemciAdi = h.istek->istemciAdi;
    i.istemciCihazNo = h.istek->istemciCihazNo;
    i.hesapMi = h.istek->hesapMi;
    i.personelMi = h.istek->personelMi;
    i.dogrulandi = h.istek->dogrulandi;
    d.istek = i;
  }
  if (h.aktifOturum) {
    const AktifOturum& a = *h.aktifOturum;
    KanalOturum o;
    o.oturum = a.oturum;
    o.istemciAdi = a.istemciAdi;
    o.bagli = a.bagli;
    o.katilimsiz = a.katilimsiz;
    o.hesapMi = a.hesapMi;
    o.personelMi = a.personelMi;
    o.kisitsizVerildi = a.kisitsizVerildi;
    o.dosyaIzinli = a.dosyaIzinli;
    o.baglandiZamani = a.baglandiZamani;
    o.yetkiHesapId = a.yetkiHesapId;
    o.yetkiEposta = a.yetkiEposta;
    o.kisitsizIsteyen = h.kisitsizIsteyen();
    d.oturum = o;
  }
  d.kontrolAcik = h.kontrolIzni();
  d.cevrimici = h.durum == HostDurum::cevrimici;
  d.dosyaIzni = h.dosyaIzni();
  return d;
}

QCoro::Task<void> SistemKanalSunucu::durumYaz(bool zorla) {
  const OturumDurumu d = durumKur();
  const QByteArray metin = KanalMesaji::kodla(d);
  // The comparison is on the encoded bytes, so a change to any field, the error text included,
  // causes a write.
  if (!zorla && _sonYazilan == metin) co_return;
  // Set before the await, so an unforced write with the same content started meanwhile is skipped.
  _sonYazilan = metin;
  try {
    co_await _kanal.durumYaz(d);
  } catch (const std::filesystem::filesystem_error&) {
    // Written again at the next change or the next forced write.
    _sonYazilan.reset();
  }
}

void SistemKanalSunucu::seritOku() { _host.seritKonumuAyarla(_kanal.seritOku()); }

QCoro::Task<void> SistemKanalSunucu::komutlariIsle() {
  // A timer tick that arrives during this pass's awaits returns at once instead of running a
  // second pass alongside it.
  if (_isleniyor) co_return;
  _isleniyor = true;
  // The guard clears the flag when the coroutine frame ends, by any path, a throw included.
  struct Bayrak {
    bool& b;
    ~Bayrak() { b = false; }
  } bayrak{_isleniyor};
  try {
    for (KanalKomutu& k : _kanal.komutlariAl()) {
      co_await _uygula(std::move(k));
      // Forced, so the interface gets a fresh status after every command, even one that changed
      // nothing.
      co_await durumYaz(true);
    }
    for (const KanalCagrisi& c : _kanal.cagrilariAl()) {
      KanalYaniti y;
      y.id = c.id;
      try {
        // A failed hub call is answered with its error text; the remaining calls are still made.
        y.sonuc = co_await _host.sistemHubCagir(c.metod, c.args);
      } catch (const std::exception& e) {
        y.hata = hataMetni(e);
      }
      _kanal.yanitYaz(y);
    }
  } catch (...) {
    // The rest of this pass is dropped; its files are gone already.
  }
}

QCoro::Task<void> SistemKanalSunucu::_uygula(KanalKomutu k) {
  HostServisi& h = _host;
  // The request and the session are matched separately: accept and reject need the request, while
  // ending a session and the unrestricted grant or refusal need the session.
  const bool istegin = h.istek && uyar(k.oturum, h.istek->oturumKimligi);
  const bool oturumun = h.aktifOturum && uyar(k.oturum, h.aktifOturum->oturum);
  switch (k.t) {
    case KomutTuru::kabul:
      if (istegin) co_await h.kabulEt();
      break;
    case KomutTuru::ret:
      if (istegin) co_await h.reddet();
      break;
    case KomutTuru::bitir:
      if (oturumun) co_await h.oturumuBitir();
      break;
    // Without `acik` the current value is set again, which changes nothing.
    case KomutTuru::kontrol: h.kontrolIzniDegistir(k.acik.value_or(h.kontrolIzni())); break;
    case KomutTuru::dosyaIzni: h.dosyaIzniDegistir(k.acik.value_or(h.dosyaIzni())); break;
    case KomutTuru::kotuyeKullanim:
      // A report is made only when both the session and the category are given; otherwise the
      // command is ignored.
      if (k.oturum && k.kategori) co_await h.kotuyeKullanimBildir(*k.oturum, *k.kategori, k.aciklama.value_or(QString()));
      break;
    case KomutTuru::parolaYenile: h.parolaYenile(); break;
    case KomutTuru::ekranSec: break;
    case KomutTuru::ayarDegisti: co_await h.yetkiliYenidenOku(); break;
    case KomutTuru::kisitsizVer:
      if (oturumun) co_await h.kisitsizIzinVer();
      break;
    case KomutTuru::kisitsizRed:
      if (oturumun) h.kisitsizReddet();
      break;
  }
}
