/*
 * Works out which X display to serve and where its authority file is, using only command output
 * and the filesystem. `bul` tries each source in turn and stops at the first that names a display:
 * the given one, then logind sessions, then "who" (kept only if its server answers), then the
 * lowest live socket. Tools run with a time limit through `calistir`, and their text goes to the
 * pure parsers. `yetkiDosyasiBul` then matches listening socket inodes from /proc/net/unix against
 * each process's open descriptors and reads "-auth" from the matching process's command line.
 */
#include "EkranBulucu.h"

#include "GozetmenAyarlari.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A tool that has not finished within this time is killed and treated as giving no answer.
constexpr int komutSuresiMs = 3000;
// Only this many bytes of a /proc file are read; anything past it is dropped.
constexpr qint64 okumaSiniri = 4 * 1024 * 1024;

// One query of a session tool, without a shell; none when it is missing, fails or hangs.
std::optional<QString> calistir(const QString& program, const QStringList& argumanlar) {
  // A program missing from PATH is not started at all.
  if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  auto ortam = QProcessEnvironment::systemEnvironment();
  // The C locale keeps the output unlocalized, so values such as "yes" and "x11" compare as
  // written; an empty SYSTEMD_PAGER keeps loginctl from starting a pager.
  ortam.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  ortam.insert(QStringLiteral("SYSTEMD_PAGER"), QString());
  p.setProcessEnvironment(ortam);
  p.start(program, argumanlar, QIODevice::ReadOnly);
  if (!p.waitForFinished(komutSuresiMs)) {
    p.kill();
    // Waits briefly so the killed child is reaped.
    p.waitForFinished(1000);
    return std::nullopt;
  }
  // A crash or a nonzero exit counts as no answer; stderr is kept separate and never read.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray oku(const QString& yol) {
  QFile f(yol);
  // An unopenable file gives an empty array, the same as an empty file.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
  return f.read(okumaSiniri);
}

// A connection attempt to a unix socket: only a live server accepts it.
bool baglanabilir(const QString& yol) {
  const QByteArray y = QFile::encodeName(yol);
  sockaddr_un adres{};
  // The path plus its terminating NUL must fit; `adres` is zeroed, so the copy stays terminated.
  if (y.size() >= static_cast<qsizetype>(sizeof adres.sun_path)) return false;
  adres.sun_family = AF_UNIX;
  std::memcpy(adres.sun_path, y.constData(), static_cast<size_t>(y.size()));
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  // The socket is closed at once: only whether connect succeeded matters.
  const bool tamam = ::connect(s, reinterpret_cast<const sockaddr*>(&adres), sizeof adres) == 0;
  ::close(s);
  return tamam;
}

int ekranNumarasi(const QString& ekran) {
  if (!GozetmenAyarlari::ekranAdiGecerli(ekran)) return -1;
  // ":12.0" becomes "12.0", then "12", then 12; a name rejected by `ekranAdiGecerli` gives -1.
  return ekran.mid(1).section(QLatin1Char('.'), 0, 0).toInt();
}

}  // namespace

