#include "platform/GuvenliDizin.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything relative to an open descriptor of the directory: once opened, a
// rename or a link swapped in for the directory cannot redirect what follows.
class GuvenliDizinLinux final : public GuvenliDizin {
 public:
  GuvenliDizinLinux(int fd, QString yol, uid_t kokSahibi) : _fd(fd), _yol(std::move(yol)), _kokSahibi(kokSahibi) {}
  ~GuvenliDizinLinux() override { ::close(_fd); }
  GuvenliDizinLinux(const GuvenliDizinLinux&) = delete;
  GuvenliDizinLinux& operator=(const GuvenliDizinLinux&) = delete;

  QString yol() const override { return _yol; }

  std::unique_ptr<GuvenliDizin> altDizin(const QString& ad, bool olustur) override {
    if (!adGecerli(ad)) {
      if (olustur) _hata("altDizin", ad, EINVAL);
      return nullptr;
    }
    const QByteArray ad8 = QFile::encodeName(ad);
    bool yeni = false;
    if (olustur) {
      struct stat ust {};
      const mode_t kip = ::fstat(_fd, &ust) == 0 ? (ust.st_mode & 0777) : 0700;
      if (::mkdirat(_fd, ad8.constData(), kip) == 0) {
        yeni = true;
      } else if (errno != EEXIST) {
        _hata("mkdir", ad, errno);
      }
    }
    const int fd = ::openat(_fd, ad8.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      if (olustur) _hata("altDizin", ad, e == ELOOP ? ENOTDIR : e);
      return nullptr;
    }
    if (yeni) {
      // Both processes of the channel must create and remove files in it, as
      // in the directory the service prepared: take over its rights (without
      // the sticky bit, which would keep one side from removing the other's
      // files), as a folder on Windows inherits its parent's.
      struct stat ust {};
      if (::fstat(_fd, &ust) == 0) (void)::fchmod(fd, ust.st_mode & 02777);
    }
    return std::make_unique<GuvenliDizinLinux>(fd, QDir(_yol).filePath(ad), _kokSahibi);
  }

  QStringList adlar(int enFazla) const override {
    QStringList sonuc;
    const int kopya = ::dup(_fd);
    if (kopya < 0) return sonuc;
    DIR* d = ::fdopendir(kopya);
    if (!d) {
      ::close(kopya);
      return sonuc;
    }
    ::rewinddir(d);  // the copy shares its position with the original
    while (sonuc.size() < enFazla) {
      errno = 0;
      const dirent* g = ::readdir(d);
      if (!g) break;
      const QByteArray ham(g->d_name);
      if (ham == "." || ham == "..") continue;
      const QString ad = QFile::decodeName(ham);
      // A name that does not survive the round trip could not be addressed again.
      if (QFile::encodeName(ad) != ham) continue;
      sonuc.append(ad);
    }
    ::closedir(d);
    return sonuc;
  }

