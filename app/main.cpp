#include "main.h"

#include "UygulamaServisleri.h"
#include "ZelvanoUygulamasi.h"
#include "cekirdek/Ayarlar.h"
#include "cekirdek/HataKancalari.h"
#include "cekirdek/SunucuYaniti.h"
#include "dil/Dil.h"
#include "cekirdek/OturumKanali.h"
#include "host/HostServisi.h"
#include "host/SistemKanalSunucu.h"
#include "goruntuleyici/GoruntuleyiciYoneticisi.h"
#include "arayuz/GoruntuleyiciEkrani.h"
#include "arayuz/kabuk/UygulamaKabugu.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"

#include <QCloseEvent>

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
// The window of an outgoing connection; closing it closes the viewer.
class GoruntuleyiciPenceresi : public QWidget {
 public:
  GoruntuleyiciPenceresi(GoruntuleyiciYoneticisi& yonetici, GoruntuleyiciServisi& servis) : _yonetici(yonetici) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zelvano — ") + numaraBicimi(servis.cihazNo));
    auto* duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->addWidget(new GoruntuleyiciEkrani(yonetici, servis, this));
    resize(1024, 640);
    // The host may close the viewer itself (a new attempt, shutdown): the window goes with it.
    connect(&servis, &QObject::destroyed, this, [this] {
      _kapaniyor = true;
      close();
    });
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (!_kapaniyor) {
      _kapaniyor = true;
      HataKancalari::arkaplanda(_yonetici.kapat());
    }
    e->accept();
  }

 private:
  GoruntuleyiciYoneticisi& _yonetici;
  bool _kapaniyor = false;
};

// Lives as long as the process: every service holds a reference to it.
std::unique_ptr<Ayarlar>& ayarlarNesnesi() {
  static std::unique_ptr<Ayarlar> a;
  return a;
}
UygulamaServisleri*& servislerNesnesi() {
  static UygulamaServisleri* s = nullptr;
  return s;
}
}  // namespace

QCoro::Task<void> main(QStringList argumanlar, QWidget* pencere) {
  // 1. The runner has created the QApplication; nothing to bind beyond it.
  Q_ASSERT(QCoreApplication::instance());

  // 2. Settings; 3. language.
  ayarlarNesnesi() = co_await Ayarlar::yukle(argumanlar);
  Ayarlar& ayarlar = *ayarlarNesnesi();
  co_await Dil::yukle(ayarlar.dil);

  // 5. The one host service (with the viewer, the account and the favourites); not started yet.
  auto* servisler = new UygulamaServisleri(ayarlar, QCoreApplication::instance());
  servislerNesnesi() = servisler;
  HostServisi* host = &servisler->host;

  // 6. Failure hooks: toolkit messages and uncaught failures go to error reporting.
  HataKancalari::kur([host](const QString& kategori, const QString& metin, const QString& ayrinti) {
    host->hataBildir(kategori, metin, ayrinti);
  });
  if (pencere) {
    host->pencereyiOneGetir = [pencere] {
      QWidget* w = pencere->window();
      if (w->isMinimized()) w->showNormal();
      w->show();
      w->raise();
      w->activateWindow();
    };
  }

  servisler->goruntuleyici.acildi = [servisler](GoruntuleyiciServisi& servis) {
    // A process that shows the shell shows the viewer inside it, behind its window tab strip.
    if (UygulamaKabugu::varMi()) return;
    (new GoruntuleyiciPenceresi(servisler->goruntuleyici, servis))->show();
  };

  // 7. System mode with a session channel: the interface process steers this
  // one; the channel serves before the host goes online.
  if (ayarlar.sistem) {
    if (std::optional<OturumKanali> kanal = OturumKanali::varsayilan(); kanal && kanal->varMi()) {
      auto* sunucu = new SistemKanalSunucu(*host, std::move(*kanal), host);
      co_await sunucu->baslat();
    }
  }

  // 8. The application object in the runner's window.
  auto* uygulama = new ZelvanoUygulamasi(servisler->servisler(), pencere);
  if (pencere) {
    if (!pencere->layout()) {
      auto* duzen = new QVBoxLayout(pencere);
      duzen->setContentsMargins(0, 0, 0, 0);
    }
    pencere->layout()->addWidget(uygulama);
  }

  // 10. Start the host without waiting for it to come online.
  HataKancalari::arkaplanda(host->baslat());
  co_return;
}

}  // namespace zelvano
