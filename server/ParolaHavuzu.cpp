/*
 * Admits password work into a bounded thread pool and brings each outcome back to the owner's
 * thread. gonder checks the overall count and the address's share before starting anything, and
 * refuses at once when either is full. The queued completion gives back both counts before it
 * calls sonuc.
 */
#include "ParolaHavuzu.h"

#include <QMetaObject>

#include <algorithm>

ParolaHavuzu::ParolaHavuzu(int esZamanli, int kuyrukSiniri, int adresSiniri, QObject* ust)
    : QObject(ust),
      _esZamanli(std::max(1, esZamanli)),
      _kuyrukSiniri(std::max(0, kuyrukSiniri)),
      _adresSiniri(std::max(1, adresSiniri))
{
    _havuz.setMaxThreadCount(_esZamanli);
    _havuz.setObjectName(QStringLiteral("parola"));
}

ParolaHavuzu::~ParolaHavuzu()
{
    _havuz.clear();
    _havuz.waitForDone();
}

ParolaHavuzu::Kabul ParolaHavuzu::gonder(const QString& adresAnahtari, std::function<bool()> is,
                                         std::function<void(bool)> sonuc)
{
    // The total counts running and waiting work together, so with esZamanli 4 and kuyrukSiniri 8
    // the thirteenth outstanding call gets dolu.
    if (_toplam >= _esZamanli + _kuyrukSiniri)
        return Kabul::dolu;
    // operator[] gives a first-seen address an entry at zero, so the check and the increment below
    // work on the same entry.
    int& adres = _adresler[adresAnahtari];
    if (adres >= _adresSiniri)
        return Kabul::adresDolu;
    ++adres;
    ++_toplam;
    _havuz.start([this, adresAnahtari, is = std::move(is), sonuc = std::move(sonuc)]() mutable {
        const bool r = is();
        // Back on the owner's thread; dropped if the owner is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, adresAnahtari, r, sonuc = std::move(sonuc)]() {
                --_toplam;
                // An address's entry is removed when it reaches zero, so the hash holds only
                // addresses with work in flight.
                if (--_adresler[adresAnahtari] <= 0)
                    _adresler.remove(adresAnahtari);
                sonuc(r);
            },
            Qt::QueuedConnection);
    });
    return Kabul::tamam;
}
