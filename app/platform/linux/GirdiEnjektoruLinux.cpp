// Input injection on X11 through the XTest extension.
#include "platform/GirdiEnjektoru.h"
#include "platform/linux/EvdevTuslari.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// Xlib last: its macros (None, Bool, KeyPress, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

namespace {

// --- Xlib error handling -------------------------------------------------------------------
// Xlib's default handlers end the process on a protocol error or a lost connection. A broken
// connection of ours must only count as a failed injection, so our displays are registered
// and their errors recorded; errors of other connections go to the handler that was there.

struct XBaglantisi {
  Display* dpy = nullptr;
  std::atomic<bool> koptu{false};
  std::atomic<int> hatalar{0};
};

std::mutex gKilit;
std::map<Display*, XBaglantisi*> gBaglantilar;
XErrorHandler gOncekiHata = nullptr;
XIOErrorHandler gOncekiGcHata = nullptr;

int hataYakala(Display* dpy, XErrorEvent* olay) {
  XErrorHandler onceki = nullptr;
  {
    std::lock_guard kilit(gKilit);
    const auto it = gBaglantilar.find(dpy);
    if (it != gBaglantilar.end()) {
      ++it->second->hatalar;
      return 0;
    }
    onceki = gOncekiHata;
  }
  return onceki ? onceki(dpy, olay) : 0;
}

int gcHatasiYakala(Display* dpy) {
  XIOErrorHandler onceki = nullptr;
  {
    std::lock_guard kilit(gKilit);
    const auto it = gBaglantilar.find(dpy);
    if (it != gBaglantilar.end()) {
      it->second->koptu = true;
      return 0;
    }
    onceki = gOncekiGcHata;
  }
  return onceki ? onceki(dpy) : 0;
}

void cikisYerine(Display*, void* veri) { static_cast<XBaglantisi*>(veri)->koptu = true; }

// Puts our handlers in front; another library may have replaced them since the last time.
void isleyicileriKur() {
  static std::once_flag bir;
  std::call_once(bir, [] { XInitThreads(); });
  std::lock_guard kilit(gKilit);
  const XErrorHandler h = XSetErrorHandler(hataYakala);
  if (h != hataYakala) gOncekiHata = h;
  const XIOErrorHandler g = XSetIOErrorHandler(gcHatasiYakala);
  if (g != gcHatasiYakala) gOncekiGcHata = g;
}

Display* ac(const QString& ad) {
  const QByteArray a = ad.toLocal8Bit();
  return XOpenDisplay(ad.isEmpty() ? nullptr : a.constData());
}

std::pair<int, int> ekranBoyutu(Display* dpy) {
  const int ekran = DefaultScreen(dpy);
  std::pair<int, int> boyut{DisplayWidth(dpy, ekran), DisplayHeight(dpy, ekran)};
  int olay = 0, hata = 0;
  if (!XRRQueryExtension(dpy, &olay, &hata)) return boyut;
  int adet = 0;
  XRRMonitorInfo* monitorler = XRRGetMonitors(dpy, RootWindow(dpy, ekran), True, &adet);
  if (!monitorler) return boyut;
  // The primary monitor; without one the monitor at the origin, else the first.
  int secilen = -1;
  for (int i = 0; i < adet && secilen < 0; ++i)
    if (monitorler[i].primary) secilen = i;
  for (int i = 0; i < adet && secilen < 0; ++i)
    if (monitorler[i].x == 0 && monitorler[i].y == 0) secilen = i;
  if (secilen < 0 && adet > 0) secilen = 0;
  if (secilen >= 0 && monitorler[secilen].width > 0 && monitorler[secilen].height > 0)
    boyut = {monitorler[secilen].width, monitorler[secilen].height};
  XRRFreeMonitors(monitorler);
  return boyut;
}

// Keysym of one character, as X clients expect it: Latin-1 as itself, the rest as Unicode
// keysyms. A few control characters have keys of their own; others cannot be typed.
KeySym sembol(char32_t c) {
  switch (c) {
    case U'\t': return XK_Tab;
    case U'\r': return XK_Return;
    case U'\b': return XK_BackSpace;
    case 0x1B: return XK_Escape;
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return NoSymbol;
  if (c < 0x100) return c;
  return 0x01000000 | c;
}

std::vector<char32_t> kodNoktalari(const QString& metin) {
  std::vector<char32_t> sonuc;
  sonuc.reserve(static_cast<size_t>(metin.size()));
  for (qsizetype i = 0; i < metin.size(); ++i) {
    const char16_t c = metin[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < metin.size() && QChar::isLowSurrogate(metin[i + 1].unicode())) {
      sonuc.push_back(QChar::surrogateToUcs4(c, metin[i + 1].unicode()));
      ++i;
    } else if (!QChar::isSurrogate(c)) {
      sonuc.push_back(c);
    }
  }
  return sonuc;
}

constexpr int tekerlekBirimi = 120;
constexpr int enFazlaCentik = 100;  // per message; a runaway amount must not flood the server

class LinuxGirdiEnjektoru final : public GirdiEnjektoru {
 public:
  explicit LinuxGirdiEnjektoru(GirdiSecenekleri s) : _secenekler(std::move(s)) { _baglan(); }

  ~LinuxGirdiEnjektoru() override {
    if (_canli()) {
      _yedekleriBirak();
      XSync(_b->dpy, True);
    }
    _kapat();
  }

  void fareTasi(double x, double y) override {
    bool tamam = _baglan();
    if (tamam) {
      XTestFakeMotionEvent(_b->dpy, DefaultScreen(_b->dpy), static_cast<int>(std::lround(x)),
                           static_cast<int>(std::lround(y)), CurrentTime);
      tamam = _esitle();
    }
    sonucBildir(tamam);
  }

  void dugme(int b, bool basili) override {
    bool tamam = _baglan();
    if (tamam) {
      const unsigned xDugmesi = b == 1 ? 2 : b == 2 ? 3 : 1;
      XTestFakeButtonEvent(_b->dpy, xDugmesi, basili ? True : False, CurrentTime);
      tamam = _esitle();
    }
    sonucBildir(tamam);
  }

  // X reports the wheel as buttons: 4 up, 5 down, 6 left, 7 right, one click per notch.
  // Amounts below a notch add up until they make one.
  void tekerlek(int dx, int dy) override {
    if (dx == 0 && dy == 0) return;
    bool tamam = _baglan();
    if (tamam) {
      _centikler(_dikeyBirikim, dy, 5, 4);
      _centikler(_yatayBirikim, dx, 7, 6);
      tamam = _esitle();
    }
    sonucBildir(tamam);
  }

  bool tus(const QString& kod, bool basili) override {
    const auto evdev = EvdevTuslari::kod(kod);
    if (!evdev) return false;
    bool tamam = _baglan();
    if (tamam) {
      XTestFakeKeyEvent(_b->dpy, static_cast<unsigned>(*evdev + EvdevTuslari::xFarki), basili ? True : False,
                        CurrentTime);
      tamam = _esitle();
    }
    sonucBildir(tamam);
    return true;
  }

  // Characters found unshifted on a key of the current layout are typed on that key; every
  // other character gets a spare keycode (one without symbols) remapped to it. The spare keeps
  // its symbol until it is needed for another character or all input is released: clients
  // read the keymap after the key event arrives, and an immediate restore would race them.
  void metinYaz(const QString& metin) override {
    bool tamam = _baglan();
    if (tamam) {
      _haritaOku();
      const bool dogrudan = _dogrudanYazilabilir();
      for (const char32_t c : kodNoktalari(metin)) {
        const KeySym s = sembol(c);
        if (s == NoSymbol) continue;
        const int tus = _tusBul(s, dogrudan);
        if (tus == 0) continue;  // a keymap without spare keys: the character cannot be typed
        XTestFakeKeyEvent(_b->dpy, static_cast<unsigned>(tus), True, CurrentTime);
        XTestFakeKeyEvent(_b->dpy, static_cast<unsigned>(tus), False, CurrentTime);
      }
      tamam = _esitle() && tamam;
    }
    sonucBildir(tamam);
  }

  void hepsiniBirak() override {
    GirdiEnjektoru::hepsiniBirak();
    _dikeyBirikim = 0;
    _yatayBirikim = 0;
    if (_canli()) {
      _yedekleriBirak();
      XSync(_b->dpy, True);
    }
  }

 protected:
  std::pair<int, int> _birincilEkranBoyutu() const override {
    if (_canli()) return ekranBoyutu(_b->dpy);
    return GirdiEnjektoru::birincilEkranBoyutu(_secenekler);
  }

 private:
  struct Yedek {
    int tus;
    KeySym sembol;
    std::uint64_t sonKullanim;
  };

  GirdiSecenekleri _secenekler;
  std::unique_ptr<XBaglantisi> _b;
  bool _xtest = false;
  bool _xkb = false;
  int _enKucukTus = 8;
  int _enBuyukTus = 255;
  int _dikeyBirikim = 0;
  int _yatayBirikim = 0;
  // Keymap as read at the start of the current text: symbols per key, first key _enKucukTus.
  std::vector<KeySym> _harita;
  int _sembolSayisi = 0;
  std::vector<Yedek> _yedekler;
  std::uint64_t _sayac = 0;

  bool _canli() const { return _b && _b->dpy && !_b->koptu; }

  // Opens the display when there is none (or the last one broke). False: nothing can be
  // injected now, which counts as blocked input.
  bool _baglan() {
    if (_b && _b->koptu) _kapat();
    if (!_b) {
      isleyicileriKur();
      Display* dpy = ac(_secenekler.xSunucusu);
      if (!dpy) return false;
      _b = std::make_unique<XBaglantisi>();
      _b->dpy = dpy;
      {
        std::lock_guard kilit(gKilit);
        gBaglantilar[dpy] = _b.get();
      }
      XSetIOErrorExitHandler(dpy, cikisYerine, _b.get());
      int olay = 0, hata = 0, ana = 0, yan = 0;
      _xtest = XTestQueryExtension(dpy, &olay, &hata, &ana, &yan);
      if (_xtest) XTestGrabControl(dpy, True);  // injections pass through server grabs
      int opkod = 0;
      ana = XkbMajorVersion;
      yan = XkbMinorVersion;
      _xkb = XkbQueryExtension(dpy, &opkod, &olay, &hata, &ana, &yan);
      XDisplayKeycodes(dpy, &_enKucukTus, &_enBuyukTus);
      _yedekler.clear();
    }
    return _canli() && _xtest;
  }

  void _kapat() {
    if (!_b) return;
    {
      std::lock_guard kilit(gKilit);
      gBaglantilar.erase(_b->dpy);
    }
    // A broken connection is left alone: closing it would go through the failed socket again.
    if (!_b->koptu) XCloseDisplay(_b->dpy);
    _b.reset();
    _xtest = false;
    _yedekler.clear();
  }

  // Waits until the server has handled every request; false when the connection broke or a
  // request failed meanwhile.
  bool _esitle() {
    const int onceki = _b->hatalar;
    XSync(_b->dpy, True);  // we read no events; drop what arrived (keymap notices)
    return !_b->koptu && _b->hatalar == onceki;
  }

  void _centikler(int& birikim, int miktar, unsigned arti, unsigned eksi) {
    if (miktar == 0) return;
    if ((birikim > 0 && miktar < 0) || (birikim < 0 && miktar > 0)) birikim = 0;  // turned back
    const std::int64_t toplam =
        std::clamp<std::int64_t>(std::int64_t{birikim} + miktar, -std::int64_t{enFazlaCentik} * tekerlekBirimi,
                                 std::int64_t{enFazlaCentik} * tekerlekBirimi);
    const int centik = static_cast<int>(toplam / tekerlekBirimi);
    birikim = static_cast<int>(toplam - std::int64_t{centik} * tekerlekBirimi);
    const unsigned xDugmesi = centik > 0 ? arti : eksi;
    for (int i = 0; i < std::abs(centik); ++i) {
      XTestFakeButtonEvent(_b->dpy, xDugmesi, True, CurrentTime);
      XTestFakeButtonEvent(_b->dpy, xDugmesi, False, CurrentTime);
    }
  }

  void _haritaOku() {
    _harita.clear();
    _sembolSayisi = 0;
    const int adet = _enBuyukTus - _enKucukTus + 1;
    KeySym* h = XGetKeyboardMapping(_b->dpy, static_cast<KeyCode>(_enKucukTus), adet, &_sembolSayisi);
    if (h) {
      _harita.assign(h, h + static_cast<size_t>(adet) * static_cast<size_t>(_sembolSayisi));
      XFree(h);
    }
    // A spare whose mapping someone else changed is no longer ours.
    std::erase_if(_yedekler, [this](const Yedek& y) { return _ilkSembol(y.tus) != y.sembol; });
  }

  KeySym _ilkSembol(int tus) const {
    if (_sembolSayisi <= 0 || tus < _enKucukTus || tus > _enBuyukTus) return NoSymbol;
    const size_t i = static_cast<size_t>(tus - _enKucukTus) * static_cast<size_t>(_sembolSayisi);
    return i < _harita.size() ? _harita[i] : NoSymbol;
  }

  bool _bosTus(int tus) const {
    if (_sembolSayisi <= 0) return false;
    const size_t i = static_cast<size_t>(tus - _enKucukTus) * static_cast<size_t>(_sembolSayisi);
    if (i + static_cast<size_t>(_sembolSayisi) > _harita.size()) return false;
    for (int k = 0; k < _sembolSayisi; ++k)
      if (_harita[i + static_cast<size_t>(k)] != NoSymbol) return false;
    return true;
  }

  // A key of the layout gives its unshifted symbol only in the first group and while no
  // shift, lock or level-three modifier is active.
  bool _dogrudanYazilabilir() const {
    if (!_xkb) return true;
    XkbStateRec durum{};
    if (XkbGetState(_b->dpy, XkbUseCoreKbd, &durum) != Success) return false;
    return durum.group == 0 && (durum.mods & (ShiftMask | LockMask | Mod5Mask)) == 0;
  }

  bool _yedekMi(int tus) const {
    return std::any_of(_yedekler.begin(), _yedekler.end(), [tus](const Yedek& y) { return y.tus == tus; });
  }

  // Keycode that types `s`; 0 when there is none and no spare to remap.
  int _tusBul(KeySym s, bool dogrudan) {
    for (Yedek& y : _yedekler)
      if (y.sembol == s) {
        y.sonKullanim = ++_sayac;
        return y.tus;
      }
    if (dogrudan)
      for (int tus = _enKucukTus; tus <= _enBuyukTus; ++tus)
        if (_ilkSembol(tus) == s && !_yedekMi(tus)) return tus;
    return _yedekAta(s);
  }

  int _yedekAta(KeySym s) {
    int tus = 0;
    // A free key from the top of the range, where layouts leave gaps.
    for (int k = _enBuyukTus; k >= _enKucukTus && tus == 0; --k)
      if (_bosTus(k) && !_yedekMi(k)) tus = k;
    if (tus == 0 && !_yedekler.empty()) {
      auto enEski = std::min_element(_yedekler.begin(), _yedekler.end(),
                                     [](const Yedek& a, const Yedek& b) { return a.sonKullanim < b.sonKullanim; });
      tus = enEski->tus;
      _yedekler.erase(enEski);
    }
    if (tus == 0) return 0;
    // Both levels: a single letter would be taken as lower/upper case and Shift would change it.
    KeySym semboller[2] = {s, s};
    XChangeKeyboardMapping(_b->dpy, tus, 2, semboller, 1);
    _yedekler.push_back({tus, s, ++_sayac});
    _haritaYaz(tus, s);
    return tus;
  }

  void _haritaYaz(int tus, KeySym s) {
    if (_sembolSayisi <= 0) return;
    const size_t i = static_cast<size_t>(tus - _enKucukTus) * static_cast<size_t>(_sembolSayisi);
    for (int k = 0; k < _sembolSayisi && i + static_cast<size_t>(k) < _harita.size(); ++k)
      _harita[i + static_cast<size_t>(k)] = k < 2 ? s : NoSymbol;
  }

  void _yedekleriBirak() {
    if (_yedekler.empty()) return;
    _haritaOku();  // drops the spares someone else took over meanwhile
    for (const Yedek& y : _yedekler) {
      KeySym bos = NoSymbol;
      XChangeKeyboardMapping(_b->dpy, y.tus, 1, &bos, 1);
    }
    _yedekler.clear();
  }
};

}  // namespace

std::unique_ptr<GirdiEnjektoru> GirdiEnjektoru::platform(const GirdiSecenekleri& secenekler) {
  return std::make_unique<LinuxGirdiEnjektoru>(secenekler);
}

bool GirdiEnjektoru::tusTaninir(const QString& kod) { return EvdevTuslari::kod(kod).has_value(); }

std::pair<int, int> GirdiEnjektoru::birincilEkranBoyutu(const GirdiSecenekleri& secenekler) {
  isleyicileriKur();
  Display* dpy = ac(secenekler.xSunucusu);
  if (!dpy) return {0, 0};
  XBaglantisi b;
  b.dpy = dpy;
  {
    std::lock_guard kilit(gKilit);
    gBaglantilar[dpy] = &b;
  }
  XSetIOErrorExitHandler(dpy, cikisYerine, &b);
  const auto boyut = ekranBoyutu(dpy);
  {
    std::lock_guard kilit(gKilit);
    gBaglantilar.erase(dpy);
  }
  if (!b.koptu) XCloseDisplay(dpy);
  return boyut;
}
