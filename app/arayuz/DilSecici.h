#pragma once
#include <QToolButton>
#include <functional>
#include <optional>

class QMenu;

// Language picker of the top bar: flag and code of the current language, a
// menu with the device language first and then every language of the table.
class DilSecici : public QToolButton {
  Q_OBJECT
 public:
  using Secim = std::function<void(std::optional<QString>)>;
  DilSecici(std::optional<QString> kayitliSecim, Secim secildi, QWidget* ust = nullptr);

  // Value of the entry with the check mark: the stored choice, or "" for the device language.
  QString isaretliDeger() const;
  QMenu* menu_() const { return _menu; }

 private:
  std::optional<QString> _secim;
  Secim _secildi;
  QMenu* _menu;
};
