/*
 * Runs a Qt event loop on one epoll instance. Socket notifiers are grouped per descriptor into
 * read, write and exception slots, and their union is the descriptor's epoll interest. Timers live
 * in a map by id and in a set ordered by due time, and every timer in the map has exactly one (due
 * time, id) pair in the set. Each processEvents turn sends posted events, then waits in epoll_wait
 * no longer than the nearest idle timer. It then drains the eventfd that wakeUp writes, delivers
 * socket activity and finally runs the due timers.
 */
#include "EpollOlayDagitici.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {
// Capacity of the _olaylar buffer, so one epoll_wait returns at most this many ready descriptors;
// since registration is level-triggered, the rest stay ready and come back on the next turn.
constexpr int azamiOlay = 256;
}

EpollOlayDagitici::EpollOlayDagitici(QObject* ust)
    : QAbstractEventDispatcher(ust), _olaylar(new epoll_event[azamiOlay])
{
    _epoll = epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking eventfd used only to break epoll_wait: wakeUp adds to its counter, which makes
    // it readable, and processEvents reads it back to zero.
    _uyandirici = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_epoll < 0 || _uyandirici < 0)
        throw std::runtime_error("epoll kurulamadı");
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = _uyandirici;
    // Level-triggered EPOLLIN, so it stays ready until read; _soketleriDagit recognises it by
    // descriptor number and skips it.
    epoll_ctl(_epoll, EPOLL_CTL_ADD, _uyandirici, &e);
}

EpollOlayDagitici::~EpollOlayDagitici()
{
    ::close(_uyandirici);
    ::close(_epoll);
    delete[] _olaylar;
}

qint64 EpollOlayDagitici::_simdiNs()
{
    // steady_clock, so due times never jump with wall-clock changes; all timer arithmetic is in
    // nanoseconds from this clock's epoch.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- sockets ----

void EpollOlayDagitici::_epollAyarla(int fd, const Tanitici& t, bool yeni)
{
    // The mask is rebuilt from all three slots each time, because epoll keeps one event mask per
    // descriptor; a read and a write notifier on one socket give EPOLLIN|EPOLLOUT.
    epoll_event e{};
    e.data.fd = fd;
    if (t.oku)
        e.events |= EPOLLIN;
    if (t.yaz)
        e.events |= EPOLLOUT;
    if (t.istisna)
        e.events |= EPOLLPRI;
    // A descriptor closed without unregistering left epoll by itself, and its
    // number may come back for a new socket: fall back to the other operation.
    if (epoll_ctl(_epoll, yeni ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &e) != 0) {
        if (yeni && errno == EEXIST)
            epoll_ctl(_epoll, EPOLL_CTL_MOD, fd, &e);
        else if (!yeni && errno == ENOENT)
            epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &e);
    }
}

void EpollOlayDagitici::registerSocketNotifier(QSocketNotifier* bildirici)
{
    const int fd = static_cast<int>(bildirici->socket());
    // try_emplace reports whether the descriptor had no entry yet, which picks ADD over MOD; a
    // notifier of another type on the same socket only fills its own slot.
    const auto [it, yeni] = _taniticilar.try_emplace(fd);
    switch (bildirici->type()) {
    case QSocketNotifier::Read: it->second.oku = bildirici; break;
    case QSocketNotifier::Write: it->second.yaz = bildirici; break;
    case QSocketNotifier::Exception: it->second.istisna = bildirici; break;
    }
    _epollAyarla(fd, it->second, yeni);
}

void EpollOlayDagitici::unregisterSocketNotifier(QSocketNotifier* bildirici)
{
    const int fd = static_cast<int>(bildirici->socket());
    const auto it = _taniticilar.find(fd);
    if (it == _taniticilar.end())
        return;
    Tanitici& t = it->second;
    // Only the slot holding this very notifier is cleared; a notifier found in no slot leaves
    // epoll and the map untouched.
    if (t.oku == bildirici)
        t.oku = nullptr;
    else if (t.yaz == bildirici)
        t.yaz = nullptr;
    else if (t.istisna == bildirici)
        t.istisna = nullptr;
    else
        return;
    // With every slot empty the descriptor leaves epoll and the map, so a later register starts
    // again with ADD; otherwise the mask shrinks to the slots that remain.
    if (!t.oku && !t.yaz && !t.istisna) {
        epoll_ctl(_epoll, EPOLL_CTL_DEL, fd, nullptr);  // fails harmlessly when already closed
        _taniticilar.erase(it);
    } else {
        _epollAyarla(fd, t, false);
    }
}

