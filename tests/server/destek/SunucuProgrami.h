#pragma once
// Test support: the server program as a subprocess with a settings file and,
// if asked, a lower open-file limit; its CPU time, memory and open
// descriptors read from /proc, and its log.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SunucuProgrami
{
public:
    // `ayarJson` is written to a settings file when not empty; `dosyaSiniri`
    // (when > 0) becomes the program's soft and hard open-file limit.
    explicit SunucuProgrami(const QByteArray& ayarJson = {}, long dosyaSiniri = 0);
    ~SunucuProgrami();

    // "http://127.0.0.1:<port>", empty when it did not start.
    const QString& taban() const { return _taban; }
    qint64 pid() const { return _p.processId(); }
    // User + system CPU time so far, in milliseconds.
    qint64 islemciMs() const;
    // Resident memory now and at its peak, in KiB.
    qint64 rssKb() const { return _durumAlani("VmRSS:"); }
    qint64 enYuksekRssKb() const { return _durumAlani("VmHWM:"); }
    int acikTanitici() const;
    // Stops it (SIGTERM, then kill) and returns everything it logged.
    QByteArray durdur();

private:
    qint64 _durumAlani(const char* ad) const;

    QTemporaryDir _dizin;
    QProcess _p;
    QString _taban;
    QByteArray _gunluk;
};
