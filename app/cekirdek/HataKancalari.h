#pragma once
#include <QCoroTask>
#include <QString>
#include <functional>

// Process-wide hooks that route unexpected failures to error reporting.
namespace HataKancalari {

using Bildirici = std::function<void(const QString& kategori, const QString& metin, const QString& ayrinti)>;

// Installs the Qt message handler (the previous handler keeps running first)
// and remembers where failures go. A null reporter only prints.
void kur(Bildirici bildirici);

// Stack trace of the calling thread, as text (platform).
QString yiginIzi();

// Sends one unexpected failure to the reporter as "Beklenmeyen".
void beklenmeyen(const QString& metin, const QString& ayrinti = yiginIzi());

// Runs a task without waiting for it; a failure it does not catch is reported
// and the process goes on.
void arkaplanda(QCoro::Task<void>&& gorev);

}  // namespace HataKancalari
