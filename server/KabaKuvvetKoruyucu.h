#pragma once
// Counts wrong password proofs per target device, per requesting identity and
// per requesting address. Past a threshold, new requests are refused for a
// time that doubles with every further failure.

#include "Saat.h"
#include "SunucuAyarlari.h"

#include <QHash>
#include <QString>

class KabaKuvvetKoruyucu
{
public:
    enum class Tur { hedef, kimlik, adres };

    KabaKuvvetKoruyucu(Saat& saat, const SunucuAyarlari& ayarlar) : _saat(saat), _ayarlar(ayarlar) {}

    void hataSay(Tur tur, const QString& deger);
    // Remaining lockout in milliseconds for the longest of the given keys; 0 when free.
    qint64 kalanMs(Tur tur, const QString& deger) const;
    void temizle(Tur tur, const QString& deger);
    int hataSayisi(Tur tur, const QString& deger) const;
    qsizetype kayitSayisi() const { return _kayitlar.size(); }

private:
    struct Kayit
    {
        int hatalar = 0;
        qint64 sonHata = 0;
        qint64 kilitSonu = 0;
    };
    static QString _anahtar(Tur tur, const QString& deger);
    int _esik(Tur tur) const;
    void _buda();
    bool _unutuldu(const Kayit& k, qint64 simdi) const;

    Saat& _saat;
    const SunucuAyarlari& _ayarlar;
    QHash<QString, Kayit> _kayitlar;
};
