// ZelvanoApp: one running copy per profile and mode, the main window, and
// the application library started inside it with the unchanged arguments.
#include "AnaPencere.h"
#include "RunnerKurallari.h"
#include "RunnerYerel.h"
#include "TekKopya.h"

#include <app/main.h>

#include <QCoroTask>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

// Diagnostic lines of the runner go straight to the console.
void tani(const char* satir) {
  std::fprintf(stderr, "%s\n", satir);
  std::fflush(stderr);
}

QCoro::Task<void> uygulamayiBaslat(QStringList argumanlar, AnaPencere* pencere, bool gizli) {
  try {
    co_await zelvano::main(std::move(argumanlar), pencere);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Zelvano baslatilamadi: %s\n", e.what());
    std::fflush(stderr);
    QCoreApplication::exit(1);
    co_return;
  } catch (...) {
    tani("Zelvano baslatilamadi");
    QCoreApplication::exit(1);
    co_return;
  }
  // Copies started by the service stay hidden until the library shows them.
  if (!gizli) pencere->show();
}

}  // namespace

int main(int argc, char** argv) {
  RunnerYerel::surecBaslangici();

  // Copied before QApplication strips Qt's own options: the library gets
  // exactly what the user passed.
  const std::vector<std::string> argumanlar = RunnerYerel::argumanlar(argc, argv);
  const RunnerKurallari::Bayraklar bayraklar = RunnerKurallari::bayraklar(argumanlar);
  QStringList liste;
  for (const std::string& a : argumanlar) liste << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));

  zelvano::QtUygulamasi uygulama(argc, argv);
  // The loop ends with the main window, not with the last visible window.
  uygulama.setQuitOnLastWindowClosed(false);

  std::unique_ptr<TekKopya> tekKopya = TekKopya::platform(QString::fromUtf8(bayraklar.sonek));
  const unsigned long bekleme = RunnerKurallari::beklemeSuresi(std::getenv("ZELVANO_TEKKOPYA_BEKLEME_MS"));
  if (tekKopya->karar(bayraklar.hizmet, bekleme) == TekKopya::Karar::Cik) {
    tekKopya.reset();
    RunnerYerel::surecSonu();
    return 0;
  }
  tekKopya->calismayaBasla();
  RunnerYerel::sonlandirmaIstegiKur();

  TekKopya* tk = tekKopya.get();
  AnaPencere pencere([tk] { tk->kapatildiIsaretle(); });
  if (!pencere.olustur(anaPencereGeometrisi())) {
    tani("Zelvano: ana pencere olusturulamadi");
    return 1;
  }
  if (!bayraklar.sistem) {
    tekKopya->gosterIstekleriniDinle(&pencere, [&pencere] {
      tani("goster istegi");
      pencere.gosterIstegi();
    });
  }

  // Started inside the loop, so a failure can end it with 1.
  std::optional<QCoro::Task<void>> baslatma;
  const bool gizli = bayraklar.sistem || bayraklar.hizmet;
  QTimer::singleShot(0, &pencere, [&] { baslatma.emplace(uygulamayiBaslat(liste, &pencere, gizli)); });

  const int kod = uygulama.exec();
  tekKopya->birak();
  RunnerYerel::surecSonu();
  return kod;
}
