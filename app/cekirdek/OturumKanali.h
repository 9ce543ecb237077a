#pragma once
// The session channel: the directory through which the system-mode process
// (online, capturing, injecting) and the interface-mode process (window, strip,
// request cards) talk. Only files, written under a temporary name and then
// renamed, so a reader sees no file or a whole one; both sides poll.
//
//   komut/      interface -> system   one command per file, removed by the reader
//   cagri/      interface -> system   one hub call per file, removed by the reader
//   yanit/      system -> interface   one reply per file, removed by the reader
//   indirilen/  system -> interface   received files, moved out by the reader
//   durum.json  system -> interface   status
//   arayuz.canli  interface           liveness mark for the service
//   serit.json  interface -> system   session strip rectangle
//   duvar.png   interface -> system   wallpaper picture
//
// Whatever the other process (or anybody else able to write there) leaves in
// the directory is untrusted: links and special files are never followed or
// read, reads are bounded, malformed files are skipped, names read from files
// never become paths. File-system failures of writes are thrown as
// std::filesystem::filesystem_error.
#include "cekirdek/Saat.h"
#include "platform/SeritDikdortgeni.h"
#include "protokol/KanalMesaji.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GuvenliDizin;

class OturumKanali {
 public:
  // Waits between the attempts of a status write; tests pass one that does not sleep.
  using Bekleyici = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  static constexpr const char* komutKlasoru = "komut";
  static constexpr const char* cagriKlasoru = "cagri";
  static constexpr const char* yanitKlasoru = "yanit";
  static constexpr const char* indirilenAdi = "indirilen";
  static constexpr const char* durumDosyasi = "durum.json";
  static constexpr const char* canliDosyasi = "arayuz.canli";
  static constexpr const char* seritDosyasi = "serit.json";
  static constexpr const char* duvarDosyasi = "duvar.png";
  // Files of "indirilen" still being received.
  static constexpr const char* indiriliyorUzantisi = ".indiriliyor";

  // A status older than this counts as no status: the system side is not running.
  static constexpr std::chrono::milliseconds tazelikSiniri{8000};
  // Status write: attempts of the rename in all, and the wait between them.
  static constexpr int durumDenemeSayisi = 6;
  static constexpr std::chrono::milliseconds durumDenemeAraligi{40};
  // Polling periods of the two sides (the timers live with the server and the client).
  static constexpr std::chrono::milliseconds komutAraligi{250};
  static constexpr std::chrono::milliseconds seritAraligi{500};
  static constexpr std::chrono::milliseconds durumZorunluAraligi{2000};
  static constexpr std::chrono::milliseconds okumaAraligi{250};
  static constexpr std::chrono::milliseconds canlilikAraligi{2000};
  static constexpr std::chrono::milliseconds yanitBeklemeAraligi{150};
  static constexpr std::chrono::milliseconds yanitSuresi{25000};

  // Upper bounds for what is read from the other process.
  static constexpr qint64 komutSiniri = 64 * 1024;
  static constexpr qint64 cagriSiniri = 1024 * 1024;
  static constexpr qint64 yanitSiniri = 4 * 1024 * 1024;
  static constexpr qint64 durumSiniri = 1024 * 1024;
  static constexpr qint64 seritSiniri = 4 * 1024;
  static constexpr qint64 duvarSiniri = 2 * 1024 * 1024;
  // Commands or calls taken in one pass; the rest wait for the next pass, in order.
  static constexpr int enFazlaBirGecis = 256;

  // The channel in `dizin`. Times (command names, liveness mark, freshness)
  // come from `saat`. The directory is created (with its parents) only by
  // writes, never by reads.
  explicit OturumKanali(QString dizin, Saat& saat = Saat::sistem(), Bekleyici bekleyici = {});

  // The channel at the default location: the environment variable
  // ZELVANO_KANAL when set and not empty, else "Zelvano/oturum" under the
  // machine-wide data root; none when neither exists. The directory itself
  // need not exist (`varMi`).
  static std::optional<OturumKanali> varsayilan(Saat& saat = Saat::sistem());
  // The same choice from given values (`ortamDegeri`: the variable's value).
  static std::optional<QString> varsayilanDizin(const QString& ortamDegeri,
                                                const std::optional<QString>& paylasilanKok);

  const QString& dizin() const { return _dizin; }
  // Whether the directory exists.
  bool varMi() const;

  // ------------------------------------------------------------ interface side

