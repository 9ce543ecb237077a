/*
 * Talks to the system-mode process only through OturumKanali: commands and hub calls are written
 * into it, status and replies are read back. baslat starts two repeating timers, one running oku,
 * which compares the status and then moves downloads, and one renewing the liveness mark. hubCagir
 * polls for its reply with the injected waiter until a deadline on the injected clock. File moves
 * run on QtConcurrent worker threads so the event loop is not held up by copies.
 */
#include "host/ArayuzKanalIstemci.h"

#include "cekirdek/HataKancalari.h"
#include "cekirdek/KanalHatasi.h"
#include "host/DosyaAlici.h"

#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTimer>
#include <filesystem>

using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Default Bekleyici: a real sleep on the event loop; tests may pass a different waiter.
QCoro::Task<void> uyu(std::chrono::milliseconds sure) { co_await QCoro::sleepFor(sure); }

fs::path fsYolu(const QString& yol) {
#ifdef Q_OS_WIN
  // The wide form keeps non-ASCII characters in Windows paths; elsewhere toStdString gives UTF-8.
  return fs::path(yol.toStdWString());
#else
  return fs::path(yol.toStdString());
#endif
}

// Renames, or copies and removes when the target is on another drive. Runs on
// a worker thread; false when the file could not be moved (it stays for the next pass).
bool tasi(const QString& kaynak, const QString& hedef) {
  std::error_code hata;
  fs::rename(fsYolu(kaynak), fsYolu(hedef), hata);
  if (!hata) return true;
  hata.clear();
  // A failed copy removes whatever reached the target and keeps the source, so the file is tried
  // again later.
  if (!fs::copy_file(fsYolu(kaynak), fsYolu(hedef), fs::copy_options::none, hata) || hata) {
    fs::remove(fsYolu(hedef), hata);
    return false;
  }
  fs::remove(fsYolu(kaynak), hata);
  return true;
}

// Sets only the type and optional session; callers fill the remaining fields.
KanalKomutu komut(KomutTuru tur, std::optional<QString> oturum = std::nullopt) {
  KanalKomutu k;
  k.t = tur;
  k.oturum = std::move(oturum);
  return k;
}

}  // namespace

ArayuzKanalIstemci::ArayuzKanalIstemci(OturumKanali kanal, DosyaGeri dosyaAlindi, Saat& saat,
                                       OturumKanali::Bekleyici bekleyici, QObject* ust)
    : QObject(ust),
      indirilenlerKlasoru(&DosyaAlici::indirilenlerKlasoru),
      _kanal(std::move(kanal)),
      _dosyaAlindi(std::move(dosyaAlindi)),
      _saat(saat),
      _bekleyici(bekleyici ? std::move(bekleyici) : OturumKanali::Bekleyici(uyu)) {}

ArayuzKanalIstemci::~ArayuzKanalIstemci() = default;

void ArayuzKanalIstemci::baslat() {
  // The null checks make baslat repeatable: later calls create no new timers but still leave the
  // mark and read.
  if (!_okumaZamanlayici) {
    _okumaZamanlayici = new QTimer(this);
    _okumaZamanlayici->setInterval(OturumKanali::okumaAraligi);
    // The task is handed to HataKancalari::arkaplanda rather than awaited, since a timer slot
    // cannot co_await.
    connect(_okumaZamanlayici, &QTimer::timeout, this, [this] { HataKancalari::arkaplanda(oku()); });
    _okumaZamanlayici->start();
  }
  if (!_canlilikZamanlayici) {
    _canlilikZamanlayici = new QTimer(this);
    _canlilikZamanlayici->setInterval(OturumKanali::canlilikAraligi);
    connect(_canlilikZamanlayici, &QTimer::timeout, this, [this] { _kanal.canliIsaretiBirak(); });
    _canlilikZamanlayici->start();
  }
  _kanal.canliIsaretiBirak();
  HataKancalari::arkaplanda(oku());
}

void ArayuzKanalIstemci::_yolla(KanalKomutu k) { _kanal.komutYolla(k); }

