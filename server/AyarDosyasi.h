#pragma once
// Reads the optional JSON settings file of the server into SunucuAyarlari.
// Secrets (the TURN shared secret) live here or come from standard input,
// never from the command line.

#include "SunucuAyarlari.h"

#include <QString>

namespace AyarDosyasi {
// Throws std::runtime_error with a readable text on a bad file.
void oku(const QString& yol, SunucuAyarlari& ayarlar);
void oku(const QByteArray& icerik, SunucuAyarlari& ayarlar);
}  // namespace AyarDosyasi
