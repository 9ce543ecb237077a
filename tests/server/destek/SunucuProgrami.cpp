/*
 * Starts the server program as a child process on an OS-chosen port, with its data folder and
 * settings file inside a temporary directory. The listening address is read from the first line it
 * prints. CPU time, memory and descriptor counts come from Linux /proc for its pid. The destructor
 * calls durdur, so the process is stopped and its stderr gathered even if a test never stops it.
 */
#include "destek/SunucuProgrami.h"

#include "destek/SunucuTestOrtami.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

SunucuProgrami::SunucuProgrami(const QByteArray& ayarJson, long dosyaSiniri)
{
    QStringList a{"--port", "0", "--veri", _dizin.filePath("veri")};
    if (!ayarJson.isEmpty()) {
        QFile f(_dizin.filePath("ayar.json"));
        if (f.open(QIODevice::WriteOnly))
            f.write(ayarJson);
        a << "--ayar" << f.fileName();
    }
    if (dosyaSiniri > 0) {
        // The modifier runs in the child between fork and exec, so the limit applies only to the
        // server.
        _p.setChildProcessModifier([dosyaSiniri]() {
            const rlimit r{static_cast<rlim_t>(dosyaSiniri), static_cast<rlim_t>(dosyaSiniri)};
            ::setrlimit(RLIMIT_NOFILE, &r);
        });
    }
    _p.start(QStringLiteral(ZELVANO_SUNUCU_YOLU), a);
    // If the program exits or its first line does not start with "dinleniyor ", _taban stays
    // empty.
    bekle([&] { return _p.canReadLine() || _p.state() == QProcess::NotRunning; }, 10000);
    const QString satir = QString::fromUtf8(_p.readLine()).trimmed();
    if (satir.startsWith(QLatin1String("dinleniyor ")))
        _taban = satir.section(u' ', 1);
}

SunucuProgrami::~SunucuProgrami() { durdur(); }

qint64 SunucuProgrami::islemciMs() const
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // Fields after the command name (which may hold blanks): utime is the 14th field overall.
    const QList<QByteArray> alanlar = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (alanlar.size() < 13)
        return -1;
    // After ") " the first field is the state, field 3 overall, so index 11 is utime and index 12
    // is stime. For example, 250 ticks at 100 ticks/s is 2500 ms.
    const qint64 tik = alanlar[11].toLongLong() + alanlar[12].toLongLong();
    return tik * 1000 / ::sysconf(_SC_CLK_TCK);
}

qint64 SunucuProgrami::_durumAlani(const char* ad) const
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& satir : f.readAll().split('\n')) {
        if (satir.startsWith(ad))
            return satir.mid(qstrlen(ad)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int SunucuProgrami::acikTanitici() const
{
    // Each entry in the fd folder is one open descriptor.
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

QByteArray SunucuProgrami::durdur()
{
    if (_p.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(_p.processId()), SIGTERM);
        if (!_p.waitForFinished(10000)) {
            _p.kill();
            _p.waitForFinished(5000);
        }
    }
    // stderr is appended, so a later call returns the earlier log plus anything new.
    _gunluk += _p.readAllStandardError();
    return _gunluk;
}
