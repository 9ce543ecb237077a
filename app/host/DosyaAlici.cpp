/*
 * Receives one file in stages. _basla checks the announcement and has the worker open a temporary
 * file. ikili hands chunks to the worker, which writes and hashes them. _bitir has the worker
 * check size and SHA-256, then give the file a free final name. The event-loop side keeps the
 * stage and a generation number _nesil; each worker job carries the generation it was queued for,
 * so results of an ended transfer are dropped when they return. The worker runs jobs strictly in
 * queue order. A cancel raises a shared atomic mark that the worker checks between steps.
 */
#include "host/DosyaAlici.h"

#include "protokol/DosyaMesaji.h"
#include "protokol/JsonOku.h"

#include "dil/Dil.h"
#include "platform/Klasorler.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

fs::path fsYolu(const QString& yol) {
  // Going through UTF-8 into a u8string keeps non-ASCII names intact whatever the local 8-bit
  // codec is.
  const QByteArray u8 = QDir::toNativeSeparators(yol).toUtf8();
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(u8.constData()), size_t(u8.size())));
}

// Anything at that path, a dangling link included. A path that cannot be examined counts
// as free: creating the file there fails and says why.
bool varMi(const QString& yol) {
  std::error_code hata;
  // symlink_status looks at the entry itself, not its target; on failure the reported type is
  // none, which the check below treats as free.
  const fs::file_type tur = fs::symlink_status(fsYolu(yol), hata).type();
  return tur != fs::file_type::not_found && tur != fs::file_type::none;
}

QString sistemMetni(const std::error_code& hata) { return QString::fromLocal8Bit(hata.message()); }

void sil(const QString& yol) {
  std::error_code yoksay;
  // Errors are ignored: this is used for cleanup, where a path that is already gone is the usual
  // case.
  fs::remove(fsYolu(yol), yoksay);
}

ordered_json hataYaniti(const QString& id, const QString& mesaj) {
  // The id goes into the JSON as a string next to the message text.
  return DosyaKanali::json(DosyaKanali::Hata{ordered_json(id.toStdString()), mesaj});
}

bool aygitAdiMi(const QString& ad) {
  // Names Windows keeps for devices, with any extension: writing there never makes a file.
  const QString kok = ad.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
  static const QStringList sabit = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                    QStringLiteral("NUL")};
  if (sabit.contains(kok)) return true;
  return kok.size() == 4 && (kok.startsWith(QLatin1String("COM")) || kok.startsWith(QLatin1String("LPT"))) &&
         kok[3] >= QLatin1Char('0') && kok[3] <= QLatin1Char('9');
}

// The temporary name carries the sender's id; an id too long for a file name is hashed.
QString geciciAd(const QString& id) {
  // For id "abc" this gives ".abc.indiriliyor"; the leading dot keeps it apart from any final
  // name, whose leading dots _guvenliAd strips.
  const QString ad = QLatin1Char('.') + DosyaAlici::_guvenliAd(id) + QStringLiteral(".indiriliyor");
  // The limit is checked on the encoded bytes, not on QChar count, since a multi-byte character
  // can push a short-looking name over 255.
  if (QFile::encodeName(ad).size() <= 255) return ad;
  unsigned char ozet[crypto_hash_sha256_BYTES];
  const QByteArray u8 = id.toUtf8();
  crypto_hash_sha256(ozet, reinterpret_cast<const unsigned char*>(u8.constData()), u8.size());
  // 32 digest bytes give 64 hex digits, so the name is always 77 characters whatever the id's
  // length.
  return QLatin1Char('.') + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(ozet), 32).toHex()) +
         QStringLiteral(".indiriliyor");
}

// One character less at the front of the base, for file systems that count bytes.
std::optional<QString> kisalt(const QString& ad) {
  const int nokta = ad.lastIndexOf(QLatin1Char('.'));
  // A dot at position 0 or no dot means the whole name is the base: for "abcdef.txt" the base is 6
  // long and the result is "bcdef.txt"; "a.txt" cannot shrink and gives none.
  const int taban = nokta <= 0 ? ad.size() : nokta;
  if (taban <= 1) return std::nullopt;
  // A leading surrogate pair is removed whole, so the name never starts with half a character.
  const int kes = ad[0].isHighSurrogate() && taban > 2 ? 2 : 1;
  return ad.mid(kes);
}

}  // namespace

