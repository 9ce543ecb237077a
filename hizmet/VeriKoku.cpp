/*
 * Prepares the data root, its channel folder and the system-mode data folder. hazirla creates the
 * root path one segment at a time, then opens the root once and checks its owner and mode through
 * that descriptor. The two subfolders are created and opened relative to it with mkdirat and
 * openat, and their owner and mode are set with fchown and fchmod on their own descriptors, so
 * each step acts on the folder just opened. Any failure returns at once with the text in
 * Sonuc::hata, and the later steps are skipped.
 */
#include "VeriKoku.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives "PATH: system message", e.g. "/var/lib/Zelvano: Permission denied".
QString sistemHatasi(const QString& ne, int hata) {
  return QStringLiteral("%1: %2").arg(ne, QString::fromLocal8Bit(std::strerror(hata)));
}

// Closes a descriptor when it goes out of scope.
struct Tanimlayici {
  // -1 marks "nothing open", so each early return in hazirla closes only the descriptors it
  // actually opened.
  int fd = -1;
  ~Tanimlayici() {
    if (fd >= 0) ::close(fd);
  }
};

// The root and its missing parents, each created 0755 whatever the umask.
QString kokuOlustur(const QString& kok) {
  // A leading '/' is added to every segment: "/var/lib/Zelvano" creates or finds "/var",
  // "/var/lib", then "/var/lib/Zelvano".
  const QStringList parcalar = QDir::cleanPath(kok).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString yol;
  for (const QString& p : parcalar) {
    yol += QLatin1Char('/') + p;
    const QByteArray y = QFile::encodeName(yol);
    // mkdir's mode passes through the umask (main sets 0007, which would leave 0750), so a folder
    // this call created is set to 0755 again; folders that already existed keep their mode.
    if (::mkdir(y.constData(), VeriKoku::kokKipi) == 0) {
      if (::chmod(y.constData(), VeriKoku::kokKipi) != 0) return sistemHatasi(yol, errno);
    } else if (errno != EEXIST) {
      return sistemHatasi(yol, errno);
    }
  }
  return {};
}

std::optional<gid_t> grupNumarasi(const QString& ad) {
  const QByteArray a = ad.toLocal8Bit();
  // A group entry that needs more than 16 KiB makes getgrnam_r fail, and it is then treated like a
  // missing group.
  std::vector<char> tampon(16384);
  group g{};
  group* sonuc = nullptr;
  if (::getgrnam_r(a.constData(), &g, tampon.data(), tampon.size(), &sonuc) != 0 || !sonuc) return std::nullopt;
  return sonuc->gr_gid;
}

// Opens (creating when missing) a real folder below `ust`; a link or a file of that name fails.
int altKlasor(int ust, const QString& ad, mode_t kip, const QString& tamYol, QString& hata) {
  const QByteArray a = QFile::encodeName(ad);
  // EEXIST is let through whatever holds the name; the openat below decides whether it is a real
  // folder.
  if (::mkdirat(ust, a.constData(), kip & 0777) != 0 && errno != EEXIST) {
    hata = sistemHatasi(tamYol, errno);
    return -1;
  }
  // O_NOFOLLOW makes a symbolic link fail with ELOOP and O_DIRECTORY makes a file fail with
  // ENOTDIR, which the message below reports as a name taken.
  const int fd = ::openat(ust, a.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    hata = (e == ELOOP || e == ENOTDIR) ? QStringLiteral("%1 is not a folder (a link or a file has its name)").arg(tamYol)
                                        : sistemHatasi(tamYol, e);
  }
  return fd;
}

}  // namespace

namespace VeriKoku {

Sonuc hazirla(const QString& kok, const QString& kanalAdi, const QString& sistemAdi, const QString& grupAdi) {
  Sonuc s;
  if (QString h = kokuOlustur(kok); !h.isEmpty()) {
    s.hata = h;
    return s;
  }
  // The root itself may be a link an administrator set up; what lies below it may not.
  Tanimlayici k{::open(QFile::encodeName(kok).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (k.fd < 0) {
    s.hata = sistemHatasi(kok, errno);
    return s;
  }
  struct stat st {};
  if (::fstat(k.fd, &st) != 0) {
    s.hata = sistemHatasi(kok, errno);
    return s;
  }
  const uid_t biz = ::geteuid();
  // Only root or the service's own user may own the root.
  if (st.st_uid != biz && st.st_uid != 0) {
    s.hata = QStringLiteral("%1 belongs to another user (uid %2)").arg(kok).arg(st.st_uid);
    return s;
  }
  // Any group or other write bit is refused; 0775 is shown as "0775".
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    s.hata = QStringLiteral("%1 may be written by others (mode %2); make it 0755")
                 .arg(kok)
                 .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return s;
  }

  if (const auto g = grupNumarasi(grupAdi)) {
    s.grup = *g;
  } else {
    s.grup = st.st_gid;
    s.bilgi = QStringLiteral("group %1 does not exist; the channel gets the group of %2 (gid %3)")
                  .arg(grupAdi, kok)
                  .arg(st.st_gid);
  }

  const QString kanalYolu = QDir(kok).filePath(kanalAdi);
  // altKlasor writes its error straight into s.hata, so returning s carries it.
  Tanimlayici c{altKlasor(k.fd, kanalAdi, kanalKipi, kanalYolu, s.hata)};
  if (c.fd < 0) return s;
  // Owner first: a change of owner may clear the set-group-id bit.
  if (::fchown(c.fd, biz, s.grup) != 0) {
    s.hata = sistemHatasi(kanalYolu, errno);
    return s;
  }
  // 02770 is set explicitly because mkdirat's mode went through the umask.
  if (::fchmod(c.fd, kanalKipi) != 0) {
    s.hata = sistemHatasi(kanalYolu, errno);
    return s;
  }

  const QString sistemYolu = QDir(kok).filePath(sistemAdi);
  Tanimlayici d{altKlasor(k.fd, sistemAdi, sistemKipi, sistemYolu, s.hata)};
  if (d.fd < 0) return s;
  // Passing -1 as the group keeps the folder's group and changes only the owner; fchmod then sets
  // 0700 whatever mkdirat left.
  if (::fchown(d.fd, biz, static_cast<gid_t>(-1)) != 0 || ::fchmod(d.fd, sistemKipi) != 0) {
    s.hata = sistemHatasi(sistemYolu, errno);
    return s;
  }
  return s;
}

}  // namespace VeriKoku
