#pragma once
// One line per significant event on standard error: UTC time, then the text.
// Much of what is logged comes from clients (codes, names, paths): every line
// is made safe here, once, so that no caller has to remember it.

#include <QString>

// Longest text of one line, in characters; the rest is cut and counted.
inline constexpr qsizetype azamiGunlukMetni = 1000;

void gunluk(const QString& metin);
// The text as `gunluk` writes it: control characters, line and paragraph
// separators and direction overrides escaped (\n, \x1b, \u{202e}), so a
// client cannot start a forged line or hide text; cut to azamiGunlukMetni.
QString gunlukMetni(const QString& metin);
// A client's text as one field of a line: at most `sinir` characters.
QString gunlukAlani(const QString& metin, qsizetype sinir = 64);
