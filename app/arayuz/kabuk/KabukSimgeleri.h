#pragma once
// Painted icons of the shell and the device cards, drawn on a 24 x 24 grid so
// they look the same everywhere and scale with the screen.
#include <QColor>
#include <QIcon>
#include <QWidget>

enum class KSimge {
  ev,
  masaustu,
  dizustu,
  telefon,
  iphone,
  ekranPaylas,
  sinyal,
  yildiz,
  yildizBos,
  diger,
  kopyala,
  yenile,
  ayarlar,
  saat,
  cihazlar,
  kisiler,
  giris,
  simsek,
  kilit,
  posta,
  goz,
  gozKapali,
  ileri,
  asagi,
  kapat,
  engel,
  baglanti,
  bilgisayar,
  disAc,
  kalem,
  cop,
  kisiEkle,
  anahtar,
  hata,
  onay,
};

class QPushButton;

namespace KabukSimgeleri {
// Paints `simge` into `alan`; arrows follow the reading direction `yon`.
void ciz(QPainter& p, const QRectF& alan, KSimge simge, const QColor& renk,
         Qt::LayoutDirection yon = Qt::LeftToRight);
QIcon ikon(KSimge simge, int boyut, const QColor& renk, Qt::LayoutDirection yon = Qt::LeftToRight);
// A 30 × 30 button showing only a grey 17 px icon; the hint is its tooltip and accessible name.
QPushButton* simgeDugmesi(KSimge simge, const QString& ipucu, const QString& ad, QWidget* ust);
// Icon of a device by its platform code: 2 laptop, 3 Android phone, 4 iPhone, else a desktop.
KSimge platformSimgesi(int platform);
}  // namespace KabukSimgeleri

class KSimgeGorunumu : public QWidget {
  Q_OBJECT
 public:
  KSimgeGorunumu(KSimge simge, int boyut, QColor renk, QWidget* ust = nullptr);
  void renkAyarla(const QColor& renk);
  KSimge simge() const { return _simge; }
  QSize sizeHint() const override { return {_boyut, _boyut}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  KSimge _simge;
  int _boyut;
  QColor _renk;
};
