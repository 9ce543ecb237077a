#pragma once
// Password hashing off the event loop. One Argon2id hash at libsodium's
// interactive level costs about 50 ms of CPU and 64 MiB; on the main thread a
// burst of wrong sign-ins held every hub client for seconds. The hashes run on
// a few worker threads instead. A bounded queue and a share per address keep
// a flood from piling up: what does not fit is refused at once, and the
// caller answers "busy".

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

class ParolaHavuzu final : public QObject
{
    Q_OBJECT
public:
    enum class Kabul { tamam, dolu, adresDolu };

    // `esZamanli` hashes at once, `kuyrukSiniri` more waiting; one address
    // key has at most `adresSiniri` running or waiting.
    ParolaHavuzu(int esZamanli, int kuyrukSiniri, int adresSiniri, QObject* ust = nullptr);
    // Waits for the hashes that are running; waiting work and answers not yet
    // delivered are dropped.
    ~ParolaHavuzu() override;

    // `is` runs on a worker thread and must use only what it holds itself;
    // `sonuc` gets its outcome later on this object's thread. When the work is
    // not taken, neither runs.
    Kabul gonder(const QString& adresAnahtari, std::function<bool()> is, std::function<void(bool)> sonuc);
    // Running and waiting work.
    int isSayisi() const { return _toplam; }

private:
    QThreadPool _havuz;
    int _esZamanli;
    int _kuyrukSiniri;
    int _adresSiniri;
    int _toplam = 0;
    QHash<QString, int> _adresler;
};
