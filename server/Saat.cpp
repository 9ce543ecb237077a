#include "Saat.h"

#include <QTimer>

GercekSaat::GercekSaat() { _baslangic.start(); }

GercekSaat::~GercekSaat()
{
    for (QTimer* z : std::as_const(_zamanlayicilar))
        delete z;
}

qint64 GercekSaat::simdiMs() const { return _baslangic.elapsed(); }

QDateTime GercekSaat::takvim() const { return QDateTime::currentDateTimeUtc(); }

Saat::Kimlik GercekSaat::zamanla(qint64 gecikmeMs, std::function<void()> is)
{
    const Kimlik k = _sonraki++;
    auto* z = new QTimer;
    z->setSingleShot(true);
    z->setTimerType(Qt::PreciseTimer);
    QObject::connect(z, &QTimer::timeout, z, [this, k, is = std::move(is)]() {
        QTimer* t = _zamanlayicilar.take(k);
        auto kopya = is;  // the timer goes away before the work runs
        if (t)
            t->deleteLater();
        kopya();
    });
    _zamanlayicilar.insert(k, z);
    z->start(static_cast<int>(std::clamp<qint64>(gecikmeMs, 0, 24LL * 3600 * 1000)));
    return k;
}

void GercekSaat::iptal(Kimlik kimlik)
{
    if (QTimer* z = _zamanlayicilar.take(kimlik)) {
        z->stop();
        z->deleteLater();
    }
}

QDateTime ElleSaat::takvim() const
{
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + _simdi, Qt::UTC);
}

Saat::Kimlik ElleSaat::zamanla(qint64 gecikmeMs, std::function<void()> is)
{
    const Kimlik k = _sonraki++;
    _isler.emplace(_simdi + std::max<qint64>(gecikmeMs, 0), std::make_pair(k, std::move(is)));
    return k;
}

void ElleSaat::iptal(Kimlik kimlik)
{
    for (auto it = _isler.begin(); it != _isler.end(); ++it) {
        if (it->second.first == kimlik) {
            _isler.erase(it);
            return;
        }
    }
}

void ElleSaat::ilerle(qint64 ms)
{
    const qint64 hedef = _simdi + ms;
    while (!_isler.empty() && _isler.begin()->first <= hedef) {
        auto it = _isler.begin();
        _simdi = std::max(_simdi, it->first);
        auto is = std::move(it->second.second);
        _isler.erase(it);
        is();
    }
    _simdi = hedef;
}

void Zamanlayici::kur(Saat& saat, qint64 gecikmeMs, std::function<void()> is)
{
    durdur();
    _saat = &saat;
    _kimlik = saat.zamanla(gecikmeMs, [this, is = std::move(is)]() {
        _kimlik = 0;
        is();
    });
}

void Zamanlayici::durdur()
{
    if (_saat && _kimlik)
        _saat->iptal(_kimlik);
    _kimlik = 0;
}