  bool dosyaMi(const QString& ad, Sahiplik sahip) const override {
    if (!adGecerli(ad)) return false;
    struct stat st {};
    if (::fstatat(_fd, QFile::encodeName(ad).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return _kabul(st, sahip);
  }

  Okunan oku(const QString& ad, qint64 sinir, Sahiplik sahip) const override {
    Okunan o;
    if (!adGecerli(ad)) {
      o.durum = Okuma::reddedildi;
      return o;
    }
    // O_NONBLOCK: a pipe put in a file's place must not stall the reader.
    const int fd = ::openat(_fd, QFile::encodeName(ad).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      o.durum = errno == ENOENT ? Okuma::yok : (errno == ELOOP || errno == ENXIO) ? Okuma::reddedildi : Okuma::hata;
      return o;
    }
    o.durum = _oku(fd, sinir, sahip, o);
    ::close(fd);
    if (o.durum != Okuma::tamam) o.veri.clear();
    return o;
  }

  void yeniYaz(const QString& ad, const QByteArray& veri) override {
    if (!adGecerli(ad)) _hata("yaz", ad, EINVAL);
    const QByteArray ad8 = QFile::encodeName(ad);
    // O_EXCL never opens what is already there, a link included.
    const int fd = ::openat(_fd, ad8.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) _hata("yaz", ad, errno);
    const int e = _hepsiniYaz(fd, veri);
    const int kapat = ::close(fd) == 0 ? 0 : errno;
    if (e != 0 || kapat != 0) {
      ::unlinkat(_fd, ad8.constData(), 0);
      _hata("yaz", ad, e != 0 ? e : kapat);
    }
  }

  void yerindeYaz(const QString& ad, const QByteArray& veri) override {
    if (!adGecerli(ad)) _hata("yaz", ad, EINVAL);
    const int fd = ::openat(_fd, QFile::encodeName(ad).constData(),
                            O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) _hata("yaz", ad, errno == ELOOP ? EPERM : errno);
    struct stat st {};
    int e = 0;
    if (::fstat(fd, &st) != 0) {
      e = errno;
    } else if (!S_ISREG(st.st_mode)) {
      e = EPERM;
    } else if (::ftruncate(fd, 0) != 0) {
      e = errno;
    } else {
      e = _hepsiniYaz(fd, veri);
    }
    const int kapat = ::close(fd) == 0 ? 0 : errno;
    if (e != 0 || kapat != 0) _hata("yaz", ad, e != 0 ? e : kapat);
  }

  void adDegistir(const QString& eski, const QString& yeni) override {
    if (!adGecerli(eski)) _hata("rename", eski, EINVAL);
    if (!adGecerli(yeni)) _hata("rename", yeni, EINVAL);
    if (::renameat(_fd, QFile::encodeName(eski).constData(), _fd, QFile::encodeName(yeni).constData()) != 0)
      _hata("rename", yeni, errno);
  }

  bool sil(const QString& ad) override {
    if (!adGecerli(ad)) return false;
    return ::unlinkat(_fd, QFile::encodeName(ad).constData(), 0) == 0;
  }

 private:
  int _fd;
  QString _yol;
  uid_t _kokSahibi;

  Okuma _oku(int fd, qint64 sinir, Sahiplik sahip, Okunan& o) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Okuma::hata;
    if (!_kabul(st, sahip)) return Okuma::reddedildi;
    if (st.st_size > sinir) return Okuma::cokBuyuk;
    o.degisme = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    // The file may grow after fstat: read one byte more than allowed to see it.
    o.veri.resize(qsizetype(st.st_size) + 1);
    qint64 okunan = 0;
    for (;;) {
      if (okunan == o.veri.size()) {
        if (okunan > sinir) return Okuma::cokBuyuk;
        o.veri.resize(qsizetype(std::min<qint64>(sinir + 1, okunan * 2 + 4096)));
      }
      const ssize_t n = ::read(fd, o.veri.data() + okunan, size_t(o.veri.size() - okunan));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Okuma::hata;
      }
      if (n == 0) break;
      okunan += n;
    }
    if (okunan > sinir) return Okuma::cokBuyuk;
    o.veri.resize(qsizetype(okunan));
    return Okuma::tamam;
  }

  // Only plain files with one name: a hard link to some other file (one the
  // reader may read and the writer may not) is refused like a symbolic one.
  // No name at all is fine: the file was replaced after it was opened, and
  // what was opened is still the whole earlier file.
  bool _kabul(const struct stat& st, Sahiplik sahip) const {
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return false;
    return sahip == Sahiplik::herkes || st.st_uid == 0 || st.st_uid == ::geteuid() || st.st_uid == _kokSahibi;
  }

  static int _hepsiniYaz(int fd, const QByteArray& veri) {
    qsizetype yazilan = 0;
    while (yazilan < veri.size()) {
      const ssize_t n = ::write(fd, veri.constData() + yazilan, size_t(veri.size() - yazilan));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      yazilan += n;
    }
    return 0;
  }

  [[noreturn]] void _hata(const char* islem, const QString& ad, int e) const {
    throw std::filesystem::filesystem_error(islem, std::filesystem::path(QFile::encodeName(QDir(_yol).filePath(ad)).toStdString()),
                                            std::error_code(e, std::generic_category()));
  }
};

[[noreturn]] void hata(const char* islem, const QString& yol, int e) {
  throw std::filesystem::filesystem_error(islem, std::filesystem::path(QFile::encodeName(yol).toStdString()),
                                          std::error_code(e, std::generic_category()));
}

}  // namespace

std::unique_ptr<GuvenliDizin> GuvenliDizin::ac(const QString& yol, bool olustur) {
  if (yol.isEmpty()) {
    if (olustur) hata("mkdir", yol, ENOENT);
    return nullptr;
  }
  if (olustur && !QDir().mkpath(yol)) hata("mkdir", yol, EACCES);
  const int fd = ::open(QFile::encodeName(yol).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (olustur) hata("open", yol, errno);
    return nullptr;
  }
  struct stat st {};
  const uid_t sahip = ::fstat(fd, &st) == 0 ? st.st_uid : 0;
  return std::make_unique<GuvenliDizinLinux>(fd, QDir::cleanPath(yol), sahip);
}
