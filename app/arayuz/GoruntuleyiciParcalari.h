#pragma once
// Pieces of the viewer screen that float over the remote picture: the icon
// disc and spinner, the toolbar and its buttons, the menu panel and its
// rows, and the notices under the toolbar. They are dark in both themes so
// that they read over any picture.
#include "arayuz/Simgeler.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <QTimer>
#include <optional>

class QLabel;
class QVBoxLayout;

// Colours of the floating pieces.
namespace KoyuKatman {
inline const QColor arka = QColor(24, 26, 33, 246);
inline const QColor arkaVurgu = QColor(255, 255, 255, 30);
inline const QColor kenar = QColor(255, 255, 255, 26);
inline const QColor yazi = QColor(0xDE, 0xE2, 0xE6);
inline const QColor soluk = QColor(0x8F, 0x9B, 0xAA);
}  // namespace KoyuKatman

// A painted icon (or a turning arc when it is a spinner).
class SimgeAlani : public QWidget {
  Q_OBJECT
 public:
  SimgeAlani(int boyut, QWidget* ust = nullptr);
  void simgeAyarla(Simge simge, const QColor& renk);
  void donenAyarla(const QColor& renk);
  bool donen() const { return _donen; }
  Simge simge() const { return _simge; }
  QColor renk() const { return _renk; }
  QSize sizeHint() const override { return {_boyut, _boyut}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int _boyut;
  bool _donen = false;
  Simge _simge = Simge::bilgi;
  QColor _renk;
  int _aci = 0;
  QTimer _dongu;
};

// A toolbar button: icon, optional label, tooltip; highlighted while its
// function is active.
class CubukDugmesi : public QAbstractButton {
  Q_OBJECT
 public:
  CubukDugmesi(Simge simge, const QString& etiket, const QString& ipucu, QWidget* ust = nullptr);
  void simgeAyarla(Simge simge);
  Simge simge() const { return _simge; }
  void renkAyarla(const QColor& renk);
  void vurguAyarla(bool vurgu);
  bool vurgulu() const { return _vurgu; }
  // A dark backing of its own, for a button that floats alone on the picture.
  void zeminAyarla(bool zemin);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  bool _zemin = false;
  Simge _simge;
  QColor _renk = KoyuKatman::yazi;
  bool _vurgu = false;
  bool _ustunde = false;
};

// The dark rounded bar with menu, full screen, send-files and end buttons. No mouse
// event that lands on it goes on to the picture beneath.
class YuzenCubuk : public QFrame {
  Q_OBJECT
 public:
  explicit YuzenCubuk(QWidget* ust = nullptr);
  CubukDugmesi* menuDugmesi() const { return _menu; }
  CubukDugmesi* tamEkranDugmesi() const { return _tamEkran; }
  CubukDugmesi* dosyaDugmesi() const { return _dosya; }
  CubukDugmesi* bitirDugmesi() const { return _bitir; }

 signals:
  // The pointer entered or moved over the bar.
  void uzerinde();
  // The pointer left the bar.
  void ayrildi();

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  bool eventFilter(QObject* nesne, QEvent* olay) override;

 private:
  CubukDugmesi* _menu;
  CubukDugmesi* _tamEkran;
  CubukDugmesi* _dosya;
  CubukDugmesi* _bitir;
};

// The menu: a dark scrolling panel 320 pixels wide whose content is rebuilt
// by the screen. Like the toolbar, it keeps every mouse event to itself.
class Menu : public QFrame {
  Q_OBJECT
 public:
  explicit Menu(QWidget* ust = nullptr);
  // The current content.
  QWidget* widget() const;
  // Replaces the content, keeping the scroll position.
  void icerikAyarla(QWidget* icerik);
  // Height of the content as laid out at the menu's width.
  int icerikYuksekligi() const;

 signals:
  void uzerinde();
  void ayrildi();

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  QScrollArea* _alan;
};

// Label and value in the connection information section.
class BilgiSatiri : public QWidget {
  Q_OBJECT
 public:
  BilgiSatiri(const QString& etiket, const QString& deger, QWidget* ust = nullptr);
  QString etiket() const;
  QString deger() const;

 private:
  QLabel* _etiket;
  QLabel* _deger;
};

// One remote monitor in the menu: its number and label, highlighted when active.
class EkranKarti : public QAbstractButton {
  Q_OBJECT
 public:
  EkranKarti(int numara, const QString& etiket, bool aktif, QWidget* ust = nullptr);
  bool aktif() const { return _aktif; }
  QString etiket() const { return _etiket; }
  QSize sizeHint() const override { return {136, 44}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int _numara;
  QString _etiket;
  bool _aktif;
};

// A text button of the menu (view and shortcut entries), optionally highlighted.
class MenuDugmesi : public QAbstractButton {
  Q_OBJECT
 public:
  MenuDugmesi(const QString& metin, std::optional<Simge> simge, QWidget* ust = nullptr);
  void vurguAyarla(bool vurgu);
  bool vurgulu() const { return _vurgu; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {40, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  std::optional<Simge> _simge;
  bool _vurgu = false;
  bool _ustunde = false;
};

// A switch that shows a boolean and reports taps.
class Anahtar : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Anahtar(QWidget* ust = nullptr);
  QSize sizeHint() const override { return {38, 22}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A notice under the toolbar: an amber icon and light text on a dark rounded box.
class GoruntuRozeti : public QFrame {
  Q_OBJECT
 public:
  GoruntuRozeti(Simge simge, const QString& metin, QWidget* ust = nullptr);
  QString metin() const;
  Simge simge() const { return _simge; }
  // Size for at most `enFazla` pixels of width: as wide as the text needs.
  QSize boyut(int enFazla) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Simge _simge;
  QLabel* _metin;
};
