#pragma once
// The remote side's laser pointer over a picture: a red dot with a glow at a
// position given as fractions of the area. It never takes the pointer.
#include <QPointF>
#include <QWidget>
#include <optional>

class LazerKatmani : public QWidget {
  Q_OBJECT
 public:
  explicit LazerKatmani(QWidget* ust = nullptr);
  // Fractions (0..1) of the area's width and height; none hides the dot.
  void konumAyarla(std::optional<QPointF> konum);
  std::optional<QPointF> konum() const { return _konum; }
  // Where the dot is drawn (its centre) in this widget, none when absent.
  std::optional<QPointF> merkez() const;
  static constexpr double cap = 24.0;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QRect _alan(const QPointF& merkez) const;
  std::optional<QPointF> _konum;
};