// ---------------------------------------------------------------- worker

struct AcSonucu {
  // Empty means success, or a transfer already cancelled before the open ran, in which case
  // nothing was opened.
  std::optional<QString> hata;
};

struct BitirSonucu {
  // Defaults to iptal, so a result built without a kind reads as cancelled.
  enum Tur { kaydedildi, butunluk, hata, iptal } tur = iptal;
  QString metin;  // stored path, or the failure's text
};

// Owns the temporary file and the running digest. Jobs run one after another in the order
// they were queued; only chunks of a cancelled transfer are dropped unwritten.
struct DosyaAlici::Isci {
  // The thread starts in the body, after every member is initialized, so _dongu never sees a
  // half-built object.
  explicit Isci(DosyaAlici* sahip) : _sahip(sahip) { _is = std::thread([this] { _dongu(); }); }

  ~Isci() {
    {
      std::lock_guard k(_kilit);
      // Stopping does not drop work: _dongu keeps taking jobs until the queue is empty, so a
      // cancel queued just before this still removes its files before join returns.
      _dur = true;
    }
    _isVar.notify_all();
    // Also releases a caller blocked in yaz, which would otherwise wait forever for space.
    _yerAcildi.notify_all();
    _is.join();
  }

  QFuture<AcSonucu> ac(quint64 nesil, std::optional<QString> klasor, QString gecici) {
    // The promise is shared so the queued lambda keeps it alive after this returns; the job is
    // queued with zero bytes and so never counts toward the disk backlog.
    auto soz = std::make_shared<QPromise<AcSonucu>>();
    soz->start();
    QFuture<AcSonucu> f = soz->future();
    _ekle(nesil, 0, [this, soz, nesil, klasor, gecici] {
      AcSonucu s;
      try {
        s = _ac(nesil, klasor, gecici);
      } catch (const std::exception& e) {
        s.hata = QString::fromLocal8Bit(e.what());
      }
      soz->addResult(s);
      soz->finish();
    });
    return f;
  }

  // Waits while more than kuyrukSiniri bytes are still on their way to the disk.
  void yaz(quint64 nesil, const QByteArray& veri) {
    std::unique_lock k(_kilit);
    // The chunk is queued before the wait, so it is never refused; only the next call is held
    // back.
    _kuyruk.push_back(Is{nesil, veri.size(), [this, nesil, veri] { _yaz(nesil, veri); }});
    _bekleyen += veri.size();
    _isVar.notify_one();
    // Example with the 16 MiB limit: 15 MiB pending plus a 2 MiB chunk makes 17 MiB, so the caller
    // sleeps until the worker has written at least 1 MiB.
    _yerAcildi.wait(k, [this] { return _bekleyen <= kuyrukSiniri || _dur; });
  }

  QFuture<BitirSonucu> bitir(quint64 nesil, QString ad, std::optional<QString> beklenen, bool boyutTamam) {
    auto soz = std::make_shared<QPromise<BitirSonucu>>();
    soz->start();
    QFuture<BitirSonucu> f = soz->future();
    _ekle(nesil, 0, [this, soz, nesil, ad, beklenen, boyutTamam] {
      BitirSonucu s;
      try {
        s = _bitir(nesil, ad, beklenen, boyutTamam);
      } catch (const std::exception& e) {
        // A throw mid-finish leaves no temporary file behind.
        _kapatVeSil();
        s = {BitirSonucu::hata, QString::fromLocal8Bit(e.what())};
      }
      soz->addResult(s);
      soz->finish();
    });
    return f;
  }

