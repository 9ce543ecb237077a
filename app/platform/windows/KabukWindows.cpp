// Windows: the shell starts the program (ShellExecuteExW); "runas" shows the
// elevation prompt. The Win32 part is kabuk_win (Qt-free, tested under Wine).
#include "platform/Kabuk.h"
#include "platform/windows/yerel/kabuk_win.h"

#include <QCoroThread>
#include <QThread>

#include <memory>

namespace {

std::vector<std::wstring> genisListe(const QStringList& liste) {
  std::vector<std::wstring> v;
  v.reserve(static_cast<size_t>(liste.size()));
  for (const QString& s : liste) v.push_back(s.toStdWString());
  return v;
}

class KabukWindows final : public Kabuk {
 public:
  bool baslat(const QString& dosya, const QStringList& argumanlar, const BaslatmaSecenekleri& s) override {
    const std::optional<std::wstring> dizin =
        s.calismaDizini ? std::optional<std::wstring>(s.calismaDizini->toStdWString()) : std::nullopt;
    return kabuk_win::baslat(dosya.toStdWString(), genisListe(argumanlar), dizin, s.fiil.toStdWString(), s.gizli);
  }

  QCoro::Task<bool> baslatAyriIs(QString dosya, QStringList argumanlar, bool gizli) override {
    // The prompt holds its thread until the user answers: a worker of its own, with its own COM.
    auto sonuc = std::make_shared<bool>(false);
    std::unique_ptr<QThread> isci(QThread::create(
        [sonuc, d = dosya.toStdWString(), a = genisListe(argumanlar), gizli] {
          *sonuc = kabuk_win::ayriIsteBaslat(d, a, gizli);
        }));
    isci->start();
    co_await qCoro(isci.get()).waitForFinished();
    co_return *sonuc;
  }
};

}  // namespace

std::unique_ptr<Kabuk> Kabuk::platform() { return std::make_unique<KabukWindows>(); }
