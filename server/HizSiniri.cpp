#include "HizSiniri.h"

bool HizSiniri::izinVer(const QString& anahtar)
{
    const qint64 simdi = _saat.simdiMs();
    if (_pencereler.size() > 100'000) {
        for (auto it = _pencereler.begin(); it != _pencereler.end();) {
            if (simdi - it->baslangic >= _pencereMs)
                it = _pencereler.erase(it);
            else
                ++it;
        }
    }
    Pencere& p = _pencereler[anahtar];
    if (p.sayi == 0 || simdi - p.baslangic >= _pencereMs) {
        p.baslangic = simdi;
        p.sayi = 0;
    }
    return ++p.sayi <= _sinir;
}
