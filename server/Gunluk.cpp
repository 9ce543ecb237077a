/*
 * Writes one log line to standard error, UTC time with milliseconds and then the escaped text, and
 * flushes it at once.
 */
#include "Gunluk.h"

#include <QDateTime>

#include <cstdio>

namespace {

bool kacmali(char16_t c)
{
    // Works on UTF-16 code units, so characters outside the basic plane pass through as unescaped
    // surrogate halves.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f)       // C0, DEL, C1
           || c == 0x061c || c == 0x200e || c == 0x200f  // direction marks
           || (c >= 0x2028 && c <= 0x202e)               // line/paragraph separators, embeddings, overrides
           || (c >= 0x2066 && c <= 0x2069)               // isolates
           || c == 0xfeff;
}

void kacisEkle(QString& hedef, char16_t c)
{
    switch (c) {
    case u'\n': hedef += QLatin1String("\\n"); return;
    case u'\r': hedef += QLatin1String("\\r"); return;
    case u'\t': hedef += QLatin1String("\\t"); return;
    default: break;
    }
    if (c < 0x100)
        hedef += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else
        hedef += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
}

}  // namespace

QString gunlukMetni(const QString& metin)
{
    QString s;
    s.reserve(std::min(metin.size(), azamiGunlukMetni) + 16);
    qsizetype i = 0;
    // The limit applies to the output length, so escapes count toward it; the last escape may push
    // a line a few characters past 1000.
    for (; i < metin.size() && s.size() < azamiGunlukMetni; ++i) {
        const char16_t c = metin.at(i).unicode();
        if (kacmali(c))
            kacisEkle(s, c);
        else
            s += QChar(c);
    }
    if (i < metin.size())
        s += QStringLiteral("…(+%1)").arg(metin.size() - i);
    return s;
}

QString gunlukAlani(const QString& metin, qsizetype sinir)
{
    if (metin.size() <= sinir)
        return metin;
    // Only cuts the text; escaping happens later in gunlukMetni when the line is written.
    return metin.left(sinir) + QStringLiteral("…");
}

void gunluk(const QString& metin)
{
    const QByteArray satir = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' '
                             + gunlukMetni(metin).toUtf8() + '\n';
    std::fwrite(satir.constData(), 1, static_cast<size_t>(satir.size()), stderr);
    std::fflush(stderr);
}
