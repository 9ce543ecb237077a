// Linux: a program runs from its path and argument list (no shell); "runas"
// goes through pkexec.
#include "platform/Kabuk.h"
#include "platform/linux/YetkiliBaslatici.h"

#include <QProcess>

namespace {

class KabukLinux final : public Kabuk {
 public:
  bool baslat(const QString& dosya, const QStringList& argumanlar, const BaslatmaSecenekleri& s) override {
    if (s.fiil == QLatin1String("runas")) return YetkiliBaslatici::baslatBekle(dosya, argumanlar, s.calismaDizini, s.gizli);
    if (s.fiil != QLatin1String("open")) return false;
    QProcess p;
    p.setProgram(dosya);
    p.setArguments(argumanlar);
    if (s.calismaDizini) p.setWorkingDirectory(*s.calismaDizini);
    if (s.gizli) {
      p.setStandardInputFile(QProcess::nullDevice());
      p.setStandardOutputFile(QProcess::nullDevice());
      p.setStandardErrorFile(QProcess::nullDevice());
    }
    // Detached: it lives on after us, and false comes back when the program or
    // the working folder cannot be used.
    return p.startDetached();
  }

  QCoro::Task<bool> baslatAyriIs(QString dosya, QStringList argumanlar, bool gizli) override {
    co_return co_await YetkiliBaslatici::baslat(std::move(dosya), std::move(argumanlar), std::nullopt, gizli);
  }
};

}  // namespace

std::unique_ptr<Kabuk> Kabuk::platform() { return std::make_unique<KabukLinux>(); }
