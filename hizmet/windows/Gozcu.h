#pragma once
// When the service starts, stops or moves the system-mode application. It holds no handles
// and makes no system calls: the service loop tells it what happened (started, ended, moved)
// and asks what to do next with the current time and the console session, so the restart
// policy is tested with made-up times.
//
// Restarts back off: the first after `ilkGecikme`, each further one twice as late, never
// later than `enUzunGecikme`; a run that lasted `kararliSure` counts as healthy and starts the
// waits over. A start that fails counts like a run that ended at once.
#include <chrono>
#include <optional>

class Gozcu {
 public:
  using Zaman = std::chrono::steady_clock::time_point;
  using Sure = std::chrono::milliseconds;

  struct Ayarlar {
    Sure ilkGecikme{1000};
    Sure enUzunGecikme{30000};
    Sure kararliSure{60000};
    Sure oturumYoklama{1000};  // how often to look for a console session while there is none
    Sure calisirkenYoklama{2000};  // how often to check the console session while it runs
  };

  enum class Eylem {
    bekle,    // wait `bekleme` (or until woken) and ask again
    baslat,   // start the application in session `oturum`
    durdur,   // stop the running application (it is in the wrong session), then ask again
  };
  struct Karar {
    Eylem eylem = Eylem::bekle;
    unsigned long oturum = 0;
    Sure bekleme{0};
  };

  Gozcu();
  explicit Gozcu(Ayarlar ayarlar);

  Karar karar(Zaman simdi, std::optional<unsigned long> konsolOturumu) const;

  void basladi(Zaman simdi, unsigned long oturum);
  void baslatilamadi(Zaman simdi);
  // The application ended by itself (crashed, was killed, its session went away).
  void bitti(Zaman simdi);
  // The service stopped it to start it in another session: the next start comes at once.
  void durduruldu();

  bool calisiyor() const { return _calisiyor; }
  unsigned long oturum() const { return _oturum; }
  int ardisikKisaCalisma() const { return _ardisik; }

  // The wait after the n-th short run in a row (n >= 1); zero for n <= 0.
  static Sure gecikme(int n, const Ayarlar& ayarlar);

 private:
  Ayarlar _ayarlar;
  bool _calisiyor = false;
  unsigned long _oturum = 0;
  Zaman _baslangic{};
  std::optional<Zaman> _sonrakiBaslatma;  // none: at once
  int _ardisik = 0;

  void _ertele(Zaman simdi);
};
