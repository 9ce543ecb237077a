#pragma once

class QAbstractButton;
class QPainter;
#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

// Light and dark look of the application.
class ZelvanoTema {
 public:
  struct Uyari {
    QColor arka, kenar, on;
  };

  static constexpr QRgb marka = 0xFF2A78D6;
  static constexpr QRgb yesil = 0xFF0ACF97;
  static constexpr QRgb kehribar = 0xFFE0A800;
  static constexpr QRgb kirmizi = 0xFFF1556C;
  static constexpr QRgb yildiz = 0xFFF9BC0B;
  static constexpr QRgb gri = 0xFF8391A2;

  // Colour roles of one brightness.
  struct Renkler {
    QColor birincil, birincilUstu, birincilKap, birincilKapUstu;
    QColor yuzey, yuzeyUstu, yuzeyUstuVaryant;
    QColor yuzeyKabEnDusuk, yuzeyKabDusuk, yuzeyKab, yuzeyKabYuksek, yuzeyKabEnYuksek;
    QColor cerceve, cerceveVaryant;
    QColor hata, hataUstu, hataKap, hataKapUstu;
    QColor sayfa, tuval, govde;
  };
  static Renkler renkler(bool koyuMu);
  static Renkler renkler() { return renkler(etkinKoyuMu()); }

  // Type scale: pixel size and weight (line height 1.4 everywhere).
  struct Yazi {
    qreal boyut;
    int kalinlik;
  };
  static constexpr Yazi baslikKucuk{18, 700};
  static constexpr Yazi unvanBuyuk{16, 700};
  static constexpr Yazi unvanOrta{14, 600};
  static constexpr Yazi unvanKucuk{13, 600};
  static constexpr Yazi govdeBuyuk{13.5, 400};
  static constexpr Yazi govdeOrta{13, 400};
  static constexpr Yazi govdeKucuk{12, 400};
  static constexpr Yazi etiketBuyuk{13, 600};
  static constexpr Yazi etiketOrta{12, 600};
  static constexpr Yazi etiketKucuk{11, 600};
  static constexpr qreal satirYuksekligi = 1.4;

  // `renk` mixed towards `hedef` by `oran` (0..1).
  static QColor karisim(const QColor& renk, const QColor& hedef, qreal oran);
  // The rounded hover and press background of the flat top-bar buttons.
  static void dugmeZemini(QPainter& p, const QAbstractButton& dugme);

  static QPalette acik();
  static QPalette koyu();
  static QString stilSayfasi(bool koyuMu);
  static Uyari uyari(bool koyuMu);

  // The operating system's light/dark preference, read once before our own
  // palette replaces the system one.
  static bool sistemKoyuMu();
  // Installs the theme that matches the system preference on the application.
  static void uygula(QApplication& uygulama);
  static bool etkinKoyuMu();
  // Sets the flag painted widgets read, without touching the application (tests).
  static void etkinKoyuAyarla(bool koyu);
  // Font family of the theme: "NunitoSans" when installed, else the closest sans-serif.
  static QString yaziTipi();
};
