#pragma once
// Fixed-window rate limit per key: at most `sinir` events per window.

#include "Saat.h"

#include <QHash>
#include <QHostAddress>
#include <QString>

// The key of a client address for per-address limits: IPv4 as is, IPv6 by its
// /64 (one subscriber usually holds a whole /64 and can pick any address in it).
QString adresAnahtari(const QHostAddress& adres);

class HizSiniri
{
public:
    HizSiniri(Saat& saat, qint64 pencereMs, int sinir) : _saat(saat), _pencereMs(pencereMs), _sinir(sinir) {}
    // Counts the event; false when the key is over its limit in this window.
    bool izinVer(const QString& anahtar);

private:
    struct Pencere
    {
        qint64 baslangic = 0;
        int sayi = 0;
    };
    Saat& _saat;
    qint64 _pencereMs;
    int _sinir;
    QHash<QString, Pencere> _pencereler;
};
