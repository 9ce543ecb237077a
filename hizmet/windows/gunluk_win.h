#pragma once
// What the service has to say goes to the Application event log under the source
// "ZelvanoService" (the application's repair failure text sends the user there), and to the
// standard error output when there is one (--kur and --kaldir started by hand).
#include <string>

namespace gunluk_win {

enum class Tur { bilgi, uyari, hata };

void yaz(Tur tur, const std::wstring& metin);

// To the standard error output only (usage texts): the console's own characters, or UTF-8
// into a pipe or file.
void hataCikisinaYaz(const std::wstring& satir);

// "5 (Access is denied.)": a Win32 error code with the system's text for it.
std::wstring hataMetni(unsigned long kod);

// The event source: registry key under ...\EventLog\Application, messages from `mesajDosyasi`
// (this program, which carries the message table). False when the key cannot be written.
bool kaynagiKaydet(const std::wstring& mesajDosyasi);
void kaynagiSil();

}  // namespace gunluk_win