void ArayuzKanalIstemci::kabul(const QString& istek) { _yolla(komut(KomutTuru::kabul, istek)); }
void ArayuzKanalIstemci::ret(const QString& istek) { _yolla(komut(KomutTuru::ret, istek)); }
void ArayuzKanalIstemci::bitir(const QString& oturum) { _yolla(komut(KomutTuru::bitir, oturum)); }
void ArayuzKanalIstemci::kisitsizVer(const QString& oturum) { _yolla(komut(KomutTuru::kisitsizVer, oturum)); }
void ArayuzKanalIstemci::kisitsizRed(const QString& oturum) { _yolla(komut(KomutTuru::kisitsizRed, oturum)); }
void ArayuzKanalIstemci::parolaYenile() { _yolla(komut(KomutTuru::parolaYenile)); }
void ArayuzKanalIstemci::ayarDegisti() { _yolla(komut(KomutTuru::ayarDegisti)); }

void ArayuzKanalIstemci::kontrol(bool acik) {
  KanalKomutu k = komut(KomutTuru::kontrol);
  k.acik = acik;
  _yolla(std::move(k));
}

void ArayuzKanalIstemci::dosyaIzni(bool acik) {
  KanalKomutu k = komut(KomutTuru::dosyaIzni);
  k.acik = acik;
  _yolla(std::move(k));
}

void ArayuzKanalIstemci::kotuyeKullanim(const QString& oturum, int kategori, const QString& aciklama) {
  KanalKomutu k = komut(KomutTuru::kotuyeKullanim, oturum);
  k.kategori = kategori;
  k.aciklama = aciklama;
  _yolla(std::move(k));
}

QCoro::Task<ordered_json> ArayuzKanalIstemci::hubCagir(QString metod, ordered_json args) {
  // Pre-increment makes ids start at 1, distinct per instance, so yanitAl can pick this call's
  // reply.
  const qint64 id = ++_cagriSayaci;
  _kanal.cagriYolla(id, metod, args);
  const qint64 son = _saat.simdiUs() + std::chrono::microseconds(OturumKanali::yanitSuresi).count();
  // Each round waits before checking, so even an immediate reply costs one yanitBeklemeAraligi;
  // after the deadline passes the loop ends and throws.
  while (_saat.simdiUs() < son) {
    co_await _bekleyici(OturumKanali::yanitBeklemeAraligi);
    // A reply with an error throws KanalHatasi from here.
    if (std::optional<ordered_json> sonuc = _kanal.yanitAl(id)) co_return *sonuc;
  }
  // Not localized: the caller shows the service's own texts the same way.
  throw KanalHatasi(QStringLiteral("Hizmet yanıt vermedi."));
}

QCoro::Task<void> ArayuzKanalIstemci::oku() {
  // A tick arriving while an earlier oku is suspended returns at once, so reads never overlap.
  if (_okunuyor) co_return;
  _okunuyor = true;
  std::optional<OturumDurumu> yeni = _kanal.durumOku();
  // Both none means no change; none versus a status is a change; two statuses differ when their
  // encoded forms differ.
  const bool farkli = yeni.has_value() != _durum.has_value() ||
                      (yeni && KanalMesaji::kodla(*yeni) != KanalMesaji::kodla(*_durum));
  if (farkli) {
    _durum = std::move(yeni);
    emit durumDegisti();
  }
  try {
    co_await inenleriTasi();
  } catch (...) {
    // A folder that cannot be reached now is tried again at the next read.
  }
  _okunuyor = false;
}

QCoro::Task<void> ArayuzKanalIstemci::inenleriTasi() {
  // Checked before listing so a pass already in progress is not joined; Bayrak clears the flag on
  // every exit, thrown errors included.
  if (_tasiniyor) co_return;
  const QStringList dosyalar = _kanal.indirilenDosyalari();
  // Returning before the flag is set keeps an empty pass from touching the downloads folder.
  if (dosyalar.isEmpty()) co_return;
  _tasiniyor = true;
  struct Bayrak {
    bool& b;
    ~Bayrak() { b = false; }
  } bayrak{_tasiniyor};
  const QString klasor = co_await indirilenlerKlasoru();
  for (const QString& kaynak : dosyalar) {
    // Each file gets its target from DosyaAlici::benzersizYol, given the downloads folder and the
    // file's own name.
    const QString hedef = co_await DosyaAlici::benzersizYol(klasor, QFileInfo(kaynak).fileName());
    const bool tasindi = co_await QtConcurrent::run(tasi, kaynak, hedef);
    // Only files that actually moved are reported, with their new path.
    if (tasindi && _dosyaAlindi) _dosyaAlindi(hedef);
  }
}
