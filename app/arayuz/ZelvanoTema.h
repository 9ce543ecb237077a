#pragma once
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
  // Font family of the theme: "NunitoSans" when installed, else the closest sans-serif.
  static QString yaziTipi();
};