  // Writes one command file into "komut" (created when missing). The name is
  // the time in microseconds, "-", and the six-digit sequence counter, so the
  // system side takes the commands in the order they were sent.
  void komutYolla(const KanalKomutu& komut);

  // Writes one call file into "cagri". `id` counts from 1 per interface
  // process; `args` is a JSON array; `metod` a hub method name. Throws
  // std::invalid_argument for an id below 1, a non-array or a method name the
  // other side would not take. A reply left over under the same id (from an
  // earlier process whose call timed out) is removed first, so it cannot be
  // taken for the answer to this call.
  void cagriYolla(qint64 id, const QString& metod, const nlohmann::ordered_json& args);

  // The reply to call `id` when it has arrived: the file is read and removed.
  // A reply with `hata` throws KanalHatasi with that text; otherwise its
  // `sonuc` (possibly null). No reply, or an unreadable one: none.
  std::optional<nlohmann::ordered_json> yanitAl(qint64 id);

  // The status, or none when it is missing, older than `tazelikSiniri` (or as
  // much in the future: a clock set back must not keep a dead system side
  // alive), unreadable, not written by the administrator, this user or the
  // channel's owner, or malformed.
  std::optional<OturumDurumu> durumOku() const;

  // Writes the current local time (ISO 8601) into "arayuz.canli", in place;
  // errors are ignored.
  void canliIsaretiBirak() noexcept;

  // Writes the strip rectangle, or removes "serit.json" for none. Errors are ignored.
  void seritYaz(const std::optional<SeritDikdortgeni>& dikdortgen) noexcept;

  // Writes "duvar.png" (PNG bytes).
  void duvarKagidiYaz(const QByteArray& png);

  // Paths of the finished files in "indirilen" (not ending in ".indiriliyor"),
  // plain files only, written by the administrator, this user or the channel's
  // owner; sorted by name. Empty when the folder does not exist.
  QStringList indirilenDosyalari() const;

  // ------------------------------------------------------------ system side

  // Takes the commands in file-name order (so in the order sent), at most
  // `enFazlaBirGecis` per call. Each file is removed; a file that does not
  // parse is only removed. A command is returned only when this call removed
  // its file, so one command never acts twice. No folder: empty.
  std::vector<KanalKomutu> komutlariAl();

  // Takes the calls (in the order of their ids), like `komutlariAl`. A call
  // whose file name does not match its id is dropped.
  std::vector<KanalCagrisi> cagrilariAl();

  // Writes the reply to a call into "yanit" (created when missing).
  void yanitYaz(const KanalYaniti& yanit);

  // Writes "durum.json". A failed rename (a reader may hold the file open) is
  // retried after `durumDenemeAraligi`, `durumDenemeSayisi` attempts in all;
  // after the last one the temporary file is removed and the error thrown.
  // The channel must outlive the task.
  QCoro::Task<void> durumYaz(OturumDurumu durum);

  // Removes leftover temporary status files ("durum.json.*.tmp"); errors ignored.
  void artiklariTemizle() noexcept;

  // The strip rectangle; none when missing or invalid.
  std::optional<SeritDikdortgeni> seritOku() const;

  // The wallpaper picture; none when missing, not a whole PNG (signature and
  // end chunk), too large or unreadable.
  std::optional<QByteArray> duvarKagidiOku() const;

  // ------------------------------------------------------------ both

  // The folder of received files (a path; it may not exist).
  QString indirilenKlasoru() const;
  // Creates that folder when missing, as a real folder with the rights of the
  // channel directory, and returns its path. Throws when that fails (e.g. a
  // link or a file stands in its place).
  QString indirilenKlasoruHazirla();

 private:
  QString _dizin;
  Saat* _saat;
  Bekleyici _bekleyici;
  qint64 _komutSayaci = 0;
  qint64 _sonKomutUs = 0;

  std::unique_ptr<GuvenliDizin> _kok(bool olustur) const;
  std::unique_ptr<GuvenliDizin> _alt(const char* ad, bool olustur) const;
  // `son` + "." + a random tag in lower-case hexadecimal + ".tmp".
  static QString _rastgeleGecici(const QString& son);
  // Writes `veri` into a new file named by `gecici` and returns that name.
  static QString _geciciYaz(GuvenliDizin& d, const std::function<QString()>& gecici, const QByteArray& veri);
  // Writes `veri` under a temporary name, then renames it to `son`.
  static void _atomikYaz(GuvenliDizin& d, const QString& son, const std::function<QString()>& gecici,
                         const QByteArray& veri);
};
