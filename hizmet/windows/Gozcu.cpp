/*
 * Implements the restart policy as a plain state machine. The service loop reports events through
 * basladi, baslatilamadi, bitti and durduruldu, which set the running flag, session, start time,
 * next start time and short-run counter; karar reads that state with the current time and console
 * session and returns the next action. Only _ertele raises the counter and schedules a delayed
 * start.
 */
#include "Gozcu.h"

#include <algorithm>

Gozcu::Gozcu() : Gozcu(Ayarlar{}) {}

Gozcu::Gozcu(Ayarlar ayarlar) : _ayarlar(ayarlar) {
  // A zero first delay is raised to 1 ms, and the longest is never below the first.
  _ayarlar.ilkGecikme = std::max(_ayarlar.ilkGecikme, Sure{1});
  _ayarlar.enUzunGecikme = std::max(_ayarlar.enUzunGecikme, _ayarlar.ilkGecikme);
}

Gozcu::Sure Gozcu::gecikme(int n, const Ayarlar& a) {
  if (n <= 0) return Sure{0};
  Sure g = a.ilkGecikme;
  // Compared before doubling, so a long run of failures cannot overflow.
  for (int i = 1; i < n && g < a.enUzunGecikme; ++i) g = g >= a.enUzunGecikme / 2 ? a.enUzunGecikme : g * 2;
  return std::min(g, a.enUzunGecikme);
}

Gozcu::Karar Gozcu::karar(Zaman simdi, std::optional<unsigned long> konsol) const {
  Karar k;
  if (_calisiyor) {
    // The console now belongs to another session (user switch, log-off, remote console):
    // the application must follow it to stay on the input desktop.
    if (konsol && *konsol != _oturum) {
      k.eylem = Eylem::durdur;
      k.oturum = *konsol;
      return k;
    }
    k.bekleme = _ayarlar.calisirkenYoklama;
    return k;
  }
  if (!konsol) {
    k.bekleme = _ayarlar.oturumYoklama;
    return k;
  }
  if (_sonrakiBaslatma && simdi < *_sonrakiBaslatma) {
    // Rounding up keeps a wait of 0.4 ms at 1 ms, so the loop does not wake with zero wait.
    k.bekleme = std::chrono::ceil<Sure>(*_sonrakiBaslatma - simdi);
    return k;
  }
  k.eylem = Eylem::baslat;
  k.oturum = *konsol;
  return k;
}

void Gozcu::basladi(Zaman simdi, unsigned long oturum) {
  _calisiyor = true;
  _oturum = oturum;
  _baslangic = simdi;
  _sonrakiBaslatma.reset();
}

void Gozcu::baslatilamadi(Zaman simdi) {
  _calisiyor = false;
  _ertele(simdi);
}

void Gozcu::bitti(Zaman simdi) {
  if (!_calisiyor) return;
  _calisiyor = false;
  // A stable run zeroes the counter, so _ertele below makes it 1 and the first delay applies.
  if (simdi - _baslangic >= _ayarlar.kararliSure) _ardisik = 0;
  _ertele(simdi);
}

void Gozcu::durduruldu() {
  _calisiyor = false;
  _sonrakiBaslatma.reset();
}

void Gozcu::_ertele(Zaman simdi) {
  if (_ardisik < 1000) ++_ardisik;
  _sonrakiBaslatma = simdi + gecikme(_ardisik, _ayarlar);
}