bool EpollOlayDagitici::_soketleriDagit(int sayi)
{
    // True when any notifier received SockAct; processEvents returns it as its result.
    bool oldu = false;
    for (int i = 0; i < sayi; ++i) {
        const int fd = _olaylar[i].data.fd;
        const quint32 ne = _olaylar[i].events;
        if (fd == _uyandirici)
            continue;
        // Looked up afresh before each delivery: a handler may remove notifiers.
        auto gonder = [&](QSocketNotifier* Tanitici::*alan) {
            const auto it = _taniticilar.find(fd);
            if (it == _taniticilar.end())
                return;
            if (QSocketNotifier* b = it->second.*alan) {
                QEvent olay(QEvent::SockAct);
                QCoreApplication::sendEvent(b, &olay);
                oldu = true;
            }
        };
        if (ne & EPOLLPRI)
            gonder(&Tanitici::istisna);
        // Hang-up and error go to both the read and the write notifier, so the owner of either
        // sees the failed socket; EPOLLHUP alone sends SockAct to oku, then to yaz.
        if (ne & (EPOLLIN | EPOLLHUP | EPOLLERR))
            gonder(&Tanitici::oku);
        if (ne & (EPOLLOUT | EPOLLHUP | EPOLLERR))
            gonder(&Tanitici::yaz);
    }
    return oldu;
}

// ---- timers ----

void EpollOlayDagitici::registerTimer(int kimlik, qint64 aralikMs, Qt::TimerType tur, QObject* nesne)
{
    // Re-registering an id first removes its old entry, so the set never holds two pairs for one
    // id.
    unregisterTimer(kimlik);
    // The first due time is one interval from now: 250 ms registered at t ns is due at t + 250 000
    // 000.
    const qint64 son = _simdiNs() + aralikMs * 1'000'000;
    _zamanlayicilar.emplace(kimlik, Zamanlayici{aralikMs, tur, nesne, son});
    _sira.emplace(son, kimlik);
}

bool EpollOlayDagitici::unregisterTimer(int kimlik)
{
    const auto it = _zamanlayicilar.find(kimlik);
    if (it == _zamanlayicilar.end())
        return false;
    // The set is keyed by the whole pair, so the stored due time is needed to find the entry.
    _sira.erase({it->second.sonNs, kimlik});
    _zamanlayicilar.erase(it);
    return true;
}

