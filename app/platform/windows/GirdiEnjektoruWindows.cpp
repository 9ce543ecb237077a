// Input injection on Windows through SendInput; the records are built in yerel/girdi_win.
#include "platform/GirdiEnjektoru.h"
#include "platform/windows/yerel/girdi_win.h"

#include <string>

namespace {

// Each call builds girdi_win records, attaches to the input desktop when asked, sends one
// SendInput batch and passes the outcome to sonucBildir.
class WindowsGirdiEnjektoru final : public GirdiEnjektoru {
 public:
  explicit WindowsGirdiEnjektoru(bool izle) : masaustuIzle(izle) {}

  // Attach to the current input desktop before each injection (the worker of system mode).
  const bool masaustuIzle;
  // Keeps the last attached input desktop open for as long as the injector lives; it is used only
  // when masaustuIzle is set.
  girdi_win::GirdiMasaustu masaustu;

  void fareTasi(double x, double y) override {
    _hazirla();
    std::vector<girdi_win::Kayit> k(1, girdi_win::fareKaydi(x, y, girdi_win::sanalEkran()));
    sonucBildir(girdi_win::gonder(k) == 1);
  }

  void dugme(int b, bool basili) override {
    _hazirla();
    std::vector<girdi_win::Kayit> k(1, girdi_win::dugmeKaydi(b, basili));
    sonucBildir(girdi_win::gonder(k) == 1);
  }

  void tekerlek(int dx, int dy) override {
    const auto kayitlar = girdi_win::tekerlekKayitlari(dx, dy);
    // A zero delta on both axes yields no records, so nothing is sent or reported.
    if (kayitlar.empty()) return;
    _hazirla();
    sonucBildir(girdi_win::gonder(kayitlar) == kayitlar.size());
  }

  bool tus(const QString& kod, bool basili) override {
    const auto kayit = girdi_win::tusKaydi(kod.toStdString(), basili);
    // Unknown key codes return false without touching the desktop. A known key returns true even
    // when SendInput rejects it, and that failure goes only to sonucBildir.
    if (!kayit) return false;
    _hazirla();
    std::vector<girdi_win::Kayit> k(1, *kayit);
    sonucBildir(girdi_win::gonder(k) == 1);
    return true;
  }

  void metinYaz(const QString& metin) override {
    // UTF-16 code units are passed as they are, so a character outside the basic plane is typed as
    // its two surrogate units.
    const std::u16string birimler(reinterpret_cast<const char16_t*>(metin.utf16()),
                                  static_cast<size_t>(metin.size()));
    const auto kayitlar = girdi_win::metinKayitlari(birimler);
    if (kayitlar.empty()) return;
    _hazirla();
    // Success here means at least one record was accepted, not all of them.
    sonucBildir(girdi_win::gonder(kayitlar) > 0);
  }

 protected:
  std::pair<int, int> _birincilEkranBoyutu() const override { return girdi_win::birincilEkranBoyutu(); }

 private:
  // When the input desktop cannot be reached the injection still goes to the current one.
  void _hazirla() {
    if (masaustuIzle) masaustu.izle();
  }
};

}  // namespace

std::unique_ptr<GirdiEnjektoru> GirdiEnjektoru::platform(const GirdiSecenekleri& secenekler) {
  return std::make_unique<WindowsGirdiEnjektoru>(secenekler.masaustuIzle);
}

bool GirdiEnjektoru::tusTaninir(const QString& kod) { return girdi_win::taramaKodu(kod.toStdString()).has_value(); }

std::pair<int, int> GirdiEnjektoru::birincilEkranBoyutu(const GirdiSecenekleri&) {
  return girdi_win::birincilEkranBoyutu();
}
