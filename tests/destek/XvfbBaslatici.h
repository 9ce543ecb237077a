#pragma once
// Starts a private Xvfb for a test: Xvfb picks a free display number itself
// and reports it on fd 3; no TCP listener. Its output goes to a log file in
// `klasor` and is printed only when the start fails.
#include <QProcess>
#include <QString>

// Returns ":N", or an empty text when Xvfb did not come up within `sureMs`.
QString xvfbBaslat(QProcess& surec, const QString& klasor, int genislik, int yukseklik, const QString& ekler = {},
                   int sureMs = 10000);