namespace EkranBulucu {

QStringList loginctlOturumlari(const QString& listeCiktisi) {
  QStringList idler;
  static const QRegularExpression bosluk(QStringLiteral("\\s+"));
  for (const QString& satir : listeCiktisi.split(QLatin1Char('\n'))) {
    // Takes only the first whitespace-separated word of each row.
    const QString ilk = satir.trimmed().section(bosluk, 0, 0);
    // Session ids are short words ("2", "c1"); anything else is not a row of the table.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (id.match(ilk).hasMatch()) idler << ilk;
  }
  return idler;
}

QMap<QString, QString> ozellikler(const QString& gosterCiktisi) {
  QMap<QString, QString> m;
  for (const QString& satir : gosterCiktisi.split(QLatin1Char('\n'))) {
    const qsizetype esit = satir.indexOf(QLatin1Char('='));
    // `esit > 0` skips lines with no '=' and lines starting with it; a repeated key keeps its last
    // value.
    if (esit > 0) m.insert(satir.left(esit).trimmed(), satir.mid(esit + 1).trimmed());
  }
  return m;
}

std::optional<QString> loginctlEkrani(const QList<QMap<QString, QString>>& oturumlar) {
  std::optional<QString> baskaKoltuk;
  for (const auto& o : oturumlar) {
    if (o.value(QStringLiteral("Active")) != QLatin1String("yes")) continue;
    if (o.value(QStringLiteral("Type")) != QLatin1String("x11")) continue;
    if (o.value(QStringLiteral("Remote")) == QLatin1String("yes")) continue;
    const QString ekran = o.value(QStringLiteral("Display"));
    if (!GozetmenAyarlari::ekranAdiGecerli(ekran)) continue;
    // A seat0 session wins at once; otherwise the first qualifying session on another seat is kept
    // as the fallback.
    if (o.value(QStringLiteral("Seat")) == QLatin1String("seat0")) return ekran;
    if (!baskaKoltuk) baskaKoltuk = ekran;
  }
  return baskaKoltuk;
}

std::optional<QString> whoEkrani(const QString& whoCiktisi) {
  // "ayse  :0  2024-05-01 10:00 (:0)" or "ayse tty7 ... (:1)"; remote logins
  // show a host name or "localhost:10.0", which are not ours to serve.
  static const QRegularExpression desen(QStringLiteral(R"((?:^|\s)\(?(:\d{1,5}(?:\.\d{1,3})?)\)?(?=\s|$))"));
  for (const QString& satir : whoCiktisi.split(QLatin1Char('\n'))) {
    // The ':' must follow the line start, a space or '(', so "localhost:10.0" does not match; the
    // first matching line wins.
    const auto m = desen.match(satir);
    if (m.hasMatch()) return m.captured(1);
  }
  return std::nullopt;
}

QList<int> canliXEkranlari(const QString& soketKlasoru) {
  QList<int> sonuc;
  const QDir d(soketKlasoru);
  static const QRegularExpression ad(QStringLiteral("^X(\\d{1,5})$"));
  // `QDir::System` is needed for socket entries to be listed.
  for (const QString& dosya : d.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    const auto m = ad.match(dosya);
    if (!m.hasMatch()) continue;
    struct stat st {};
    // stat, not lstat: a test (or an admin) may point a name at the real socket.
    if (::stat(QFile::encodeName(d.filePath(dosya)).constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    if (baglanabilir(d.filePath(dosya))) sonuc << m.captured(1).toInt();
  }
  // Sorted ascending so `bul` can take the lowest number.
  std::sort(sonuc.begin(), sonuc.end());
  return sonuc;
}

bool canliMi(const QString& soketKlasoru, const QString& ekran) {
  const int n = ekranNumarasi(ekran);
  return n >= 0 && baglanabilir(QDir(soketKlasoru).filePath(QStringLiteral("X%1").arg(n)));
}

std::optional<QString> yetkiArgumani(const QStringList& xArgumanlari) {
  // Starts at 1 to skip the program name, and needs an element after "-auth"; relative paths are
  // ignored.
  for (qsizetype i = 1; i + 1 < xArgumanlari.size(); ++i)
    if (xArgumanlari[i] == QLatin1String("-auth") && QDir::isAbsolutePath(xArgumanlari[i + 1]))
      return xArgumanlari[i + 1];
  return std::nullopt;
}

QList<quint64> dinleyenSoketler(const QString& procNetUnix, const QStringList& yollar) {
  QList<quint64> inodlar;
  static const QRegularExpression bosluk(QStringLiteral("\\s+"));
  const auto satirlar = procNetUnix.split(QLatin1Char('\n'));
  // Row 0 is the column header.
  for (qsizetype i = 1; i < satirlar.size(); ++i) {
    // Num RefCount Protocol Flags Type St Inode Path
    const QStringList alan = satirlar[i].trimmed().split(bosluk);
    if (alan.size() < 8) continue;
    bool tamam = false;
    // Flags are hexadecimal; bad hex skips the row.
    const uint bayrak = alan[3].toUInt(&tamam, 16);
    if (!tamam || !(bayrak & 0x10000u)) continue;  // __SO_ACCEPTCON: listening
    // Needs an exact match with one of the candidate paths in the Path column.
    if (!yollar.contains(alan[7])) continue;
    const quint64 inod = alan[6].toULongLong(&tamam);
    if (tamam) inodlar << inod;
  }
  return inodlar;
}

std::optional<QString> yetkiDosyasiBul(const QString& ekran, const QString& soketKlasoru, const QString& procKoku) {
  const int n = ekranNumarasi(ekran);
  if (n < 0) return std::nullopt;
  const QString soket = QDir(soketKlasoru).filePath(QStringLiteral("X%1").arg(n));
  // Servers with -displayfd do not name their display on the command line: the
  // process that holds the listening socket is the server.
  QStringList yollar{soket, QLatin1Char('@') + soket};
  const QString gercek = QFileInfo(soket).canonicalFilePath();
  // A symlinked socket is also looked up under its target, in both plain and '@' forms.
  if (!gercek.isEmpty() && gercek != soket) yollar << gercek << QLatin1Char('@') + gercek;
  const QList<quint64> inodlar =
      dinleyenSoketler(QString::fromUtf8(oku(QDir(procKoku).filePath(QStringLiteral("net/unix")))), yollar);
  if (inodlar.isEmpty()) return std::nullopt;
  QSet<QString> hedefler;
  // Descriptor links to sockets read "socket:[INODE]", so that is the form compared.
  for (quint64 i : inodlar) hedefler.insert(QStringLiteral("socket:[%1]").arg(i));

  const QDir proc(procKoku);
  static const QRegularExpression sayi(QStringLiteral("^\\d+$"));
  // Only numeric entries are processes.
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!sayi.match(pid).hasMatch()) continue;
    const QDir fd(proc.filePath(pid + QStringLiteral("/fd")));
    bool bulundu = false;
    for (const QString& f : fd.entryList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot)) {
      // Compares the last path component of each descriptor's link target; a process whose fd
      // folder cannot be read lists nothing and is passed over.
      if (hedefler.contains(QFile::symLinkTarget(fd.filePath(f)).section(QLatin1Char('/'), -1))) {
        bulundu = true;
        break;
      }
    }
    if (!bulundu) continue;
    QStringList argv;
    for (const QByteArray& a : oku(proc.filePath(pid + QStringLiteral("/cmdline"))).split('\0'))
      argv << QString::fromLocal8Bit(a);
    // The first process holding the socket decides, even when it has no "-auth".
    return yetkiArgumani(argv);
  }
  return std::nullopt;
}

