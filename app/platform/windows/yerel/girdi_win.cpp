/*
 * Builds input records for pointer moves, buttons, wheels, keys and text. It converts them to the
 * native INPUT layout only when gonder hands a whole batch to SendInput. Keys are looked up in one
 * table of names, scan codes and extended flags, in both directions: name to scan code for
 * injection, and native scan code to name for key reporting. GirdiMasaustu attaches the calling
 * thread to the current input desktop and keeps that handle open until it is replaced or the
 * object is destroyed.
 */
#include "girdi_win.h"

#include <windows.h>

#include <cmath>

static_assert(sizeof(void*) != 8 || sizeof(INPUT) == 40, "SendInput records are 40 bytes on x64");

namespace girdi_win {

const std::vector<TaramaGirdisi>& taramaTablosu() {
  // The table is built once on first use. A scan code may appear twice, told apart only by the
  // extended flag, so lookups must compare both.
  static const std::vector<TaramaGirdisi> t = {
      {"Escape", {0x01, false}},
      {"Digit1", {0x02, false}},
      {"Digit2", {0x03, false}},
      {"Digit3", {0x04, false}},
      {"Digit4", {0x05, false}},
      {"Digit5", {0x06, false}},
      {"Digit6", {0x07, false}},
      {"Digit7", {0x08, false}},
      {"Digit8", {0x09, false}},
      {"Digit9", {0x0A, false}},
      {"Digit0", {0x0B, false}},
      {"Minus", {0x0C, false}},
      {"Equal", {0x0D, false}},
      {"Backspace", {0x0E, false}},
      {"Tab", {0x0F, false}},
      {"KeyQ", {0x10, false}},
      {"KeyW", {0x11, false}},
      {"KeyE", {0x12, false}},
      {"KeyR", {0x13, false}},
      {"KeyT", {0x14, false}},
      {"KeyY", {0x15, false}},
      {"KeyU", {0x16, false}},
      {"KeyI", {0x17, false}},
      {"KeyO", {0x18, false}},
      {"KeyP", {0x19, false}},
      {"BracketLeft", {0x1A, false}},
      {"BracketRight", {0x1B, false}},
      {"Enter", {0x1C, false}},
      {"ControlLeft", {0x1D, false}},
      {"KeyA", {0x1E, false}},
      {"KeyS", {0x1F, false}},
      {"KeyD", {0x20, false}},
      {"KeyF", {0x21, false}},
      {"KeyG", {0x22, false}},
      {"KeyH", {0x23, false}},
      {"KeyJ", {0x24, false}},
      {"KeyK", {0x25, false}},
      {"KeyL", {0x26, false}},
      {"Semicolon", {0x27, false}},
      {"Quote", {0x28, false}},
      {"Backquote", {0x29, false}},
      {"ShiftLeft", {0x2A, false}},
      {"Backslash", {0x2B, false}},
      {"KeyZ", {0x2C, false}},
      {"KeyX", {0x2D, false}},
      {"KeyC", {0x2E, false}},
      {"KeyV", {0x2F, false}},
      {"KeyB", {0x30, false}},
      {"KeyN", {0x31, false}},
      {"KeyM", {0x32, false}},
      {"Comma", {0x33, false}},
      {"Period", {0x34, false}},
      {"Slash", {0x35, false}},
      {"ShiftRight", {0x36, false}},
      {"NumpadMultiply", {0x37, false}},
      {"AltLeft", {0x38, false}},
      {"Space", {0x39, false}},
      {"CapsLock", {0x3A, false}},
      {"F1", {0x3B, false}},
      {"F2", {0x3C, false}},
      {"F3", {0x3D, false}},
      {"F4", {0x3E, false}},
      {"F5", {0x3F, false}},
      {"F6", {0x40, false}},
      {"F7", {0x41, false}},
      {"F8", {0x42, false}},
      {"F9", {0x43, false}},
      {"F10", {0x44, false}},
      {"NumLock", {0x45, false}},
      {"ScrollLock", {0x46, false}},
      {"Numpad7", {0x47, false}},
      {"Numpad8", {0x48, false}},
      {"Numpad9", {0x49, false}},
      {"NumpadSubtract", {0x4A, false}},
      {"Numpad4", {0x4B, false}},
      {"Numpad5", {0x4C, false}},
      {"Numpad6", {0x4D, false}},
      {"NumpadAdd", {0x4E, false}},
      {"Numpad1", {0x4F, false}},
      {"Numpad2", {0x50, false}},
      {"Numpad3", {0x51, false}},
      {"Numpad0", {0x52, false}},
      {"NumpadDecimal", {0x53, false}},
      {"IntlBackslash", {0x56, false}},
      {"F11", {0x57, false}},
      {"F12", {0x58, false}},
      {"NumpadEnter", {0x1C, true}},
      {"ControlRight", {0x1D, true}},
      {"NumpadDivide", {0x35, true}},
      {"PrintScreen", {0x37, true}},
      {"AltRight", {0x38, true}},
      {"Home", {0x47, true}},
      {"ArrowUp", {0x48, true}},
      {"PageUp", {0x49, true}},
      {"ArrowLeft", {0x4B, true}},
      {"ArrowRight", {0x4D, true}},
      {"End", {0x4F, true}},
      {"ArrowDown", {0x50, true}},
      {"PageDown", {0x51, true}},
      {"Insert", {0x52, true}},
      {"Delete", {0x53, true}},
      {"MetaLeft", {0x5B, true}},
      {"MetaRight", {0x5C, true}},
      {"ContextMenu", {0x5D, true}},
  };
  return t;
}

std::optional<Tarama> taramaKodu(std::string_view ad) {
  // The search is linear, exact and case-sensitive: the first entry whose name matches wins.
  for (const auto& g : taramaTablosu())
    if (ad == g.ad) return g.tarama;
  return std::nullopt;
}

std::optional<std::string_view> taramaAdi(unsigned yerelKod) {
  // Bits 0 to 7 carry the scan code and bit 8 the extended flag. Higher bits are dropped, so
  // 0x1148 is looked up as code 0x48 with the flag set.
  yerelKod &= 0x1FFu;
  constexpr unsigned numLock = 0x145;  // keyboard messages flag Num Lock as extended
  constexpr unsigned pause = 0x45;     // and give Pause the bare code
  if (yerelKod == numLock) return std::string_view("NumLock");
  // Returning nothing keeps a bare Pause from being named after the table's non-extended entry
  // with the same code.
  if (yerelKod == pause) return std::nullopt;
  for (const auto& g : taramaTablosu())
    if (g.tarama.kod == (yerelKod & 0xFFu) && g.tarama.genisletilmis == ((yerelKod & 0x100u) != 0))
      return std::string_view(g.ad);
  return std::nullopt;
}

SanalEkran sanalEkran() {
  // The origin is negative when a monitor lies left of or above the primary one.
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::pair<int, int> birincilEkranBoyutu() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

Kayit fareKaydi(double x, double y, const SanalEkran& e) {
  // Absolute coordinates on the virtual desktop are 0..65535 from its first to its last pixel.
  const double w = e.w > 1 ? e.w - 1 : 1;
  const double h = e.h > 1 ? e.h - 1 : 1;
  Kayit k;
  k.tur = Kayit::Tur::fare;
  // A width or height of one pixel or less divides by 1. With x 0 and w 1920, x 960 gives 960 ×
  // 65535 / 1919 ≈ 32784.6, rounded to 32785. Points off the desktop give values outside the
  // range, unclamped.
  k.dx = std::lround((x - e.x) * 65535.0 / w);
  k.dy = std::lround((y - e.y) * 65535.0 / h);
  k.bayraklar = MOUSEEVENTF_MOVE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_ABSOLUTE;
  return k;
}

Kayit dugmeKaydi(int b, bool basili) {
  Kayit k;
  k.tur = Kayit::Tur::fare;
  // Button 1 is middle and 2 is right; every other number, including 0, presses the left button.
  if (b == 1)
    k.bayraklar = basili ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
  else if (b == 2)
    k.bayraklar = basili ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
  else
    k.bayraklar = basili ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  return k;
}

std::vector<Kayit> tekerlekKayitlari(int dx, int dy) {
  std::vector<Kayit> kayitlar;
  if (dy != 0) {
    Kayit k;
    k.bayraklar = MOUSEEVENTF_WHEEL;
    // A caller's positive dy becomes a negative wheel amount, so dy 120 is sent as -120 in the
    // unsigned field. Vertical goes before horizontal when both are set.
    k.veri = static_cast<unsigned long>(-static_cast<long>(dy));  // Windows: positive is away from the user
    kayitlar.push_back(k);
  }
  if (dx != 0) {
    Kayit k;
    k.bayraklar = MOUSEEVENTF_HWHEEL;
    k.veri = static_cast<unsigned long>(static_cast<long>(dx));
    kayitlar.push_back(k);
  }
  return kayitlar;
}

std::optional<Kayit> tusKaydi(std::string_view ad, bool basili) {
  const auto t = taramaKodu(ad);
  if (!t) return std::nullopt;
  Kayit k;
  k.tur = Kayit::Tur::klavye;
  // With KEYEVENTF_SCANCODE the virtual key is ignored, so the scan code picks the physical key
  // whatever the keyboard layout.
  k.sanalTus = 0;
  k.tarama = t->kod;
  k.bayraklar = KEYEVENTF_SCANCODE;
  if (t->genisletilmis) k.bayraklar |= KEYEVENTF_EXTENDEDKEY;
  if (!basili) k.bayraklar |= KEYEVENTF_KEYUP;
  return k;
}

std::vector<Kayit> metinKayitlari(std::u16string_view metin) {
  std::vector<Kayit> kayitlar;
  // Each UTF-16 unit becomes a down and an up record, so a five-unit text yields ten records.
  kayitlar.reserve(metin.size() * 2);
  for (const char16_t c : metin) {
    Kayit k;
    k.tur = Kayit::Tur::klavye;
    k.tarama = static_cast<unsigned short>(c);
    k.bayraklar = KEYEVENTF_UNICODE;
    kayitlar.push_back(k);
    k.bayraklar = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    kayitlar.push_back(k);
  }
  return kayitlar;
}

// Reports the native record size that gonder passes to SendInput.
int kayitBoyu() { return static_cast<int>(sizeof(INPUT)); }

unsigned gonder(const std::vector<Kayit>& kayitlar) {
  // An empty batch returns 0 without calling SendInput.
  if (kayitlar.empty()) return 0;
  std::vector<INPUT> girdiler(kayitlar.size());
  for (size_t i = 0; i < kayitlar.size(); ++i) {
    const Kayit& k = kayitlar[i];
    INPUT& g = girdiler[i];
    ZeroMemory(&g, sizeof(g));
    if (k.tur == Kayit::Tur::fare) {
      g.type = INPUT_MOUSE;
      g.mi.dx = k.dx;
      g.mi.dy = k.dy;
      g.mi.mouseData = static_cast<DWORD>(k.veri);
      g.mi.dwFlags = static_cast<DWORD>(k.bayraklar);
    } else {
      g.type = INPUT_KEYBOARD;
      g.ki.wVk = k.sanalTus;
      g.ki.wScan = k.tarama;
      g.ki.dwFlags = static_cast<DWORD>(k.bayraklar);
    }
  }
  // Returns how many records were inserted; 0 means the batch was blocked.
  return SendInput(static_cast<UINT>(girdiler.size()), girdiler.data(), sizeof(INPUT));
}

GirdiMasaustu::~GirdiMasaustu() {
  // Closes the desktop that izle last attached.
  if (_masaustu) CloseDesktop(static_cast<HDESK>(_masaustu));
}

bool GirdiMasaustu::izle() {
  // On any failure, the previous handle and thread desktop stay as they were. The old handle is
  // closed only after the switch succeeds, and only if the new one differs.
  HDESK yeni = OpenInputDesktop(0, FALSE, GENERIC_ALL);
  if (!yeni) return false;
  if (!SetThreadDesktop(yeni)) {
    CloseDesktop(yeni);
    return false;
  }
  if (_masaustu && _masaustu != yeni) CloseDesktop(static_cast<HDESK>(_masaustu));
  _masaustu = yeni;
  return true;
}

std::optional<std::wstring> masaustuAdi(void* masaustu) {
  // A null handle or a failed query gives no name.
  if (!masaustu) return std::nullopt;
  wchar_t ad[256] = {};
  DWORD gereken = 0;
  if (!GetUserObjectInformationW(static_cast<HDESK>(masaustu), UOI_NAME, ad, sizeof(ad), &gereken))
    return std::nullopt;
  return std::wstring(ad);
}

}  // namespace girdi_win
