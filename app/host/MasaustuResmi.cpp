/*
 * Reads the desktop wallpaper off the calling thread and shrinks it to a PNG no larger than
 * enBuyukPng. It tries smaller widths until one fits, and any failure yields none.
 */
#include "host/MasaustuResmi.h"

#include "platform/Masaustu.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

std::optional<QByteArray> MasaustuResmi::kucult(const QByteArray& resim) {
  QBuffer kaynak;
  kaynak.setData(resim);
  QImageReader okuyucu(&kaynak);
  okuyucu.setAutoTransform(true);
  const QImage tam = okuyucu.read();
  if (tam.isNull() || tam.width() <= 0) return std::nullopt;
  // Widths are tried from the largest down, each scaled with the aspect ratio kept. If even 128
  // pixels wide is over the limit, none is returned.
  for (const int genislik : {256, 200, 160, 128}) {
    const QImage kucuk = tam.scaledToWidth(genislik, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer b(&png);
    if (!b.open(QIODevice::WriteOnly) || !kucuk.save(&b, "PNG")) return std::nullopt;
    if (png.size() <= enBuyukPng) return png;
  }
  return std::nullopt;
}

std::optional<QByteArray> MasaustuResmi::dosyadan(const QString& yol) {
  QFile f(yol);
  // Wallpapers are photos of a few MiB; something far larger is not read into memory.
  if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024) return std::nullopt;
  return kucult(f.readAll());
}

QCoro::Task<std::optional<QByteArray>> MasaustuResmi::oku() {
  // Reading the file and scaling run on a pool thread. Any exception there becomes none instead of
  // reaching the awaiting coroutine.
  co_return co_await QtConcurrent::run([]() -> std::optional<QByteArray> {
    try {
      const auto yol = Masaustu::duvarKagidiYolu();
      if (!yol) return std::nullopt;
      return dosyadan(*yol);
    } catch (...) {
      return std::nullopt;
    }
  });
}
