#pragma once
// Event dispatcher on Linux epoll. Qt's own dispatchers hand every socket
// to poll() at each turn of the event loop, so with ten thousand hub
// connections a turn costs ten thousand descriptor checks however few of
// them are ready; here a turn costs what is ready. Timers are few in this
// process (Saat shares one), so a sorted set serves them.

#include <QAbstractEventDispatcher>

#include <atomic>
#include <set>
#include <unordered_map>
#include <utility>

class EpollOlayDagitici final : public QAbstractEventDispatcher
{
public:
    explicit EpollOlayDagitici(QObject* ust = nullptr);
    ~EpollOlayDagitici() override;

    bool processEvents(QEventLoop::ProcessEventsFlags bayraklar) override;
    void registerSocketNotifier(QSocketNotifier* bildirici) override;
    void unregisterSocketNotifier(QSocketNotifier* bildirici) override;
    void registerTimer(int kimlik, qint64 aralikMs, Qt::TimerType tur, QObject* nesne) override;
    bool unregisterTimer(int kimlik) override;
    bool unregisterTimers(QObject* nesne) override;
    QList<TimerInfo> registeredTimers(QObject* nesne) const override;
    int remainingTime(int kimlik) override;
    void wakeUp() override;
    void interrupt() override;

private:
    struct Tanitici
    {
        QSocketNotifier* oku = nullptr;
        QSocketNotifier* yaz = nullptr;
        QSocketNotifier* istisna = nullptr;
    };
    struct Zamanlayici
    {
        qint64 aralikMs;
        Qt::TimerType tur;
        QObject* nesne;
        qint64 sonNs;        // next due time
        bool calisiyor = false;  // its event is being delivered (a nested loop must not fire it again)
    };

    void _epollAyarla(int fd, const Tanitici& t, bool yeni);
    bool _soketleriDagit(int sayi);
    bool _zamanlayicilariCalistir();
    int _beklemeMs() const;
    static qint64 _simdiNs();

    int _epoll = -1;
    int _uyandirici = -1;  // eventfd
    std::atomic<bool> _uyandirildi{false};
    std::atomic<bool> _kesildi{false};
    std::unordered_map<int, Tanitici> _taniticilar;
    std::unordered_map<int, Zamanlayici> _zamanlayicilar;
    std::set<std::pair<qint64, int>> _sira;  // (due time, timer id)
    struct epoll_event* _olaylar;
};