bool EpollOlayDagitici::unregisterTimers(QObject* nesne)
{
    bool var = false;
    for (auto it = _zamanlayicilar.begin(); it != _zamanlayicilar.end();) {
        if (it->second.nesne == nesne) {
            _sira.erase({it->second.sonNs, it->first});
            it = _zamanlayicilar.erase(it);
            var = true;
        } else {
            ++it;
        }
    }
    return var;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollOlayDagitici::registeredTimers(QObject* nesne) const
{
    QList<TimerInfo> liste;
    for (const auto& [kimlik, z] : _zamanlayicilar) {
        if (z.nesne == nesne)
            liste.append(TimerInfo(kimlik, static_cast<int>(z.aralikMs), z.tur));
    }
    return liste;
}

int EpollOlayDagitici::remainingTime(int kimlik)
{
    const auto it = _zamanlayicilar.find(kimlik);
    if (it == _zamanlayicilar.end())
        return -1;
    // Rounded up to whole milliseconds and floored at 0: 1 500 000 ns left gives (1 500 000 + 999
    // 999) / 1 000 000 = 2, and an overdue timer gives 0. An unknown id gives -1.
    return static_cast<int>(std::max<qint64>(0, (it->second.sonNs - _simdiNs() + 999'999) / 1'000'000));
}

int EpollOlayDagitici::_beklemeMs() const
{
    // Walks in due order to the first timer not being delivered, so a timer inside its own handler
    // cannot make a nested loop spin with a zero timeout. -1 (no idle timer) makes epoll_wait
    // block until a descriptor or the eventfd is ready, and a wait is capped at one day.
    for (const auto& [son, kimlik] : _sira) {
        if (_zamanlayicilar.at(kimlik).calisiyor)
            continue;
        const qint64 kalan = son - _simdiNs();
        return kalan <= 0 ? 0 : static_cast<int>(std::min<qint64>((kalan + 999'999) / 1'000'000, 24 * 3600 * 1000));
    }
    return -1;
}

bool EpollOlayDagitici::_zamanlayicilariCalistir()
{
    const qint64 simdi = _simdiNs();
    // Only what is due now; a timer re-armed here (interval 0 included) waits for the next turn.
    std::vector<int> vakti;
    // The set is ordered by due time, so the scan stops at the first future entry. Ids are copied
    // out because sending events below changes the set.
    for (const auto& [son, kimlik] : _sira) {
        if (son > simdi)
            break;
        vakti.push_back(kimlik);
    }
    bool oldu = false;
    for (const int kimlik : vakti) {
        const auto it = _zamanlayicilar.find(kimlik);
        // An id can be gone because an earlier handler in this batch stopped it.
        if (it == _zamanlayicilar.end() || it->second.calisiyor)
            continue;
        Zamanlayici& z = it->second;
        // Rescheduled before its event is sent, so the handler finds a consistent entry it may
        // stop or re-register.
        _sira.erase({z.sonNs, kimlik});
        const qint64 aralik = z.aralikMs * 1'000'000;
        // Keeps its beat; after a stall it counts from now instead of firing to catch up.
        z.sonNs += aralik;
        // With a 100 ms interval: due at 1000 ms and run at 1040 ms gives 1100; run at 1350 ms,
        // 1100 is already past, so it becomes 1450.
        if (z.sonNs < simdi)
            z.sonNs = simdi + aralik;
        _sira.emplace(z.sonNs, kimlik);
        z.calisiyor = true;
        QObject* nesne = z.nesne;
        QTimerEvent olay(kimlik);
        // calisiyor stays set during delivery, so a nested event loop started from this handler
        // skips this timer.
        QCoreApplication::sendEvent(nesne, &olay);
        oldu = true;
        // The handler may have stopped (and even restarted) the timer.
        if (const auto it2 = _zamanlayicilar.find(kimlik); it2 != _zamanlayicilar.end())
            it2->second.calisiyor = false;
    }
    return oldu;
}

// ---- the loop ----

void EpollOlayDagitici::wakeUp()
{
    // Only the first wakeUp since the last drain writes, and later calls return at once; the flag
    // is atomic because wakeUp may be called from any thread.
    if (_uyandirildi.exchange(true))
        return;
    const quint64 bir = 1;
    [[maybe_unused]] const auto r = ::write(_uyandirici, &bir, sizeof bir);
}

void EpollOlayDagitici::interrupt()
{
    // processEvents clears the flag at the start of each turn and reads it only when deciding
    // whether to wait.
    _kesildi = true;
    wakeUp();
}

bool EpollOlayDagitici::processEvents(QEventLoop::ProcessEventsFlags bayraklar)
{
    _kesildi = false;
    emit awake();
    // Posted events go first, so work queued before this turn is not held up behind the wait.
    QCoreApplication::sendPostedEvents();

    // Without WaitForMoreEvents, or after interrupt, the timeout is 0 and epoll_wait only polls.
    const bool bekleyebilir = (bayraklar & QEventLoop::WaitForMoreEvents) && !_kesildi;
    const int beklemeMs = bekleyebilir ? _beklemeMs() : 0;
    if (bekleyebilir)
        emit aboutToBlock();
    int sayi = epoll_wait(_epoll, _olaylar, azamiOlay, beklemeMs);
    // A failed wait, such as one cut short by a signal, counts as no ready descriptors; timers
    // still run below.
    if (sayi < 0)
        sayi = 0;  // EINTR
    for (int i = 0; i < sayi; ++i) {
        if (_olaylar[i].data.fd == _uyandirici) {
            quint64 deger;
            // A read of an eventfd returns its counter and resets it to zero, so one read drains
            // any number of wake-ups.
            [[maybe_unused]] const auto r = ::read(_uyandirici, &deger, sizeof deger);
            // Cleared after the read: a wake-up posted in between is served by the
            // posted events sent at the start of the next turn.
            _uyandirildi = false;
        }
    }
    if (bekleyebilir)
        emit awake();

    bool oldu = false;
    // Sockets go before timers, and each flag excludes only its own kind.
    if (!(bayraklar & QEventLoop::ExcludeSocketNotifiers))
        oldu |= _soketleriDagit(sayi);
    if (!(bayraklar & QEventLoop::X11ExcludeTimers))
        oldu |= _zamanlayicilariCalistir();
    return oldu;
}
