#pragma once
#include <QColor>
#include <QWidget>
#include <optional>

#include "arayuz/Simgeler.h"

// Small status badge: the colour at 15 % behind an optional icon and the text
// in the colour darkened towards black.
class Rozet : public QWidget {
  Q_OBJECT
 public:
  Rozet(QString metin, QColor renk, std::optional<Simge> simge = std::nullopt, QWidget* ust = nullptr);
  void ayarla(const QString& metin, const QColor& renk);
  QString metin() const { return _metin; }
  QColor renk() const { return _renk; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont _yazi() const;
  QString _metin;
  QColor _renk;
  std::optional<Simge> _simge;
};
