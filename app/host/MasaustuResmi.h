#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

#include <qcorotask.h>

// The desktop wallpaper as a small PNG for the viewer's preview of this device.
class MasaustuResmi {
 public:
  static constexpr qsizetype enBuyukPng = 46'080;

  // Reads and shrinks the wallpaper off the UI thread; none when there is no
  // wallpaper or it does not fit.
  static QCoro::Task<std::optional<QByteArray>> oku();
  // The picture's bytes as a PNG at widths 256, 200, 160, 128 (height in
  // proportion): the first that fits in enBuyukPng; none when none fits or the
  // bytes are not a picture.
  static std::optional<QByteArray> kucult(const QByteArray& resim);
  static std::optional<QByteArray> dosyadan(const QString& yol);
};