  QFuture<void> iptal(quint64 nesil) {
    auto soz = std::make_shared<QPromise<void>>();
    soz->start();
    QFuture<void> f = soz->future();
    {
      std::lock_guard k(_kilit);
      quint64 onceki = _iptalNesli.load();
      // Raises the mark but never lowers it; compare_exchange_weak reloads onceki on failure. The
      // atomic is needed because the worker reads it without the lock.
      while (onceki < nesil && !_iptalNesli.compare_exchange_weak(onceki, nesil)) {
      }
      // Chunks of the cancelled transfer still waiting are never written.
      for (auto it = _kuyruk.begin(); it != _kuyruk.end();) {
        // Only data chunks (bayt > 0) are dropped; open and finish jobs stay so their promises
        // still finish.
        if (it->nesil == nesil && it->bayt > 0) {
          _bekleyen -= it->bayt;
          it = _kuyruk.erase(it);
        } else {
          ++it;
        }
      }
      // Queued last, so it runs after any job of this transfer still waiting or running; the
      // future ends once the partial and any just-stored file are removed.
      _kuyruk.push_back(Is{nesil, 0, [this, soz, nesil] {
                             _sil(nesil);
                             soz->finish();
                           }});
    }
    _isVar.notify_one();
    // _bekleyen just fell, so a blocked yaz may now go on.
    _yerAcildi.notify_all();
    return f;
  }

  qint64 bekleyen() const {
    std::lock_guard k(_kilit);
    return _bekleyen;
  }

 private:
  // bayt is what the job adds to _bekleyen; it is 0 for open, finish and cancel jobs.
  struct Is {
    quint64 nesil = 0;
    qint64 bayt = 0;
    std::function<void()> calis;
  };

  void _ekle(quint64 nesil, qint64 bayt, std::function<void()> calis) {
    {
      std::lock_guard k(_kilit);
      _kuyruk.push_back(Is{nesil, bayt, std::move(calis)});
    }
    _isVar.notify_one();
  }

  void _dongu() {
    for (;;) {
      Is is;
      {
        std::unique_lock k(_kilit);
        _isVar.wait(k, [this] { return _dur || !_kuyruk.empty(); });
        // The queue is checked before _dur, so stopping waits until every queued job has run.
        if (_kuyruk.empty()) return;  // stopping, and everything queued is done
        is = std::move(_kuyruk.front());
        _kuyruk.pop_front();
      }
      try {
        is.calis();
      } catch (...) {
        // Jobs catch their own failures; nothing may end this thread early.
      }
      {
        std::lock_guard k(_kilit);
        // Subtracted only after the write, so the backlog includes the chunk on its way to disk;
        // chunks erased by iptal were subtracted there instead.
        _bekleyen -= is.bayt;
      }
      _yerAcildi.notify_all();
    }
  }

  // Generations only grow, so one cancel also covers every earlier generation.
  bool _iptalEdildi(quint64 nesil) const { return _iptalNesli.load() >= nesil; }

  AcSonucu _ac(quint64 nesil, const std::optional<QString>& hedef, const QString& gecici) {
    // Any file from an earlier transfer is closed and removed first.
    _kapatVeSil();
    // Recorded before the cancel check, so later jobs of this generation match even when nothing
    // gets opened.
    _nesil = nesil;
    _hata.reset();
    // Forgetting the stored path means a cancel of this new transfer can no longer delete the
    // previous finished file.
    _depolanan.reset();
    if (_iptalEdildi(nesil)) return {};
    try {
      // With no target folder the default is made, which can throw; its text becomes the open
      // error.
      _klasor = hedef ? *hedef : DosyaAlici::_varsayilanKlasor();
    } catch (const std::exception& e) {
      _hata = QString::fromStdString(e.what());
      return {_hata};
    }
    std::error_code hata;
    fs::create_directories(fsYolu(_klasor), hata);
    if (hata) {
      _hata = sistemMetni(hata);
      return {_hata};
    }
    _geciciYol = QDir(_klasor).filePath(gecici);
    // Whatever is there goes first (a link is removed, not followed); then only a file of
    // our own making is opened.
    sil(_geciciYol);
    auto dosya = std::make_unique<QFile>(_geciciYol);
    // NewOnly makes the open fail if something reappeared at the path after the removal.
    // Unbuffered makes each write reach the device at once, so a full disk shows up at that write.
    if (!dosya->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
      _hata = dosya->errorString();
      return {_hata};
    }
    _dosya = std::move(dosya);
    // The digest starts fresh for each file.
    crypto_hash_sha256_init(&_ozet);
    return {};
  }

