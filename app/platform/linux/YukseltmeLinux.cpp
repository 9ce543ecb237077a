// Linux: administrator rights are root's (effective user 0); the restart goes through pkexec.
#include "platform/Yukseltme.h"
#include "platform/linux/YetkiliBaslatici.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace {

QString kendiYolu() {
  // Before a QCoreApplication exists, the path comes from the /proc/self/exe link. An empty result
  // makes yoneticiOlarakBaslat give false.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

class YukseltmeLinux final : public Yukseltme {
 public:
  // Always a definite answer on Linux: elevated exactly when the effective user is root.
  std::optional<bool> yukseltilmisKesin() const override { return ::geteuid() == 0; }

  bool yukseltebilir() const override { return YetkiliBaslatici::varMi(); }

  QCoro::Task<bool> yoneticiOlarakBaslat(QStringList argumanlar) override {
    const QString kendi = kendiYolu();
    if (kendi.isEmpty()) co_return false;
    // Restarts this same executable through pkexec with its output forwarded rather than hidden.
    // The result is true once the program runs.
    co_return co_await YetkiliBaslatici::baslat(kendi, std::move(argumanlar), std::nullopt, false);
  }
};

}  // namespace

std::unique_ptr<Yukseltme> Yukseltme::platform() { return std::make_unique<YukseltmeLinux>(); }
