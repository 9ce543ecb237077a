// The unattended-access service on Windows: ZelvanoService next to the application, asked
// about with "sc.exe" and "reg", installed or repaired by starting it elevated with --kur. The
// Win32 part is hizmet_win (Qt-free, tested under Wine); here its blocking calls run on worker
// threads and its results become the platform's types and texts.
#include "dil/Dil.h"
#include "platform/Hizmet.h"
#include "platform/windows/yerel/hizmet_win.h"

#include <QCoreApplication>
#include <QCoroThread>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <memory>
#include <utility>

namespace {

HizmetDurumu donustur(hizmet_win::HizmetDurumu d) {
  switch (d) {
    case hizmet_win::HizmetDurumu::yok:
      return HizmetDurumu::yok;
    case hizmet_win::HizmetDurumu::calisiyor:
      return HizmetDurumu::calisiyor;
    case hizmet_win::HizmetDurumu::durdu:
      return HizmetDurumu::durdu;
    case hizmet_win::HizmetDurumu::bilinmiyor:
      break;
  }
  return HizmetDurumu::bilinmiyor;
}

// Runs a blocking call on a thread of its own (the tools may take seconds, the elevation
// prompt as long as the user) and hands its result back to the awaiting coroutine.
template <typename T, typename F>
QCoro::Task<T> isciyle(F is) {
  auto sonuc = std::make_shared<T>();
  std::unique_ptr<QThread> isci(QThread::create([sonuc, is = std::move(is)]() mutable { *sonuc = is(); }));
  isci->start();
  co_await qCoro(isci.get()).waitForFinished();
  co_return std::move(*sonuc);
}

class HizmetWindows final : public Hizmet {
 public:
  explicit HizmetWindows(HizmetSecenekleri s) : _s(std::move(s)) {
    if (_s.uygulamaYolu.isEmpty()) _s.uygulamaYolu = QCoreApplication::applicationFilePath();
    const QString cozulmus = QFileInfo(_s.uygulamaYolu).canonicalFilePath();
    _uygulama = QDir::toNativeSeparators(cozulmus.isEmpty() ? QFileInfo(_s.uygulamaYolu).absoluteFilePath() : cozulmus);
    if (!_s.bekleyici) _s.bekleyici = [](std::chrono::milliseconds ms) { return QCoro::sleepFor(ms); };
  }

  QCoro::Task<HizmetDurumu> durum() override {
    co_return donustur(co_await isciyle<hizmet_win::HizmetDurumu>([] { return hizmet_win::durum(); }));
  }

  QCoro::Task<bool> buKurulumun() override {
    const auto cikti = co_await isciyle<std::optional<std::wstring>>([] { return hizmet_win::kayitCiktisi(); });
    if (!cikti) co_return false;
    // The service may name the executable as given or resolved: either spelling counts.
    co_return hizmet_win::hizmetEslesir(*cikti, _uygulama.toStdWString()) ||
        hizmet_win::hizmetEslesir(*cikti, QDir::toNativeSeparators(QFileInfo(_s.uygulamaYolu).absoluteFilePath())
                                              .toStdWString());
  }

  QString exeYolu() const override {
    return QString::fromStdWString(hizmet_win::exeYolu(_uygulama.toStdWString()));
  }

  bool paketteVar() const override { return hizmet_win::paketteVar(_uygulama.toStdWString()); }

  QCoro::Task<std::optional<QString>> onar() override {
    const std::wstring uygulama = _uygulama.toStdWString();
    const std::wstring sunucu = _s.sunucu.toStdWString();
    // The file check and the elevated start, on a fresh worker (COM for the prompt).
    const auto ilk = co_await isciyle<std::optional<hizmet_win::OnarSonucu>>(
        [uygulama, sunucu] { return hizmet_win::onarBaslat(uygulama, hizmet_win::gercekAraclar(), sunucu); });
    if (ilk) co_return _metin(*ilk);
    for (int i = 0; i < onarDenemeSayisi; ++i) {
      if (co_await durum() == HizmetDurumu::calisiyor) co_return std::nullopt;
      co_await _s.bekleyici(onarAraligi);
    }
    co_return _metin(hizmet_win::OnarSonucu::kurulamadi);
  }

 private:
  HizmetSecenekleri _s;
  QString _uygulama;

  static std::optional<QString> _metin(hizmet_win::OnarSonucu s) {
    switch (s) {
      case hizmet_win::OnarSonucu::tamam:
        return std::nullopt;
      case hizmet_win::OnarSonucu::dosyaYok:
        return t("Hizmet dosyası ({0}) uygulamanın yanında bulunamadı.",
                 {QString::fromWCharArray(hizmet_win::hizmetProgrami)});
      case hizmet_win::OnarSonucu::izinYok:
        return t("Yönetici izni verilmedi.");
      case hizmet_win::OnarSonucu::kurulamadi:
        break;
    }
    return t("Hizmet kurulamadı. Ayrıntı: Olay Görüntüleyicisi → Uygulama (ZelvanoService).");
  }
};

}  // namespace

bool Hizmet::hizmetEslesir(const QString& tanim, const QString& exeYolu) {
  return hizmet_win::hizmetEslesir(tanim.toStdWString(), exeYolu.toStdWString());
}

std::unique_ptr<Hizmet> Hizmet::platform(HizmetSecenekleri secenekler) {
  return std::make_unique<HizmetWindows>(std::move(secenekler));
}
