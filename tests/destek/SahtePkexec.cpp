/*
 * Writes a bash script named pkexec into a temporary folder and puts that folder in front of PATH,
 * so a program that looks pkexec up on PATH runs the script instead. The script writes its
 * arguments, each followed by a NUL, to the argumanlar file, appends one line per start to
 * cagrilar, optionally sleeps, then ends with the lines chosen by Davranis. The reader methods
 * parse those files afterwards. The destructor sends SIGTERM to a pid that the devret lines
 * recorded, then restores PATH, which is changed for the whole process until then.
 */
#include "SahtePkexec.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

// The program's path comes after env's own options and variables (all with "=").
const char* kDevret = R"(args=("$@")
i=1
while [ "$i" -lt "${#args[@]}" ] && [[ "${args[$i]}" == *=* ]]; do i=$((i + 1)); done
echo $$ > "$KLASOR/pid"
exec -a "${args[$i]}" sleep 60
)";

// Exit codes 126, 127 and 0 end the script, calistir replaces the shell with its arguments, and
// devret uses kDevret; yok gets nothing because no script is written for it.
QString govde(SahtePkexec::Davranis d) {
  switch (d) {
    case SahtePkexec::Davranis::yok: return {};
    case SahtePkexec::Davranis::reddet: return QStringLiteral("exit 126\n");
    case SahtePkexec::Davranis::yetkisiz: return QStringLiteral("exit 127\n");
    case SahtePkexec::Davranis::calistir: return QStringLiteral("exec \"$@\"\n");
    case SahtePkexec::Davranis::devret: return QString::fromLatin1(kDevret);
    case SahtePkexec::Davranis::bitti: return QStringLiteral("exit 0\n");
  }
  return {};
}

}  // namespace

SahtePkexec::SahtePkexec(Davranis davranis, int gecikmeMs) : _eskiYol(qgetenv("PATH")) {
  // Only the empty temporary folder goes on PATH, so no pkexec can be found at all; the old PATH
  // is already saved for the destructor.
  if (davranis == Davranis::yok) {
    qputenv("PATH", QFile::encodeName(_dizin.path()));
    return;
  }
  // The delay is given in milliseconds and sleep takes seconds, so gecikmeMs 1500 becomes sleep
  // 1.5.
  const QString betik = QStringLiteral("#!/bin/bash\nKLASOR='%1'\n").arg(_dizin.path()) +
                        QStringLiteral("printf '%s\\0' \"$@\" > \"$KLASOR/argumanlar\"\n") +
                        QStringLiteral("echo x >> \"$KLASOR/cagrilar\"\n") +
                        (gecikmeMs > 0 ? QStringLiteral("sleep %1\n").arg(gecikmeMs / 1000.0) : QString()) +
                        govde(davranis);
  QFile f(QDir(_dizin.path()).filePath(QStringLiteral("pkexec")));
  if (f.open(QIODevice::WriteOnly)) f.write(betik.toUtf8());
  f.close();
  // Without the execute bit the PATH lookup would not run the script.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  // The script folder comes first, so this pkexec wins over any installed one.
  qputenv("PATH", QFile::encodeName(_dizin.path()) + ':' + _eskiYol);
}

SahtePkexec::~SahtePkexec() {
  // Only the devret lines write a pid file, so with any other behaviour nothing is signalled.
  if (const auto pid = devredilenPid()) ::kill(static_cast<pid_t>(*pid), SIGTERM);
  qputenv("PATH", _eskiYol);
}

// For a start with the arguments a, b and c the file holds a NUL b NUL c NUL, which gives [a, b,
// c]; an empty file gives an empty list, not nullopt.
std::optional<QStringList> SahtePkexec::argumanlar() const {
  QFile f(QDir(_dizin.path()).filePath(QStringLiteral("argumanlar")));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QStringList l;
  const QByteArray icerik = f.readAll();
  qsizetype bas = 0;
  for (qsizetype i = 0; i < icerik.size(); ++i)
    if (icerik[i] == '\0') {
      l << QString::fromUtf8(icerik.mid(bas, i - bas));
      bas = i + 1;
    }
  return l;
}

int SahtePkexec::cagriSayisi() const {
  QFile f(QDir(_dizin.path()).filePath(QStringLiteral("cagrilar")));
  // Each start appends one line, so the newline count is the start count; a missing file counts as
  // zero starts.
  return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

std::optional<qint64> SahtePkexec::devredilenPid() const {
  QFile f(QDir(_dizin.path()).filePath(QStringLiteral("pid")));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  bool tamam = false;
  const qint64 pid = f.readAll().trimmed().toLongLong(&tamam);
  // Text that is not a positive number gives nullopt, so the destructor never calls kill with zero
  // or a negative pid, which would signal a process group.
  return tamam && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}