  void _yaz(quint64 nesil, const QByteArray& veri) {
    // Chunks of another generation, after a failure or after a cancel are skipped unwritten and
    // unhashed.
    if (nesil != _nesil || !_dosya || _hata || _iptalEdildi(nesil)) return;
    qint64 yazilan = 0;
    while (yazilan < veri.size()) {
      // A short write is retried: the next attempt says why the disk refused.
      const qint64 n = _dosya->write(veri.constData() + yazilan, veri.size() - yazilan);
      if (n <= 0) break;
      yazilan += n;
    }
    if (yazilan != veri.size()) {
      _hata = _dosya->errorString();
      _kapatVeSil();  // the space goes back at once
      // The owner outlives this thread; an event still queued when it goes dies with it.
      DosyaAlici* sahip = _sahip;
      const QString metin = *_hata;
      // Queued to the owner's thread, where _yazmaHatasi checks the generation and stage before
      // cancelling.
      QMetaObject::invokeMethod(
          _sahip, [sahip, nesil, metin] { sahip->_yazmaHatasi(nesil, metin); }, Qt::QueuedConnection);
      return;
    }
    // Only fully written data is hashed, so the digest covers exactly the bytes in the file.
    crypto_hash_sha256_update(&_ozet, reinterpret_cast<const unsigned char*>(veri.constData()), veri.size());
  }

