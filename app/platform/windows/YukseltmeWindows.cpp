// Windows: the token's elevation flag; the restart is the shell's "runas" of
// our own executable. The Win32 parts are Qt-free (tested under Wine).
#include "platform/Yukseltme.h"
#include "platform/windows/yerel/kabuk_win.h"
#include "platform/windows/yerel/yukseltme_win.h"

namespace {

class YukseltmeWindows final : public Yukseltme {
 public:
  std::optional<bool> yukseltilmisKesin() const override { return yukseltme_win::yukseltilmisMi(); }

  bool yukseltebilir() const override { return true; }

  QCoro::Task<bool> yoneticiOlarakBaslat(QStringList argumanlar) override {
    // On the calling thread: the shell call returns once the prompt was answered.
    const std::wstring kendi = yukseltme_win::kendiYolu();
    if (kendi.empty()) co_return false;
    std::vector<std::wstring> liste;
    for (const QString& s : argumanlar) liste.push_back(s.toStdWString());
    co_return kabuk_win::baslat(kendi, liste, std::nullopt, L"runas", false);
  }
};

}  // namespace

std::unique_ptr<Yukseltme> Yukseltme::platform() { return std::make_unique<YukseltmeWindows>(); }
