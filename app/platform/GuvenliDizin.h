#pragma once
// A directory that other processes, possibly of other users, write into too
// (the session channel). Every operation stays inside it: names are single
// path components, a symbolic link below it is never followed, a special file
// (pipe, device, socket) is never read, and reads are bounded. One
// implementation per OS; failures of writes are std::filesystem::filesystem_error.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class GuvenliDizin {
 public:
  // Whose files a read accepts.
  enum class Sahiplik {
    herkes,
    // The administrator (root), this process's user or the owner of the
    // directory that was opened first: files that only the other side of the
    // channel may have written.
    yonetimVeyaBiz,
  };
  enum class Okuma { tamam, yok, reddedildi, cokBuyuk, hata };
  struct Okunan {
    Okuma durum = Okuma::yok;
    QByteArray veri;
    QDateTime degisme;  // last modification, of the file that was read
  };

  virtual ~GuvenliDizin() = default;

  // The directory at `yol` (which may pass through links: it is configured,
  // not taken from a file). Missing or not a directory: none, unless `olustur`,
  // which creates it with its parents and throws when that fails.
  static std::unique_ptr<GuvenliDizin> ac(const QString& yol, bool olustur);

  // A single name: not empty, not "." or "..", no separators.
  static bool adGecerli(const QString& ad);

  virtual QString yol() const = 0;

  // A real sub-directory (a link is never taken for one). Missing: none, unless
  // `olustur`, which creates it with this directory's access rights and throws
  // when that fails or the name is taken by something else.
  virtual std::unique_ptr<GuvenliDizin> altDizin(const QString& ad, bool olustur) = 0;

  // Names of the entries (without "." and ".."), at most `enFazla` of them.
  virtual QStringList adlar(int enFazla = 100000) const = 0;

  // Whether `ad` is a regular file without a second link that `sahip` accepts
  // (what `oku` would read, its size aside).
  virtual bool dosyaMi(const QString& ad, Sahiplik sahip) const = 0;

  // A regular file without a second (hard) link, of at most `sinir` bytes.
  virtual Okunan oku(const QString& ad, qint64 sinir, Sahiplik sahip) const = 0;

  // Creates a new file (never opens an existing one or a link) and writes
  // `veri`; on failure the file is removed again and the error thrown.
  virtual void yeniYaz(const QString& ad, const QByteArray& veri) = 0;

  // Creates or truncates a regular file in place, without following a link.
  virtual void yerindeYaz(const QString& ad, const QByteArray& veri) = 0;

  // Gives `eski` the name `yeni`, replacing a file of that name.
  virtual void adDegistir(const QString& eski, const QString& yeni) = 0;

  // Removes a file or a link (the link itself; never a directory). True only
  // when this call removed it.
  virtual bool sil(const QString& ad) = 0;
};

inline bool GuvenliDizin::adGecerli(const QString& ad) {
  if (ad.isEmpty() || ad == QLatin1String(".") || ad == QLatin1String("..") || ad.size() > 255) return false;
  for (const QChar c : ad)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c == QLatin1Char(':')) return false;
  return true;
}
