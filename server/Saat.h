#pragma once
// Time source and timers of the server. Every time-out, grace period and
// lockout asks this object, so tests can move time forward without sleeping.

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

class QTimer;

class Saat
{
public:
    using Kimlik = std::uint64_t;
    virtual ~Saat() = default;
    // Monotonic milliseconds.
    virtual qint64 simdiMs() const = 0;
    // Calendar time for stored records.
    virtual QDateTime takvim() const = 0;
    virtual Kimlik zamanla(qint64 gecikmeMs, std::function<void()> is) = 0;
    virtual void iptal(Kimlik kimlik) = 0;
};

// Real time on the Qt event loop. All work shares one QTimer armed for the
// earliest due item: a connection re-arms its silence time-out at every
// message, and thousands of Qt timers would make each re-arm linear.
class GercekSaat final : public Saat
{
public:
    GercekSaat();
    ~GercekSaat() override;
    qint64 simdiMs() const override;
    QDateTime takvim() const override;
    Kimlik zamanla(qint64 gecikmeMs, std::function<void()> is) override;
    void iptal(Kimlik kimlik) override;
    std::size_t bekleyenSayisi() const { return _isler.size(); }

private:
    using Isler = std::multimap<qint64, std::pair<Kimlik, std::function<void()>>>;
    void _kur();
    void _calistir();

    QElapsedTimer _baslangic;
    Kimlik _sonraki = 1;
    Isler _isler;                                  // by due time, then in order of scheduling
    std::unordered_map<Kimlik, Isler::iterator> _yerler;
    QTimer* _zamanlayici;
    qint64 _kurulanSon = -1;                       // due time the timer is armed for; -1: idle
};

// Time that moves only when told; fires due work in time order.
class ElleSaat final : public Saat
{
public:
    qint64 simdiMs() const override { return _simdi; }
    QDateTime takvim() const override;
    Kimlik zamanla(qint64 gecikmeMs, std::function<void()> is) override;
    void iptal(Kimlik kimlik) override;
    void ilerle(qint64 ms);
    std::size_t bekleyenSayisi() const { return _isler.size(); }

private:
    qint64 _simdi = 1'000'000;
    Kimlik _sonraki = 1;
    std::multimap<qint64, std::pair<Kimlik, std::function<void()>>> _isler;
};

// One pending piece of work; cancelled when replaced or destroyed.
// Not movable: the scheduled work refers to this object.
class Zamanlayici
{
public:
    Zamanlayici() = default;
    Zamanlayici(const Zamanlayici&) = delete;
    Zamanlayici& operator=(const Zamanlayici&) = delete;
    ~Zamanlayici() { durdur(); }

    void kur(Saat& saat, qint64 gecikmeMs, std::function<void()> is);
    void durdur();
    bool aktif() const { return _kimlik != 0; }

private:
    Saat* _saat = nullptr;
    Saat::Kimlik _kimlik = 0;
};
