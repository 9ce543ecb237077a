/*
 * Sends unexpected failures to one replaceable reporter. Both Qt critical and fatal messages and
 * exceptions that escape background tasks end in beklenmeyen. A thread-local flag keeps a report
 * that itself logs from starting another report.
 */
#include "cekirdek/HataKancalari.h"

#include "cekirdek/SunucuYaniti.h"
#include "platform/YiginIzi.h"

#include <QtGlobal>
#include <cstdio>

namespace HataKancalari {
namespace {

Bildirici& bildirici() {
  static Bildirici b;
  return b;
}
QtMessageHandler oncekiIsleyici = nullptr;
thread_local bool bildiriliyor = false;  // a report that itself logs must not loop

void mesajIsleyici(QtMsgType tur, const QMessageLogContext& baglam, const QString& mesaj) {
  if (oncekiIsleyici) oncekiIsleyici(tur, baglam, mesaj);
  // The previous handler still runs first. Only critical and fatal messages are reported.
  if ((tur == QtCriticalMsg || tur == QtFatalMsg) && !bildiriliyor) beklenmeyen(mesaj);
}

QCoro::Task<void> sarmala(QCoro::Task<void> gorev) {
  try {
    co_await std::move(gorev);
  } catch (const std::exception& e) {
    beklenmeyen(hataMetni(e));
  } catch (...) {
    beklenmeyen(QStringLiteral("Bilinmeyen hata"));
  }
}

}  // namespace

QString yiginIzi() { return YiginIzi::al(); }

void kur(Bildirici b) {
  bildirici() = std::move(b);
  static bool kuruldu = false;
  // The handler is installed only once. Later calls only swap the reporter, so mesajIsleyici never
  // becomes its own previous handler.
  if (!kuruldu) {
    oncekiIsleyici = qInstallMessageHandler(mesajIsleyici);
    kuruldu = true;
  }
}

void beklenmeyen(const QString& metin, const QString& ayrinti) {
  if (bildiriliyor) return;
  bildiriliyor = true;
  if (bildirici()) {
    // Exceptions thrown by the reporter are swallowed, so reporting never adds a failure of its
    // own.
    try {
      bildirici()(QStringLiteral("Beklenmeyen"), metin, ayrinti);
    } catch (...) {
    }
  } else {
    std::fprintf(stderr, "Beklenmeyen hata: %s\n", qPrintable(metin));
  }
  bildiriliyor = false;
}

void arkaplanda(QCoro::Task<void>&& gorev) {
  // The wrapper starts eagerly and keeps itself alive until it finishes.
  [](QCoro::Task<void> g) -> QCoro::Task<void> { co_await sarmala(std::move(g)); }(std::move(gorev));
}

}  // namespace HataKancalari
