/*
 * Provides two clocks behind Saat, each keeping pending work ordered by deadline together with an
 * increasing id. GercekSaat runs that work from one single-shot Qt timer armed for the earliest
 * deadline, and keeps an id index for cancellation. ElleSaat runs work only when ilerle moves its
 * time forward. Zamanlayici holds one pending job and cancels it before arming a new one.
 */
#include "Saat.h"

#include <QTimer>

GercekSaat::GercekSaat() : _zamanlayici(new QTimer)
{
    _baslangic.start();
    _zamanlayici->setSingleShot(true);
    _zamanlayici->setTimerType(Qt::PreciseTimer);
    QObject::connect(_zamanlayici, &QTimer::timeout, _zamanlayici, [this]() { _calistir(); });
}

GercekSaat::~GercekSaat() { delete _zamanlayici; }

qint64 GercekSaat::simdiMs() const { return _baslangic.elapsed(); }

QDateTime GercekSaat::takvim() const { return QDateTime::currentDateTimeUtc(); }

Saat::Kimlik GercekSaat::zamanla(qint64 gecikmeMs, std::function<void()> is)
{
    const Kimlik k = _sonraki++;
    // Clamped to 0 through 24 hours, so -5 runs at the next firing and a week-long delay waits one
    // day.
    const qint64 son = simdiMs() + std::clamp<qint64>(gecikmeMs, 0, 24LL * 3600 * 1000);
    _yerler.emplace(k, _isler.emplace(son, std::make_pair(k, std::move(is))));
    // Re-arms only when nothing is armed or this deadline comes before the armed one.
    if (_kurulanSon < 0 || son < _kurulanSon)
        _kur();
    return k;
}

void GercekSaat::iptal(Kimlik kimlik)
{
    // The timer stays armed: firing early for nothing is cheaper than re-arming.
    if (const auto it = _yerler.find(kimlik); it != _yerler.end()) {
        _isler.erase(it->second);
        _yerler.erase(it);
    }
}

void GercekSaat::_kur()
{
    if (_isler.empty()) {
        _zamanlayici->stop();
        _kurulanSon = -1;
        return;
    }
    _kurulanSon = _isler.begin()->first;
    // A deadline already past gives a 0 ms start, which fires on the next event-loop turn.
    _zamanlayici->start(static_cast<int>(std::max<qint64>(_kurulanSon - simdiMs(), 0)));
}

void GercekSaat::_calistir()
{
    _kurulanSon = -1;
    const qint64 simdi = simdiMs();
    // Work scheduled by the work run here waits for the next turn of the event loop.
    const Kimlik sinir = _sonraki;
    while (!_isler.empty()) {
        auto it = _isler.begin();
        if (it->first > simdi || it->second.first >= sinir)
            break;
        // The work is taken out of both indexes before it runs, so it may cancel or schedule other
        // work.
        auto is = std::move(it->second.second);
        _yerler.erase(it->second.first);
        _isler.erase(it);
        is();
    }
    // Skipped when work run here has already armed the timer through zamanla.
    if (_kurulanSon < 0)
        _kur();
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
    // A linear search by id, because this clock keeps no id index.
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
        // Time moves to each job's deadline before the job runs, and work added on the way that
        // falls before hedef also runs in this call.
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
    // _kimlik is cleared before is runs, so a kur from inside is keeps its new id.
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