  BitirSonucu _bitir(quint64 nesil, const QString& ad, const std::optional<QString>& beklenen, bool boyutTamam) {
    // A cancelled or replaced transfer is answered as cancelled; its temporary file goes.
    if (nesil != _nesil || _iptalEdildi(nesil)) {
      _kapatVeSil();
      return {BitirSonucu::iptal, {}};
    }
    if (!_hata && !_dosya)
      _hata = QString::fromLocal8Bit(std::make_error_code(std::errc::bad_file_descriptor).message());
    if (!_hata && !_dosya->flush()) _hata = _dosya->errorString();
    if (!_hata) {
      _dosya->close();
      // close can still fail to write out data, so its error is checked separately from flush.
      if (_dosya->error() != QFileDevice::NoError) _hata = _dosya->errorString();
    }
    if (_hata) {
      _kapatVeSil();
      return {BitirSonucu::hata, *_hata};
    }
    _dosya.reset();
    unsigned char ozet[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&_ozet, ozet);
    const QString hesaplanan =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(ozet), sizeof ozet).toHex());
    // Any of a size mismatch, a missing digest or a different digest fails integrity; the expected
    // digest arrives lower-cased and toHex gives lowercase.
    if (!boyutTamam || !beklenen || *beklenen != hesaplanan) {
      _kapatVeSil();
      return {BitirSonucu::butunluk, {}};
    }
    return _tasi(nesil, ad);
  }

  // Gives the temporary file its final name without ever replacing or following what is
  // there: a hard link fails on an existing name; where the file system has no links, a
  // rename after a fresh look.
  BitirSonucu _tasi(quint64 nesil, QString ad) {
    const fs::path gecici = fsYolu(_geciciYol);
    // Starts from the first free name, e.g. "rapor (1).pdf" when "rapor.pdf" exists.
    QString hedef = DosyaAlici::_benzersiz(QDir(_klasor).filePath(ad));
    // At most 10000 attempts, after which it gives up as if every name were taken.
    for (int deneme = 0; deneme < 10000; ++deneme) {
      if (_iptalEdildi(nesil)) {
        _kapatVeSil();
        return {BitirSonucu::iptal, {}};
      }
      std::error_code hata;
      // A hard link never replaces an existing entry, so a name taken meanwhile fails with
      // file_exists instead of being overwritten.
      fs::create_hard_link(gecici, fsYolu(hedef), hata);
      if (!hata) {
        // Only the temporary name is removed; the data stays reachable under hedef.
        sil(_geciciYol);
        _geciciYol.clear();
        _depolanan.emplace(nesil, hedef);
        return {BitirSonucu::kaydedildi, hedef};
      }
      // Other errors, such as a file system without hard links, fall back to rename, which could
      // replace an entry; hence the fresh look right before it.
      if (hata != std::errc::file_exists && hata != std::errc::filename_too_long) {
        if (varMi(hedef)) {
          // A numbered name gets numbered again: "a (1).txt" taken becomes "a (1) (1).txt".
          hedef = DosyaAlici::_benzersiz(hedef);
          continue;
        }
        hata.clear();
        fs::rename(gecici, fsYolu(hedef), hata);
        if (!hata) {
          _geciciYol.clear();
          _depolanan.emplace(nesil, hedef);
          return {BitirSonucu::kaydedildi, hedef};
        }
      }
      // Also reached when rename fails for a too-long name.
      if (hata == std::errc::filename_too_long) {
        // Drops one character at the front and restarts from the first free form of the shorter
        // name.
        const std::optional<QString> kisa = kisalt(ad);
        if (!kisa) {
          _kapatVeSil();
          return {BitirSonucu::hata, sistemMetni(hata)};
        }
        ad = *kisa;
        hedef = DosyaAlici::_benzersiz(QDir(_klasor).filePath(ad));
        continue;
      }
      if (hata == std::errc::file_exists) {
        hedef = DosyaAlici::_benzersiz(hedef);
        continue;
      }
      _kapatVeSil();
      return {BitirSonucu::hata, sistemMetni(hata)};
    }
    _kapatVeSil();
    return {BitirSonucu::hata, QString::fromLocal8Bit(std::make_error_code(std::errc::file_exists).message())};
  }

  void _sil(quint64 nesil) {
    if (nesil != _nesil) return;
    _kapatVeSil();
    // Cancelled just after it was stored: the sender has been told it failed.
    if (_depolanan && _depolanan->first == nesil) sil(_depolanan->second);
    _depolanan.reset();
  }

  void _kapatVeSil() {
    if (_dosya) {
      // Closed before removal, so the file is not still held open when it is deleted.
      _dosya->close();
      _dosya.reset();
      sil(_geciciYol);
    } else if (!_geciciYol.isEmpty()) {
      sil(_geciciYol);
    }
    _geciciYol.clear();
  }

  DosyaAlici* _sahip;
  // Guards _kuyruk, _bekleyen and _dur, shared between the event loop and the worker.
  mutable std::mutex _kilit;
  std::condition_variable _isVar;
  std::condition_variable _yerAcildi;
  std::deque<Is> _kuyruk;
  qint64 _bekleyen = 0;
  bool _dur = false;
  // Highest cancelled generation, read by the worker without the lock.
  std::atomic<quint64> _iptalNesli{0};
  std::thread _is;

  // Worker thread only.
  quint64 _nesil = 0;
  QString _klasor;
  QString _geciciYol;
  std::unique_ptr<QFile> _dosya;
  crypto_hash_sha256_state _ozet{};
  std::optional<QString> _hata;
  // Generation and path of the last stored file, kept so a late cancel can remove it.
  std::optional<std::pair<quint64, QString>> _depolanan;
};

// ---------------------------------------------------------------- receiver

DosyaAlici::DosyaAlici(std::optional<QString> hedefKlasor, Gonderici gonder, Bildirici bildir, qint64 boyutSiniri,
                       QObject* ust)
    : QObject(ust),
      _hedefKlasor(std::move(hedefKlasor)),
      _gonder(std::move(gonder)),
      _bildir(std::move(bildir)),
      _boyutSiniri(std::clamp<qint64>(boyutSiniri, 0, enBuyukBoyut)) {
  // libsodium is initialized once per process through this static, before any hashing. The
  // initializer above clamps the size limit to 0..enBuyukBoyut, so a negative limit admits only
  // empty files.
  static const bool hazir = sodium_init() >= 0;
  Q_UNUSED(hazir);
}

DosyaAlici::~DosyaAlici() {
  // Nothing is sent any more; the partial data still goes before the worker stops.
  if (_isci && _asama != Asama::bos) _isci->iptal(_nesil);
  _isci.reset();
}

DosyaAlici::Isci& DosyaAlici::_isciyiAl() {
  // The worker thread is only started by the first transfer.
  if (!_isci) _isci = std::make_unique<Isci>(this);
  return *_isci;
}

