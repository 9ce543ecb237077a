#include "tekkopya_win.h"

#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>

#include <cwchar>

namespace tekkopya_win {
namespace {

constexpr DWORD kArgumanSiniri = 32767;
constexpr DWORD kKoyuModOzniteligi = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers

void kapat(void*& h) {
  if (h) CloseHandle(h);
  h = nullptr;
}

void gosterYayinla(UINT mesaj) {
  // Posted, not sent: a hung window elsewhere must not hold up the start-up.
  if (mesaj) PostMessageW(HWND_BROADCAST, mesaj, 0, 0);
}

std::string utf8(const wchar_t* arg) {
  const int uzunluk = static_cast<int>(wcsnlen(arg, kArgumanSiniri));
  if (uzunluk == 0) return {};
  const int gereken = WideCharToMultiByte(CP_UTF8, 0, arg, uzunluk, nullptr, 0, nullptr, nullptr);
  if (gereken <= 0) return {};
  std::string s(static_cast<size_t>(gereken), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, arg, uzunluk, s.data(), gereken, nullptr, nullptr) != gereken) return {};
  return s;
}

}  // namespace

Karar karar(const std::wstring& sonek, bool hizmet, unsigned long beklemeMs, Nesneler& n) {
  n.gosterMesaji = RegisterWindowMessageW((L"ZelvanoIstemciGoster-" + sonek).c_str());
  n.mutex = CreateMutexW(nullptr, TRUE, (L"Local\\ZelvanoIstemci-" + sonek).c_str());
  const DWORD mutexHatasi = GetLastError();
  n.kapatildiOlayi = CreateEventW(nullptr, TRUE, FALSE, (L"Local\\ZelvanoIstemciKapatildi-" + sonek).c_str());

  if (n.mutex && mutexHatasi != ERROR_ALREADY_EXISTS) return Karar::Calis;

  if (n.mutex) {
    // Another copy holds it. Clear the event so that only a close during our wait counts.
    if (n.kapatildiOlayi) ResetEvent(n.kapatildiOlayi);
    if (!hizmet) gosterYayinla(n.gosterMesaji);
    const DWORD bekleme = WaitForSingleObject(n.mutex, beklemeMs);
    if (bekleme == WAIT_OBJECT_0 || bekleme == WAIT_ABANDONED) {
      const bool kapatildi = n.kapatildiOlayi && WaitForSingleObject(n.kapatildiOlayi, 0) == WAIT_OBJECT_0;
      // The previous copy ended on its own (restart, update): take over.
      if (!kapatildi) return Karar::Calis;
      // The user closed it during the wait: the user wants no copy running.
      ReleaseMutex(n.mutex);
    }
    kapat(n.mutex);
    kapat(n.kapatildiOlayi);
    return Karar::Cik;
  }

  if (mutexHatasi == ERROR_ACCESS_DENIED) {
    // A copy under another security context holds it; it may still show itself.
    if (!hizmet) gosterYayinla(n.gosterMesaji);
    kapat(n.kapatildiOlayi);
    return Karar::Cik;
  }

  return Karar::CalisKorumasiz;
}

void calismayaBasla(const Nesneler& n) {
  if (n.kapatildiOlayi) ResetEvent(n.kapatildiOlayi);
}

void kapatildiIsaretle(const Nesneler& n) {
  if (n.kapatildiOlayi) SetEvent(n.kapatildiOlayi);
}

void birak(Nesneler& n) {
  if (n.mutex) ReleaseMutex(n.mutex);
  kapat(n.mutex);
  kapat(n.kapatildiOlayi);
}

std::vector<std::string> argumanlar() { return argumanlar(GetCommandLineW()); }

std::vector<std::string> argumanlar(const wchar_t* komutSatiri) {
  std::vector<std::string> sonuc;
  int adet = 0;
  LPWSTR* dizi = CommandLineToArgvW(komutSatiri, &adet);
  if (!dizi) return sonuc;
  for (int i = 1; i < adet; ++i) sonuc.push_back(utf8(dizi[i]));
  LocalFree(dizi);
  return sonuc;
}

std::wstring genislet(const std::string& ascii) {
  std::wstring s;
  s.reserve(ascii.size());
  for (char c : ascii) s.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return s;
}

std::optional<bool> acikTemaMi() {
  DWORD deger = 0;
  DWORD boyut = sizeof deger;
  const LONG r = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                              L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &deger, &boyut);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return deger != 0;
}

void baslikCubugunuAyarla(void* hwnd) {
  const auto acik = acikTemaMi();
  if (!acik) return;
  const BOOL koyu = *acik ? FALSE : TRUE;
  DwmSetWindowAttribute(static_cast<HWND>(hwnd), kKoyuModOzniteligi, &koyu, sizeof koyu);
}

void gosterMesajinaIzinVer(void* hwnd, unsigned mesaj) {
  if (!mesaj) return;
  // Windows 7 and later only; an elevated copy must still be reachable from a non-elevated one.
  using Fonksiyon = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  FARPROC p = GetProcAddress(user32, "ChangeWindowMessageFilterEx");
  if (!p) return;
  reinterpret_cast<Fonksiyon>(reinterpret_cast<void*>(p))(static_cast<HWND>(hwnd), mesaj, MSGFLT_ALLOW, nullptr);
}

}  // namespace tekkopya_win
