#pragma once
// A private Xvfb display for end-to-end runs: screenshot, XTest input, and
// finding or closing top-level windows by title.
#include "XvfbEkrani.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class XGorunum : public XvfbEkrani {
 public:
  XGorunum(int genislik, int yukseklik)
      : XvfbEkrani(Secenekler{.genislik = genislik, .yukseklik = yukseklik, .hatalariYoksay = true}) {}

  QImage goruntu();
  // Geometry (root coordinates) of the first mapped top-level window whose title starts with `onek`.
  std::optional<QRect> pencere(const QString& onek);
  bool kapat(const QString& onek);
  void fareTasi(int x, int y);
  QPoint imlec();
  void tikla(int dugme);
  // Types printable ASCII text with XTest, one key press and release per character.
  void yaz(const QString& metin);
  // Presses and releases one key given by its keysym name ("Return", "a").
  void tus(const char* keysymAdi);
  // A full-screen override-redirect window painted in four coloured quadrants.
  void desenGoster();

 private:
  unsigned long _desen = 0;
  std::optional<unsigned long> _bul(const QString& onek);
};