std::optional<double> DosyaAlici::ilerleme() const {
  if (_asama == Asama::bos || _boyut == 0) return std::nullopt;
  // E.g. 512 of 2048 bytes gives 0.25; a zero-size transfer gives none.
  return double(_alinan) / double(_boyut);
}

qint64 DosyaAlici::bekleyenBayt() const { return _isci ? _isci->bekleyen() : 0; }

ordered_json DosyaAlici::izinYokYaniti(const ordered_json& id) {
  return DosyaKanali::json(DosyaKanali::Hata{id, t("Karşı taraf dosya alımına izin vermiyor.")});
}

QCoro::Task<void> DosyaAlici::kanalMetni(QString ham, bool dosyaIzni) {
  const std::optional<ordered_json> ayrik = JsonOku::ayristir(ham);
  // Text that is not JSON or not an object is dropped without a reply.
  if (!ayrik || !ayrik->is_object()) co_return;
  const ordered_json& m = *ayrik;
  if (!dosyaIzni && JsonOku::metin(m, "t") == QStringLiteral("dosyaBasla")) {
    // The refusal echoes the message's id as it arrived.
    if (_gonder) _gonder(izinYokYaniti(DosyaKanali::hamKimlik(m)));
    co_return;
  }
  co_await metin(m);
}

QCoro::Task<void> DosyaAlici::metin(ordered_json mesaj) {
  const std::optional<DosyaKanali::Mesaj> m = DosyaKanali::coz(mesaj);
  if (!m) co_return;
  if (const auto* b = std::get_if<DosyaKanali::Basla>(&*m)) {
    co_await _basla(b->id, b->ad, b->boyut);
  } else if (const auto* b = std::get_if<DosyaKanali::Bitti>(&*m)) {
    co_await _bitir(b->id, b->sha256);
  } else if (std::holds_alternative<DosyaKanali::Iptal>(*m)) {
    // Cancelled by the sender: the reply still goes out, but the host's user gets no notice.
    _iptal(t("Gönderen aktarımı iptal etti."), false);
  }
}

QCoro::Task<void> DosyaAlici::_basla(QString id, QString ad, qint64 boyut) {
  // One transfer at a time; a second announcement is refused and the running one goes on.
  if (_asama != Asama::bos) {
    if (_gonder) _gonder(hataYaniti(id, t("Başka bir aktarım sürüyor.")));
    co_return;
  }
  // The limit is inclusive: with 4 GiB, 4294967296 bytes is accepted and one more byte is refused.
  if (boyut < 0 || boyut > _boyutSiniri) {
    if (_gonder) _gonder(hataYaniti(id, t("Dosya boyutu geçersiz veya 4 GB üstü.")));
    co_return;
  }
  // A new generation first, so results of anything earlier no longer match.
  const quint64 nesil = ++_nesil;
  _id = id;
  _ad = _guvenliAd(ad);
  _boyut = boyut;
  _alinan = 0;
  // -1 matches no real percentage, so the first chunk always emits degisti.
  _yuzde = -1;
  _asama = Asama::aciliyor;
  emit degisti();
  const QString gecici = geciciAd(id);
  QFuture<AcSonucu> acildi = _isciyiAl().ac(nesil, _hedefKlasor, gecici);
  QPointer<DosyaAlici> self(this);
  const AcSonucu sonuc = co_await acildi;
  // Cancelled or already being finished meanwhile: that path answers.
  if (!self || _nesil != nesil || _asama != Asama::aciliyor) co_return;
  if (sonuc.hata) {
    const QString mesaj = t("Dosya kaydedilemedi: {0}", QVariantList() << *sonuc.hata);
    _iptal(mesaj);
    co_return;
  }
  // Chunks are accepted only from here; the sender is told to start right after.
  _asama = Asama::aliniyor;
  if (_gonder) _gonder(DosyaKanali::json(DosyaKanali::Hazir{id}));
}

