/*
 * Confines file work to one folder, addressed by path: every name passes adGecerli, and links,
 * junctions and shortcuts are never followed as files or folders. GuvenliDizin::ac opens or
 * creates the root, altDizin opens children as new instances on the joined path, and the other
 * methods read, write, rename and delete single entries. Writes and renames throw
 * std::filesystem::filesystem_error, while lookups, reads and sil answer with null, false or a
 * status. The Sahiplik argument is not checked here.
 */
#include "platform/GuvenliDizin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Path-based: on Windows the channel folder's access rights (set by the
// service, inherited by everything below it) decide who may write, and a file
// that a reader holds open cannot be replaced underneath it. Links, junctions
// and shortcuts are still never taken for a file or a folder.
bool baglantiMi(const QFileInfo& fi) { return fi.isSymLink() || fi.isJunction() || fi.isShortcut(); }

[[noreturn]] void hata(const char* islem, const QString& yol, std::errc e) {
  throw fs::filesystem_error(islem, fs::path(yol.toStdU16String()), std::make_error_code(e));
}

class GuvenliDizinWindows final : public GuvenliDizin {
 public:
  explicit GuvenliDizinWindows(QString yol) : _yol(std::move(yol)) {}

  QString yol() const override { return _yol; }

  // An invalid name or a non-folder throws only when olustur is set; otherwise the caller gets
  // null.
  std::unique_ptr<GuvenliDizin> altDizin(const QString& ad, bool olustur) override {
    if (!adGecerli(ad)) {
      if (olustur) hata("altDizin", _tam(ad), std::errc::invalid_argument);
      return nullptr;
    }
    const QString tam = _tam(ad);
    QFileInfo fi(tam);
    if (!fi.exists() && !baglantiMi(fi) && olustur) {
      std::error_code ec;
      // The creation error is ignored because the isDir test below decides, which also covers a
      // folder created by someone else in between.
      fs::create_directory(fs::path(tam.toStdU16String()), ec);
      fi.refresh();
    }
    if (baglantiMi(fi) || !fi.isDir()) {
      if (olustur) hata("altDizin", tam, std::errc::not_a_directory);
      return nullptr;
    }
    return std::make_unique<GuvenliDizinWindows>(tam);
  }

  QStringList adlar(int enFazla) const override {
    QStringList sonuc;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(_yol.toStdU16String()), ec), son; !ec && it != son; it.increment(ec)) {
      // Returns at most enFazla names, in directory order. A zero or negative limit gives an empty
      // list, and an iteration error ends the list early without reporting.
      if (sonuc.size() >= enFazla) break;
      sonuc.append(QString::fromStdU16String(it->path().filename().u16string()));
    }
    return sonuc;
  }

  bool dosyaMi(const QString& ad, Sahiplik) const override {
    if (!adGecerli(ad)) return false;
    const QFileInfo fi(_tam(ad));
    return !baglantiMi(fi) && fi.isFile();
  }

  Okunan oku(const QString& ad, qint64 sinir, Sahiplik) const override {
    Okunan o;
    if (!adGecerli(ad)) {
      o.durum = Okuma::reddedildi;
      return o;
    }
    const QFileInfo fi(_tam(ad));
    if (baglantiMi(fi)) {
      o.durum = Okuma::reddedildi;
      return o;
    }
    // A missing file returns the Okunan as default-constructed, without setting a status.
    if (!fi.exists()) return o;
    if (!fi.isFile()) {
      o.durum = Okuma::reddedildi;
      return o;
    }
    if (fi.size() > sinir) {
      o.durum = Okuma::cokBuyuk;
      return o;
    }
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly)) {
      // If the file disappeared between the checks, the status is yok rather than hata.
      o.durum = f.exists() ? Okuma::hata : Okuma::yok;
      return o;
    }
    o.degisme = fi.lastModified();
    // Reading one byte past the limit catches growth after the size check: with sinir 100 and a
    // file now 150 bytes, 101 bytes arrive and the result is cokBuyuk.
    o.veri = f.read(sinir + 1);
    if (o.veri.size() > sinir) {
      o.veri.clear();
      o.durum = Okuma::cokBuyuk;
      return o;
    }
    o.durum = f.error() == QFileDevice::NoError ? Okuma::tamam : Okuma::hata;
    if (o.durum != Okuma::tamam) o.veri.clear();
    return o;
  }

  void yeniYaz(const QString& ad, const QByteArray& veri) override {
    if (!adGecerli(ad)) hata("yaz", _tam(ad), std::errc::invalid_argument);
    QFile f(_tam(ad));
    // NewOnly refuses any existing entry, so this never overwrites. A short or failed write
    // removes the partial file before throwing.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) hata("yaz", f.fileName(), std::errc::file_exists);
    const bool tamam = f.write(veri) == veri.size() && f.flush();
    f.close();
    if (!tamam || f.error() != QFileDevice::NoError) {
      f.remove();
      hata("yaz", f.fileName(), std::errc::io_error);
    }
  }

  void yerindeYaz(const QString& ad, const QByteArray& veri) override {
    if (!adGecerli(ad)) hata("yaz", _tam(ad), std::errc::invalid_argument);
    const QFileInfo fi(_tam(ad));
    if (baglantiMi(fi) || (fi.exists() && !fi.isFile())) hata("yaz", fi.filePath(), std::errc::operation_not_permitted);
    QFile f(fi.filePath());
    // Truncates and rewrites the file, creating it if absent. A failure throws without removing
    // what was written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(veri) != veri.size() || !f.flush())
      hata("yaz", fi.filePath(), std::errc::io_error);
  }

  void adDegistir(const QString& eski, const QString& yeni) override {
    if (!adGecerli(eski)) hata("rename", _tam(eski), std::errc::invalid_argument);
    if (!adGecerli(yeni)) hata("rename", _tam(yeni), std::errc::invalid_argument);
    // Replaces an existing file (MoveFileEx with MOVEFILE_REPLACE_EXISTING);
    // fails while a reader holds it open, which the callers retry.
    fs::rename(fs::path(_tam(eski).toStdU16String()), fs::path(_tam(yeni).toStdU16String()));
  }

  bool sil(const QString& ad) override {
    if (!adGecerli(ad)) return false;
    const fs::path p(_tam(ad).toStdU16String());
    std::error_code ec;
    // symlink_status looks at a link itself, so a link is removed rather than its target, while a
    // real folder is never deleted.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || st.type() == fs::file_type::directory) return false;
    return fs::remove(p, ec) && !ec;
  }

 private:
  QString _yol;

  QString _tam(const QString& ad) const { return QDir(_yol).filePath(ad); }
};

}  // namespace

std::unique_ptr<GuvenliDizin> GuvenliDizin::ac(const QString& yol, bool olustur) {
  if (yol.isEmpty()) {
    if (olustur) hata("mkdir", yol, std::errc::no_such_file_or_directory);
    return nullptr;
  }
  if (olustur && !QDir().mkpath(yol)) hata("mkdir", yol, std::errc::permission_denied);
  if (!QFileInfo(yol).isDir()) {
    if (olustur) hata("open", yol, std::errc::not_a_directory);
    return nullptr;
  }
  return std::make_unique<GuvenliDizinWindows>(QDir::cleanPath(yol));
}
