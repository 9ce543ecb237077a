/*
 * Finds the session's display name, whether it is a greeter session, and the current wallpaper's
 * file path. The wallpaper lookup picks its source from XDG_CURRENT_DESKTOP: the Plasma applet
 * file for KDE, or a gsettings or xfconf-query call run through calistir. Every answer then goes
 * through yolaCevir, which strips quotes, turns file: URLs into local paths and keeps only
 * absolute paths. Any failure along the way gives no value rather than an error.
 */
#include "platform/Masaustu.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

// One short-lived query of a settings tool; the arguments never pass through a shell.
std::optional<QString> calistir(const QString& program, const QStringList& argumanlar) {
  // A tool that is not installed gives no value at once instead of a failed start.
  if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(program, argumanlar, QIODevice::ReadOnly);
  // A tool still running after three seconds is killed and given up to one more second to end, and
  // its output is discarded.
  if (!p.waitForFinished(3000)) {
    p.kill();
    p.waitForFinished(1000);
    return std::nullopt;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  const QString cikti = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  if (cikti.isEmpty()) return std::nullopt;
  return cikti;
}

// gsettings prints strings quoted: 'file:///usr/share/backgrounds/a.jpg'
std::optional<QString> yolaCevir(QString deger) {
  deger = deger.trimmed();
  if (deger.size() >= 2 && (deger.startsWith(QLatin1Char('\'')) || deger.startsWith(QLatin1Char('"'))) &&
      deger.endsWith(deger.front()))
    deger = deger.mid(1, deger.size() - 2);
  // Empty quotes such as '' end here.
  if (deger.isEmpty()) return std::nullopt;
  if (deger.startsWith(QLatin1String("file:"))) {
    const QUrl url(deger);
    if (!url.isLocalFile()) return std::nullopt;
    deger = url.toLocalFile();
  }
  // Relative values and non-file URLs fail here; an http: address, for example, is still plain
  // text at this point.
  if (!QDir::isAbsolutePath(deger)) return std::nullopt;
  return deger;
}

std::optional<QString> gsettings(const char* sema, const char* anahtar) {
  const auto d = calistir(QStringLiteral("gsettings"),
                          {QStringLiteral("get"), QString::fromLatin1(sema), QString::fromLatin1(anahtar)});
  // A failed query and an unusable value both give no value.
  return d ? yolaCevir(*d) : std::nullopt;
}

// Plasma keeps the picture of each desktop in its applet file as "Image=…".
std::optional<QString> plasma() {
  const QString dosya = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc");
  QFile f(dosya);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  QTextStream s(&f);
  while (!s.atEnd()) {
    const QString satir = s.readLine().trimmed();
    // The first Image= line that converts to an absolute path wins, so with several desktops the
    // one listed first in the file is taken. Lines with unusable values are skipped.
    if (satir.startsWith(QLatin1String("Image="))) {
      if (auto yol = yolaCevir(satir.mid(6))) return yol;
    }
  }
  return std::nullopt;
}

}  // namespace

namespace Masaustu {

std::optional<QString> etkinMasaustuAdi() {
  // An X display has one desktop; its name is the display's.
  const QString ekran = qEnvironmentVariable("DISPLAY");
  // An unset or empty DISPLAY gives no name.
  if (ekran.isEmpty()) return std::nullopt;
  return ekran;
}

bool girisEkraniMi(const std::optional<QString>&) {
  // A display manager's greeter runs its session with this class; a user's
  // session never does.
  return qEnvironmentVariable("XDG_SESSION_CLASS") == QLatin1String("greeter");
}

std::optional<QString> duvarKagidiYolu() {
  // The variable is a colon-separated list matched entry by entry after upper-casing, so
  // ubuntu:GNOME matches GNOME. KDE is tested first, and an unknown desktop gives no value.
  const QString masaustu = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
  const auto iceriyor = [&](const char* ad) { return masaustu.split(QLatin1Char(':')).contains(QLatin1String(ad)); };
  if (iceriyor("KDE")) return plasma();
  if (iceriyor("CINNAMON") || iceriyor("X-CINNAMON")) return gsettings("org.cinnamon.desktop.background", "picture-uri");
  if (iceriyor("MATE")) return gsettings("org.mate.background", "picture-filename");
  if (iceriyor("XFCE")) {
    // Only the first monitor's first workspace is read.
    const auto d = calistir(QStringLiteral("xfconf-query"),
                            {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
                             QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image")});
    return d ? yolaCevir(*d) : std::nullopt;
  }
  if (iceriyor("GNOME") || iceriyor("UNITY") || iceriyor("BUDGIE") || iceriyor("UBUNTU"))
    return gsettings("org.gnome.desktop.background", "picture-uri");
  return std::nullopt;
}

}  // namespace Masaustu
