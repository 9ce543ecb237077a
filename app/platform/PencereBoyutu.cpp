#include "platform/PencereBoyutu.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <cmath>

bool PencereBoyutu::sistemKipi = false;
bool PencereBoyutu::seritKipi = false;
bool PencereBoyutu::kabukKipi = false;
bool PencereBoyutu::tamEkranKipi = false;
std::optional<int> PencereBoyutu::oncekiGorunum;
QSize PencereBoyutu::seritBoyutu;
std::optional<QPoint> PencereBoyutu::seritYeri;
std::optional<QRect> PencereBoyutu::normalKonum;
std::optional<QPoint> PencereBoyutu::otoKonum;
std::optional<double> PencereBoyutu::icerikYuksekligi;
double PencereBoyutu::enAzYukseklik = 0;

namespace {
QPointer<QWidget>& onbellek() {
  static QPointer<QWidget> p;
  return p;
}
bool& ayarlandi() {
  static bool a = false;
  return a;
}
}  // namespace

QWidget* PencereBoyutu::pencere() {
  if (ayarlandi()) return onbellek();
  if (!onbellek()) {
    // The runner names its main window; nothing else of this process carries that name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QLatin1String("anaPencere")) {
        onbellek() = w;
        break;
      }
    }
  }
  return onbellek();
}

void PencereBoyutu::pencereAyarla(QWidget* p) {
  onbellek() = p;
  ayarlandi() = p != nullptr;
}

void PencereBoyutu::sifirla() {
  sistemKipi = seritKipi = kabukKipi = tamEkranKipi = false;
  oncekiGorunum.reset();
  seritBoyutu = QSize();
  seritYeri.reset();
  normalKonum.reset();
  otoKonum.reset();
  icerikYuksekligi.reset();
  enAzYukseklik = 0;
  seritSurukleBitir();
}

QRect PencereBoyutu::seritKonumuHesapla(QSize m, double olcek, const QRect& a, const std::optional<QPoint>& yer) {
  const int w = int(std::lround(m.width() * olcek));
  const int h = int(std::lround(m.height() * olcek));
  if (yer) return QRect(yer->x(), yer->y(), w, h);
  return QRect(a.left() + (a.width() - w) / 2, a.top(), w, h);
}

QPoint PencereBoyutu::surukleHedefi(const QPoint& pencereBasi, const QPoint& imlecBasi, const QPoint& imlec, int sanalUst) {
  return QPoint(pencereBasi.x() + imlec.x() - imlecBasi.x(), std::max(sanalUst, pencereBasi.y() + imlec.y() - imlecBasi.y()));
}

int PencereBoyutu::gorunumKodu(bool gorunur, bool kucuk, bool onPlanda) {
  if (!gorunur) return gizli;
  if (kucuk) return kucultulmus;
  return onPlanda ? onde : arkada;
}

PencereBoyutu::Uydurma PencereBoyutu::yukseklikHesapla(double icerik, double enAz, double olcek, const QRect& dis,
                                                       int cerceve, const QRect& a,
                                                       const std::optional<QPoint>& sonOtoKonum) {
  const double c = std::max(icerik, enAz);
  const int yukseklik = std::min(int(std::ceil(c * olcek)) + cerceve, a.height());
  QPoint yer = dis.topLeft();
  // A window the user has not moved since the last fitting stays centred.
  if (!sonOtoKonum || *sonOtoKonum == dis.topLeft())
    yer = QPoint(a.left() + (a.width() - dis.width()) / 2, a.top() + (a.height() - yukseklik) / 2);
  yer.setY(std::clamp(yer.y(), a.top(), std::max(a.top(), a.top() + a.height() - yukseklik)));
  const QRect yeni(yer, QSize(dis.width(), yukseklik));
  const bool uygula = std::abs(yukseklik - dis.height()) > 1 || yer != dis.topLeft();
  return {yeni, uygula};
}
