#pragma once
// The viewer's always-visible connection badge: round trip, frame rate and
// bit rate, with a dot that turns amber on a poor network and red when the
// picture has stopped changing.
#include "goruntuleyici/WebRtcIstatistik.h"

#include <QWidget>
#include <optional>

class BaglantiKalitesi : public QWidget {
  Q_OBJECT
 public:
  enum class Seviye { iyi, zayif, durgun };
  // No frame for this long while connected: the picture is stale.
  static constexpr qint64 durgunlukMs = 3000;

  explicit BaglantiKalitesi(QWidget* ust = nullptr);

  static Seviye seviye(const std::optional<AnlikIstatistik>& olcum, qint64 kareYasiMs);
  static QString metin(const std::optional<AnlikIstatistik>& olcum, Seviye s);

  void ayarla(const std::optional<AnlikIstatistik>& olcum, qint64 kareYasiMs);
  Seviye seviye() const { return _seviye; }
  QString metin() const { return _metin; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Seviye _seviye = Seviye::iyi;
  QString _metin;
};