void DosyaAlici::ikili(const QByteArray& veri) {
  // Chunks arriving while opening or finishing are dropped.
  if (_asama != Asama::aliniyor) return;
  _alinan += veri.size();
  // Counted before writing, so a chunk that overshoots is never written: with 100 announced, 90
  // received and a 20-byte chunk, 110 > 100 cancels.
  if (_alinan > _boyut) {
    _iptal(t("Bildirilen boyut aşıldı."));
    return;
  }
  // May block the event loop until the disk backlog is under kuyrukSiniri.
  _isci->yaz(_nesil, veri);
  // Integer division: 1 of 3 bytes gives 33; a zero-size file reads as 100.
  const int yuzde = _boyut > 0 ? int(_alinan * 100 / _boyut) : 100;
  if (yuzde != _yuzde) {
    _yuzde = yuzde;
    emit degisti();
  }
}

QCoro::Task<void> DosyaAlici::_bitir(std::optional<QString> id, std::optional<QString> ozet) {
  // A finish is also accepted while opening, e.g. for an empty file; _basla then finds the stage
  // changed and sends no ready message.
  if (!id || id != _id || (_asama != Asama::aciliyor && _asama != Asama::aliniyor)) co_return;
  const quint64 nesil = _nesil;
  _asama = Asama::bitiriliyor;  // later bytes are ignored: the writer is closing
  std::optional<QString> beklenen;
  if (ozet) beklenen = ozet->toLower();
  // Whether the count matched is decided here, from what the event loop counted.
  QFuture<BitirSonucu> bitti = _isci->bitir(nesil, *_ad, beklenen, _alinan == _boyut);
  QPointer<DosyaAlici> self(this);
  const BitirSonucu sonuc = co_await bitti;
  if (!self || _nesil != nesil || _asama != Asama::bitiriliyor) co_return;
  switch (sonuc.tur) {
    // The state is reset before the reply, so a new announcement right after is accepted; the
    // reply names only the file, not the folder.
    case BitirSonucu::kaydedildi: {
      const QString kimlik = *_id;
      _bosalt();
      if (_gonder) {
        _gonder(DosyaKanali::json(DosyaKanali::Alindi{kimlik, QFileInfo(sonuc.metin).fileName()}));
      }
      const QString yol = QDir::toNativeSeparators(sonuc.metin);
      if (_bildir) _bildir(t("Dosya alındı: {0}", QVariantList() << yol));
      emit degisti();
      break;
    }
    case BitirSonucu::butunluk:
      _iptal(t("Dosya bütünlük doğrulamasından geçmedi."));
      break;
    case BitirSonucu::hata: {
      const QString mesaj = t("Dosya kaydedilemedi: {0}", QVariantList() << sonuc.metin);
      _iptal(mesaj);
      break;
    }
    case BitirSonucu::iptal:
      // Cancelled meanwhile; whoever cancelled has already answered.
      break;
  }
}

QFuture<void> DosyaAlici::_iptal(const QString& mesaj, bool bildirimli) {
  // Idle: nothing to cancel and nothing sent.
  if (_asama == Asama::bos) return QtFuture::makeReadyFuture();
  const QString id = _id.value_or(QString());
  // Removal is queued before the state is reset; _nesil is kept, so late results are dropped by
  // the stage checks instead.
  QFuture<void> silindi = _isci ? _isci->iptal(_nesil) : QtFuture::makeReadyFuture();
  _bosalt();
  if (_gonder) _gonder(hataYaniti(id, mesaj));
  if (bildirimli && _bildir) _bildir(t("Dosya alınamadı: {0}", QVariantList() << mesaj));
  emit degisti();
  return silindi;
}

void DosyaAlici::_yazmaHatasi(quint64 nesil, const QString& hata) {
  // While finishing, the finish itself reports the failure.
  if (nesil != _nesil || _asama != Asama::aliniyor) return;
  _iptal(t("Dosya kaydedilemedi: {0}", QVariantList() << hata));
}

QCoro::Task<void> DosyaAlici::kapat() {
  const QString mesaj = t("Oturum kapandı.");
  QFuture<void> silindi = _iptal(mesaj, false);
  co_await silindi;
}

