#pragma once
#include <QToolButton>
#include <functional>
#include <optional>

class QMenu;

// Language picker of the top bar: flag and code of the current language, a
// menu with the device language first and then every language of the table.
// Drawn by itself: flag, code and caret side by side, the code's room wide
// enough for the widest code of the table, so no code is cut and the button
// keeps its width from one language to the next.
class DilSecici : public QToolButton {
  Q_OBJECT
 public:
  using Secim = std::function<void(std::optional<QString>)>;
  DilSecici(std::optional<QString> kayitliSecim, Secim secildi, QWidget* ust = nullptr);

  // Value of the entry with the check mark: the stored choice, or "" for the device language.
  QString isaretliDeger() const;
  QMenu* menu_() const { return _menu; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // Where the pieces go at the current size, left to right (mirrored when
  // drawn right to left).
  struct Yerlesim {
    QRectF bayrak, kod, ok;
  };
  Yerlesim _yerlesim() const;
  QFont _yazi() const;
  int _kodGenisligi() const;
  std::optional<QString> _secim;
  Secim _secildi;
  QMenu* _menu;
};
