#pragma once
// One line per significant event on standard error: UTC time, then the text.

#include <QString>

void gunluk(const QString& metin);