void DosyaAlici::_bosalt() {
  _id.reset();
  _ad.reset();
  _boyut = 0;
  _alinan = 0;
  _yuzde = -1;
  // _nesil is left as is, so a later _basla still moves to a new generation.
  _asama = Asama::bos;
}

// ---------------------------------------------------------------- names and folders

QString DosyaAlici::_guvenliAd(const QString& ad) {
  // Example: "../a/b:c.txt" keeps "b:c.txt" after the last separator, then ':' becomes '_', giving
  // "b_c.txt".
  QString s = ad;
  const qsizetype ayrac = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
  if (ayrac >= 0) s = s.mid(ayrac + 1);
  static const QString yasak = QStringLiteral("<>:\"|?*");
  for (QChar& c : s)
    if (c.unicode() < 0x20 || yasak.contains(c)) c = QLatin1Char('_');
  // Direction controls make "fatura\u202Efdp.exe" read as "fatura exe.pdf": dropped.
  s.removeIf([](QChar c) {
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
  });
  s = s.trimmed();
  while (s.startsWith(QLatin1Char('.'))) s.remove(0, 1);
  if (s.isEmpty()) s = QStringLiteral("dosya");
  if (s.size() > adSiniri) {
    // The end is kept so the extension survives: a 200-character name keeps its last 150.
    s = s.right(adSiniri);
    if (s[0].isLowSurrogate()) s.remove(0, 1);  // never half a character
  }
  // "CON.txt" becomes "_CON.txt", cut back to the limit if the prefix made it longer.
  if (aygitAdiMi(s)) s = (QLatin1Char('_') + s).left(adSiniri);
  return s;
}

QString DosyaAlici::_benzersiz(const QString& yol) {
  // The path is free only when checked; _tasi's hard link is what avoids replacing a file created
  // meanwhile.
  if (!varMi(yol)) return yol;
  const QFileInfo bilgi(yol);
  const QDir klasor = bilgi.dir();
  const QString ad = bilgi.fileName();
  const qsizetype nokta = ad.lastIndexOf(QLatin1Char('.'));
  // A dot at position 0 makes the whole name the base: ".profil" gives ".profil (1)".
  const QString taban = nokta <= 0 ? ad : ad.left(nokta);
  const QString uzanti = nokta <= 0 ? QString() : ad.mid(nokta);
  // Counts up without bound until a name is free.
  for (qint64 n = 1;; ++n) {
    const QString aday = klasor.filePath(taban + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + uzanti);
    if (!varMi(aday)) return aday;
  }
}

QString DosyaAlici::_varsayilanKlasor() {
  QString kok = Klasorler::indirilenler();
  // Falls back to Documents when no downloads folder is known; a fixed subfolder is then created
  // there.
  if (kok.isEmpty()) kok = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString yol = QDir(kok).filePath(QStringLiteral("Zelvano"));
  std::error_code hata;
  fs::create_directories(fsYolu(yol), hata);
  // Throws with the system's text when the folder cannot be made.
  if (hata) throw std::runtime_error(hata.message());
  return yol;
}

namespace {
struct KlasorSonucu {
  QString yol;
  std::optional<QString> hata;
};
}  // namespace

QCoro::Task<QString> DosyaAlici::indirilenlerKlasoru() {
  // Creating folders can block, so it runs on the thread pool; the error comes back as text and is
  // thrown again in the awaiting coroutine.
  QFuture<KlasorSonucu> f = QtConcurrent::run([] {
    KlasorSonucu s;
    try {
      s.yol = _varsayilanKlasor();
    } catch (const std::exception& e) {
      s.hata = QString::fromLocal8Bit(e.what());
    }
    return s;
  });
  const KlasorSonucu sonuc = co_await f;
  if (sonuc.hata) throw std::runtime_error(sonuc.hata->toStdString());
  co_return sonuc.yol;
}

QCoro::Task<QString> DosyaAlici::benzersizYol(QString klasor, QString ad) {
  // The name is made acceptable first, then the first free path is found, off the event loop.
  QFuture<QString> f = QtConcurrent::run([klasor, ad] { return _benzersiz(QDir(klasor).filePath(_guvenliAd(ad))); });
  const QString yol = co_await f;
  co_return yol;
}
