/*
 * Builds the monitor list sent to the viewer: Qt's screens are converted to device pixels and
 * numbered, and the one at the origin is marked primary and moved to the front.
 */
#include "host/EkranListesi.h"

#include "dil/Dil.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace EkranListesi {

std::vector<Ekran> duzenle(const std::vector<Kaynak>& kaynaklar) {
  std::vector<Ekran> liste;
  int n = 0;
  for (const Kaynak& k : kaynaklar) {
    ++n;
    Ekran e;
    e.id = k.id;
    e.x = k.x;
    e.y = k.y;
    e.w = k.w;
    e.h = k.h;
    e.birincil = k.x == 0 && k.y == 0;
    // Numbers follow input order, before sorting: with the second screen at 0,0 the list reads
    // "Ekran 2 (ana)", then "Ekran 1"; stable_sort keeps the rest in place.
    e.ad = t("Ekran {0}{1}", {n, e.birincil ? t(" (ana)") : QString()});
    liste.push_back(e);
  }
  std::stable_sort(liste.begin(), liste.end(), [](const Ekran& a, const Ekran& b) { return a.birincil && !b.birincil; });
  return liste;
}

std::vector<Ekran> ekranlariListele() {
  // Qt reads the monitors from the platform (XRandR on X11), in device pixels here.
  std::vector<Kaynak> kaynaklar;
  // Without a GUI application there are no screens to read, so the list is empty.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const auto ekranlar = QGuiApplication::screens();
  int i = 0;
  for (QScreen* s : ekranlar) {
    const qreal o = s->devicePixelRatio();
    const QRect g = s->geometry();
    Kaynak k;
    k.id = QString::number(i++);
    // Logical geometry times the ratio: a screen at x 1920 with ratio 1.5 gives 2880.
    k.x = int(g.x() * o);
    k.y = int(g.y() * o);
    k.w = int(g.width() * o);
    k.h = int(g.height() * o);
    kaynaklar.push_back(k);
  }
  return duzenle(kaynaklar);
}

}  // namespace EkranListesi
