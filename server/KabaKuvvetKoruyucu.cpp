/*
 * Keeps one failure record per kind and value in a hash keyed by a kind prefix plus the value, so
 * the same text as target, identity and address counts separately. hataSay adds a failure and may
 * set a lock end, kalanMs reads the remaining lock, and temizle forgets a key. Records left alone
 * for hataUnutmaMs after their last failure or lock end are reset on their next failure, or pruned
 * once the table passes 100,000 entries.
 */
#include "KabaKuvvetKoruyucu.h"

#include "Gunluk.h"

QString KabaKuvvetKoruyucu::_anahtar(Tur tur, const QString& deger)
{
    switch (tur) {
    case Tur::hedef: return QStringLiteral("hedef:") + deger;
    case Tur::kimlik: return QStringLiteral("kimlik:") + deger;
    case Tur::adres: return QStringLiteral("adres:") + deger;
    }
    return deger;
}

int KabaKuvvetKoruyucu::_esik(Tur tur) const
{
    switch (tur) {
    case Tur::hedef: return _ayarlar.hedefEsigi;
    case Tur::kimlik: return _ayarlar.kimlikEsigi;
    case Tur::adres: return _ayarlar.adresEsigi;
    }
    return 1;
}

// The quiet time counts from the end of the lock, not from the failure that
// started it: with a lock as long as the quiet time, every lock would
// otherwise end with the count forgotten and the doubling never grow.
bool KabaKuvvetKoruyucu::_unutuldu(const Kayit& k, qint64 simdi) const
{
    return simdi - std::max(k.sonHata, k.kilitSonu) >= _ayarlar.hataUnutmaMs;
}

void KabaKuvvetKoruyucu::hataSay(Tur tur, const QString& deger)
{
    // Empty values are never counted, so a missing identity or address cannot build up a shared
    // lock.
    if (deger.isEmpty())
        return;
    const qint64 simdi = _saat.simdiMs();
    // Pruning runs only when a failure arrives and the table is already large, which keeps its
    // cost off the common path.
    if (_kayitlar.size() > 100'000)
        _buda();
    Kayit& k = _kayitlar[_anahtar(tur, deger)];
    // A record already forgotten by time starts again from zero before this failure counts.
    if (k.hatalar > 0 && _unutuldu(k, simdi))
        k = Kayit{};
    ++k.hatalar;
    k.sonHata = simdi;
    const int esik = _esik(tur);
    if (k.hatalar >= esik) {
        // The lock doubles with each failure past the threshold, up to the ceiling. Example:
        // threshold 3, base 1000 ms and ceiling 60000 ms give locks of 1000, 2000 and 4000 ms at
        // failures 3, 4 and 5, and min(128000, 60000) = 60000 at failure 10.
        const int ustel = std::min(k.hatalar - esik, 30);
        const qint64 sure = std::min(_ayarlar.kilitTabanMs << ustel, _ayarlar.kilitTavanMs);
        k.kilitSonu = simdi + sure;
        gunluk(QStringLiteral("kilit: %1 %2 hata, %3 sn").arg(_anahtar(tur, deger)).arg(k.hatalar).arg(sure / 1000));
    }
}

qint64 KabaKuvvetKoruyucu::kalanMs(Tur tur, const QString& deger) const
{
    const auto it = _kayitlar.constFind(_anahtar(tur, deger));
    if (it == _kayitlar.cend())
        return 0;
    // Zero both for unknown keys and for locks that have ended; the record itself stays until it
    // is forgotten.
    return std::max<qint64>(0, it->kilitSonu - _saat.simdiMs());
}

void KabaKuvvetKoruyucu::temizle(Tur tur, const QString& deger) { _kayitlar.remove(_anahtar(tur, deger)); }

int KabaKuvvetKoruyucu::hataSayisi(Tur tur, const QString& deger) const
{
    // An unknown key reads as a default record, so its count is 0.
    return _kayitlar.value(_anahtar(tur, deger)).hatalar;
}

void KabaKuvvetKoruyucu::_buda()
{
    const qint64 simdi = _saat.simdiMs();
    // Walks the whole table and drops each record forgotten by time. Locked or recently failing
    // records stay, so the table can remain above 100,000 when all of them are live.
    for (auto it = _kayitlar.begin(); it != _kayitlar.end();) {
        if (_unutuldu(*it, simdi))
            it = _kayitlar.erase(it);
        else
            ++it;
    }
}
