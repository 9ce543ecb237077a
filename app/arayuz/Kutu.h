#pragma once
// Small building blocks the home screen and its cards share: the titled box,
// the warning strip, the avatar initials and the status summary. The painted
// icons they show are Simgeler's.
#include "arayuz/SimgeGorunumu.h"
#include "arayuz/Simgeler.h"

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

class HostServisi;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Colours of the current theme that painted widgets need directly.
struct TemaRenkleri {
  QColor yuzey;        // cards, boxes
  QColor sayfa;        // page background
  QColor yuzeyDusuk;   // box headers, text boxes
  QColor yuzeyEnYuksek;
  QColor cerceve;      // outlines of fields
  QColor cerceveAcik;  // outlines of cards, dividers
  QColor baslik;       // headings, titles
  QColor govde;        // body text
  QColor gri;          // icons, secondary text
  QColor markaKap;     // primary container
  QColor markaKapUstu; // on primary container
};
TemaRenkleri temaRenkleri();

// Sets a widget's own text look. Font sizes must go through the style sheet:
// the application's sheet would override a font set in code.
void yaziStili(QWidget* w, int piksel, int kalinlik, const QColor& renk);

// A line that starts with a left-to-right word (the product name, a number)
// would be laid out left to right in a right-to-left language; a leading
// right-to-left mark keeps it in the screen's direction.
QString _yonlu(const QString& metin);

// Thin scroll bars of the theme (style sheet rules for QScrollBar).
QString kaydirmaCubuguStili();

// A titled box. Without an accent colour: thin outline, a header row on a
// slightly darker surface, a divider, then the padded content. With an accent
// colour the outline and the header take that colour, the header's icon and
// title turn white, and there is no divider.
class Kutu : public QFrame {
  Q_OBJECT
 public:
  struct Secenekler {
    QWidget* sonda = nullptr;  // trailing element of the header
    std::optional<QColor> vurgu;
    QMargins dolgu = QMargins(14, 12, 14, 14);
  };
  Kutu(const QString& baslik, Simge simge, QWidget* icerik, Secenekler secenekler, QWidget* ust = nullptr);
  Kutu(const QString& baslik, Simge simge, QWidget* icerik, QWidget* ust = nullptr);

  QString baslik() const;
  void baslikAyarla(const QString& baslik);
  QWidget* icerik() const { return _icerik; }
  std::optional<QColor> vurgu() const { return _vurgu; }
  // Sets the content when it must be built after the box (subclasses).
  void icerikAyarla(QWidget* icerik);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* _baslikSatiri;
  QLabel* _baslik;
  QWidget* _icerik = nullptr;
  std::optional<QColor> _vurgu;
  QMargins _dolgu;
};

// A warning strip: icon, text and an optional button at its end, in the
// theme's warning colours. `html` is rich text; callers escape what they insert.
class Uyari : public QFrame {
  Q_OBJECT
 public:
  Uyari(Simge simge, const QString& html, QWidget* ust = nullptr);
  Uyari(Simge simge, const QString& html, const QString& dugmeMetni, std::function<void()> tiklandi,
         QWidget* ust = nullptr);

  void metinAyarla(const QString& html);
  QString metin() const;
  QLabel* metinEtiketi() const { return _metin; }
  QPushButton* dugme() const { return _dugme; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QLabel* _metin;
  QPushButton* _dugme = nullptr;
};

// Small badge of the session and request cards: an icon and bold text in the colour
// darkened a little, the colour at 15 % behind. Its text label is named "rozetMetni".
QWidget* _rozet(const QString& metin, const QColor& renk, Simge simge, QWidget* ust);

// Initials for an avatar: the first grapheme of the first word and, with two
// or more words, of the last word; upper-cased. "?" for no word.
QString _basHarfler(const QString& metin);

// Colour and text of the host's state for status badges.
struct DurumOzeti {
  QColor renk;
  QString metin;
};
DurumOzeti _durumOzeti(const HostServisi& host);