std::optional<XEkrani> bul(const std::optional<QString>& acikEkran, const QString& soketKlasoru) {
  std::optional<QString> ekran = acikEkran;
  if (!ekran) {
    if (const auto liste = calistir(QStringLiteral("loginctl"),
                                    {QStringLiteral("list-sessions"), QStringLiteral("--no-legend")})) {
      QList<QMap<QString, QString>> oturumlar;
      // Each session is queried on its own; one whose query fails is left out.
      for (const QString& id : loginctlOturumlari(*liste)) {
        const auto o = calistir(QStringLiteral("loginctl"),
                                {QStringLiteral("show-session"), id, QStringLiteral("--property=Active"),
                                 QStringLiteral("--property=Type"), QStringLiteral("--property=Display"),
                                 QStringLiteral("--property=Remote"), QStringLiteral("--property=Seat")});
        if (o) oturumlar << ozellikler(*o);
      }
      ekran = loginctlEkrani(oturumlar);
    }
  }
  if (!ekran) {
    // utmp can hold sessions long gone: only a display whose server answers counts.
    if (const auto w = calistir(QStringLiteral("who"), {}))
      if (const auto e = whoEkrani(*w); e && canliMi(soketKlasoru, *e)) ekran = e;
  }
  if (!ekran) {
    const QList<int> canli = canliXEkranlari(soketKlasoru);
    // Takes the lowest display whose socket accepts.
    if (!canli.isEmpty()) ekran = QStringLiteral(":%1").arg(canli.first());
  }
  if (!ekran) return std::nullopt;
  // The display is returned even when no authority file is found.
  return XEkrani{*ekran, yetkiDosyasiBul(*ekran, soketKlasoru)};
}

}  // namespace EkranBulucu
