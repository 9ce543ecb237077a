/*
 * Sends the service's messages to the Application event log and to standard error, turns Win32
 * error codes into text, and writes or deletes the registry key that declares the event source.
 * yaz registers the source for each message and releases it at once, using message ids from
 * olaylar.h. kaynagiKaydet names the file whose message table holds their text.
 */
#include "gunluk_win.h"

#include "hizmet_kurallari.h"
#include "olaylar.h"

#include <windows.h>

#include <string>

namespace gunluk_win {

namespace {

constexpr const wchar_t* kaynakAnahtari = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\ZelvanoService";

}  // namespace

// bilgi is the default. Event type and message id are chosen together for each Tur. The prefix
// goes only into the standard-error copy. If the source cannot be registered, the event is skipped
// but the line is still written to standard error.
void yaz(Tur tur, const std::wstring& metin) {
  WORD olayTuru = EVENTLOG_INFORMATION_TYPE;
  DWORD kimlik = ZELVANO_OLAY_BILGI;
  const wchar_t* etiket = L"";
  if (tur == Tur::uyari) {
    olayTuru = EVENTLOG_WARNING_TYPE;
    kimlik = ZELVANO_OLAY_UYARI;
    etiket = L"warning: ";
  } else if (tur == Tur::hata) {
    olayTuru = EVENTLOG_ERROR_TYPE;
    kimlik = ZELVANO_OLAY_HATA;
    etiket = L"error: ";
  }
  if (HANDLE kaynak = RegisterEventSourceW(nullptr, hizmet_kurallari::hizmetAdi)) {
    const wchar_t* metinler[1] = {metin.c_str()};
    ReportEventW(kaynak, olayTuru, 0, kimlik, nullptr, 1, 0, metinler, nullptr);
    DeregisterEventSource(kaynak);
  }
  // A service has no standard error; a start by hand does.
  hataCikisinaYaz(L"ZelvanoService: " + std::wstring(etiket) + metin + L"\n");
}

// GetConsoleMode succeeds only for a console handle, which takes UTF-16 through WriteConsoleW. Any
// other handle gets bytes through WriteFile. An empty line writes nothing.
void hataCikisinaYaz(const std::wstring& satir) {
  const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (!h || h == INVALID_HANDLE_VALUE || satir.empty()) return;
  DWORD n = 0;
  if (GetConsoleMode(h, &n)) {
    WriteConsoleW(h, satir.data(), DWORD(satir.size()), &n, nullptr);
    return;
  }
  // A pipe or a file: UTF-8, whatever the console code page.
  const int uzunluk = WideCharToMultiByte(CP_UTF8, 0, satir.data(), int(satir.size()), nullptr, 0, nullptr, nullptr);
  if (uzunluk <= 0) return;
  std::string bayt(size_t(uzunluk), '\0');
  WideCharToMultiByte(CP_UTF8, 0, satir.data(), int(satir.size()), bayt.data(), uzunluk, nullptr, nullptr);
  WriteFile(h, bayt.data(), DWORD(bayt.size()), &n, nullptr);
}

// The number always comes first. System texts end in a line break, so trailing CR, LF and blanks
// are cut off. A code the system has no text for yields the bare number.
std::wstring hataMetni(unsigned long kod) {
  std::wstring s = std::to_wstring(kod);
  wchar_t* tampon = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, kod, 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  if (n && tampon) {
    std::wstring m(tampon, n);
    while (!m.empty() && (m.back() == L'\n' || m.back() == L'\r' || m.back() == L' ')) m.pop_back();
    if (!m.empty()) s += L" (" + m + L")";
  }
  if (tampon) LocalFree(tampon);
  return s;
}

// Opens the key, or creates it if missing. Both values must be written for true. The key is closed
// either way. The REG_EXPAND_SZ size counts the terminating null.
bool kaynagiKaydet(const std::wstring& mesajDosyasi) {
  HKEY anahtar = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kaynakAnahtari, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &anahtar, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD turler = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  const bool tamam =
      RegSetValueExW(anahtar, L"EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(mesajDosyasi.c_str()),
                     DWORD((mesajDosyasi.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
      RegSetValueExW(anahtar, L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&turler),
                     sizeof(turler)) == ERROR_SUCCESS;
  RegCloseKey(anahtar);
  return tamam;
}

// The result is ignored, and RegDeleteKeyW removes only a key without subkeys.
void kaynagiSil() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kaynakAnahtari); }

}  // namespace gunluk_win
