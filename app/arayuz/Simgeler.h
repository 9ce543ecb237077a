#pragma once
// Every painted icon of the application, in one set: drawn on a 24 x 24 grid in
// one style (round caps and joins, lines two grid units wide unless the icon
// says otherwise, marks cut out of filled shapes so they read on any
// background), scaled to the size asked for and to the screen's device pixel
// ratio. Painted rather than loaded, so they look the same on every platform.
//
// Most symbols exist once. Where a filled and an outlined look of the same
// symbol are both in use, the outlined one carries the suffix "Cizgi".
#include <QColor>
#include <QIcon>
#include <QString>
#include <Qt>

class QPainter;
class QPushButton;
class QRectF;
class QWidget;

enum class Simge {
  // marks and notices
  onay,
  onayDairesi,
  onayDairesiCizgi,
  bilgi,
  uyari,
  uyariCizgi,
  hata,
  yardim,
  bildirim,
  dogrulandi,
  kalkan,
  engel,
  bulutYok,
  kopukBaglanti,
  baglanti,
  sinyal,
  simsek,
  // arrows and actions
  ileri,
  giris,
  asagi,
  disAc,
  yenile,
  esitle,
  kopyala,
  kalem,
  cop,
  kisiEkle,
  kapat,
  arti,
  eksi,
  dur,
  menu,
  diger,
  tutamac,
  // things
  ev,
  ekran,
  dizustu,
  telefon,
  iphone,
  cihazlar,
  kisiler,
  ekranPaylasimi,
  ekranPaylasimiCizgi,
  klavye,
  fare,
  goz,
  gozCizgi,
  gozKapali,
  anahtar,
  kilit,
  posta,
  saat,
  yildiz,
  yildizBos,
  ayarlar,
  dosya,
  dosyaGonder,
  // views of the remote screen
  tamEkran,
  tamEkrandanCik,
  sigdir,
  gercekBoyut,
};

namespace Simgeler {

// The theme's colour for icons that carry no meaning of their own.
QColor varsayilanRenk();

// Whether the icon points along the reading direction (and is mirrored right to left).
bool yoneBagli(Simge simge);

// Paints `simge` into `alan`, aligned to whole device pixels.
void ciz(QPainter& p, const QRectF& alan, Simge simge, const QColor& renk, Qt::LayoutDirection yon = Qt::LeftToRight);

// What a disabled button shows: the icon faded by the style, or the icon as it
// is (for icons on coloured buttons that fade as a whole).
enum class Pasif { soluk, ayni };
// The icon at 1x and 2x.
QIcon ikon(Simge simge, int boyut, const QColor& renk, Qt::LayoutDirection yon = Qt::LeftToRight,
           Pasif pasif = Pasif::soluk);

// A 30 x 30 button showing only a 17 px icon in the default colour; the hint is
// its tooltip and accessible name.
QPushButton* dugme(Simge simge, const QString& ipucu, const QString& ad, QWidget* ust);

// Icon of a device by its platform code: 2 laptop, 3 Android phone, 4 iPhone, else a desktop.
Simge platformSimgesi(int platform);

}  // namespace Simgeler
