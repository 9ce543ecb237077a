#include "main.h"

#include "ZelvanoUygulamasi.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace zelvano {

QtUygulamasi::QtUygulamasi(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Zelvano"));
  setApplicationVersion(QStringLiteral(ZELVANO_SURUM));
}

bool QtUygulamasi::notify(QObject* alici, QEvent* olay) {
  // A failure thrown from an event handler is reported; the process goes on.
  try {
    return QApplication::notify(alici, olay);
  } catch (const std::exception& e) {
    HataKancalari::beklenmeyen(hataMetni(e));
  } catch (...) {
    HataKancalari::beklenmeyen(QStringLiteral("Bilinmeyen hata"));
  }
  return false;
}

namespace {
// Lives as long as the process: every service holds a reference to it.
std::unique_ptr<Ayarlar>& ayarlarNesnesi() {
  static std::unique_ptr<Ayarlar> a;
  return a;
}
}  // namespace

QCoro::Task<void> main(QStringList argumanlar, QWidget* pencere) {
  // 1. The runner has created the QApplication; nothing to bind beyond it.
  Q_ASSERT(QCoreApplication::instance());

  // 2. Settings; 3. language.
  ayarlarNesnesi() = co_await Ayarlar::yukle(argumanlar);
  Ayarlar& ayarlar = *ayarlarNesnesi();
  co_await Dil::yukle(ayarlar.dil);

  // 6. Failure hooks. Reports go nowhere but the console until the host
  // service takes them over.
  HataKancalari::kur(nullptr);

  // 8. The application object in the runner's window.
  auto* uygulama = new ZelvanoUygulamasi(ayarlar, pencere);
  if (pencere) {
    if (!pencere->layout()) {
      auto* duzen = new QVBoxLayout(pencere);
      duzen->setContentsMargins(0, 0, 0, 0);
    }
    pencere->layout()->addWidget(uygulama);
  }
  co_return;
}

}  // namespace zelvano
