// The Windows shell start and its quoting under Wine: a command line built by
// our quoting splits back into exactly the arguments (CommandLineToArgvW), and
// a program started through ShellExecuteExW receives them unchanged, in the
// working folder it was given.
#include "kabuk_win.h"
#include "tirnak_win.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Liste = std::vector<std::wstring>;

std::string utf8(const std::wstring& s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string o(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), o.data(), n, nullptr, nullptr);
  return o;
}

// Arguments whose quoting goes wrong in the usual ways.
const Liste& zorArgumanlar() {
  static const Liste l = {
      L"duz",
      L"",
      L"bir iki",
      L"sekme\tli",
      L"\"",
      L"a\"b",
      L"\\\"",
      L"a\\\\\"b",
      L"sonda\\",
      L"sonda iki\\\\",
      L"C:\\Program Files\\Zelvano\\",
      L"C:\\yol\\dosya.txt",
      L"\\\\sunucu\\pay",
      L"\"\"",
      L"; $(id) | & %PATH% ^& <x> `y`",
      L"\u011f\u00fc\u015f\u0130\u00e7\u00f6 \u0645\u0631\u062d\u0628\u0627",
      L"--ayar=de\u011fer bo\u015flu",
  };
  return l;
}

std::wstring testKlasoru() {
  wchar_t gecici[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, gecici);
  const std::wstring klasor = std::wstring(gecici) + L"kabuk-win-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
  CreateDirectoryW(klasor.c_str(), nullptr);
  return klasor;
}

std::wstring yankiProgrami() {
  wchar_t yol[4096];
  const DWORD n = GetModuleFileNameW(nullptr, yol, 4096);
  std::wstring s(yol, n);
  return s.substr(0, s.find_last_of(L"\\/") + 1) + L"arguman_yankisi.exe";
}

// What the echo program wrote: its working folder first, then its arguments.
std::optional<Liste> yankiBekle(const std::wstring& dosya, int sureMs = 30000) {
  const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(sureMs);
  while (std::chrono::steady_clock::now() < son) {
    HANDLE h = CreateFileW(dosya.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      std::wstring icerik;
      wchar_t tampon[4096];
      DWORD okunan = 0;
      while (ReadFile(h, tampon, sizeof(tampon), &okunan, nullptr) && okunan > 0)
        icerik.append(tampon, okunan / sizeof(wchar_t));
      CloseHandle(h);
      Liste l;
      size_t bas = 0;
      for (size_t i = 0; i < icerik.size(); ++i)
        if (icerik[i] == L'\0') {
          l.push_back(icerik.substr(bas, i - bas));
          bas = i + 1;
        }
      return l;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

TEST(Tirnak, KurallarTablosu) {
  struct Durum {
    std::wstring girdi, beklenen;
  } durumlar[] = {
      {L"duz", L"duz"},
      {L"", L"\"\""},
      {L"bir iki", L"\"bir iki\""},
      {L"a\tb", L"\"a\tb\""},
      {L"a\"b", L"\"a\\\"b\""},
      // Two backslashes before a quote: five before it on the command line.
      {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
      // Backslashes not before a quote stay as they are, also without quoting.
      {L"C:\\yol\\dosya.txt", L"C:\\yol\\dosya.txt"},
      {L"sonda\\", L"sonda\\"},
      // Inside quotes a trailing backslash is doubled, else it would escape the closing quote.
      {L"C:\\Program Files\\", L"\"C:\\Program Files\\\\\""},
      {L"a b\\\\", L"\"a b\\\\\\\\\""},
  };
  for (const auto& d : durumlar) EXPECT_EQ(tirnak_win::tirnakla(d.girdi), d.beklenen) << utf8(d.girdi);
  EXPECT_EQ(tirnak_win::parametreMetni(Liste{L"a", L"b c", L""}), L"a \"b c\" \"\"");
  EXPECT_EQ(tirnak_win::parametreMetni(Liste{}), L"");
}

TEST(Tirnak, CommandLineToArgvWAyniArgumanlariVerir) {
  const Liste& l = zorArgumanlar();
  const std::wstring satir = L"C:\\prog.exe " + tirnak_win::parametreMetni(l);
  int sayi = 0;
  LPWSTR* argv = CommandLineToArgvW(satir.c_str(), &sayi);
  ASSERT_NE(argv, nullptr);
  Liste geri(argv + 1, argv + sayi);
  LocalFree(argv);
  ASSERT_EQ(geri.size(), l.size()) << utf8(satir);
  for (size_t i = 0; i < l.size(); ++i) EXPECT_EQ(geri[i], l[i]) << i << ": " << utf8(l[i]);
}

TEST(KabukWin, OpenIleBaslayanProgramArgumanlariAynenAlir) {
  const std::wstring klasor = testKlasoru();
  const std::wstring cikti = klasor + L"\\yanki 1.bin";
  Liste argumanlar{cikti};
  argumanlar.insert(argumanlar.end(), zorArgumanlar().begin(), zorArgumanlar().end());
  ASSERT_TRUE(kabuk_win::baslat(yankiProgrami(), argumanlar, klasor, L"open", false));
  const auto yanki = yankiBekle(cikti);
  ASSERT_TRUE(yanki.has_value());
  ASSERT_EQ(yanki->size(), zorArgumanlar().size() + 1);
  // Its working folder is the one asked for.
  EXPECT_EQ(CompareStringOrdinal((*yanki)[0].c_str(), -1, klasor.c_str(), -1, TRUE), CSTR_EQUAL) << utf8((*yanki)[0]);
  for (size_t i = 0; i < zorArgumanlar().size(); ++i)
    EXPECT_EQ((*yanki)[i + 1], zorArgumanlar()[i]) << i << ": " << utf8(zorArgumanlar()[i]);
}

TEST(KabukWin, GizliVeArgumansizBaslar) {
  const std::wstring klasor = testKlasoru();
  const std::wstring cikti = klasor + L"\\gizli.bin";
  ASSERT_TRUE(kabuk_win::baslat(yankiProgrami(), Liste{cikti}, std::nullopt, L"open", true));
  const auto yanki = yankiBekle(cikti);
  ASSERT_TRUE(yanki.has_value());
  EXPECT_EQ(yanki->size(), 1u);
}

// Wine has no elevation prompt: "runas" starts the program as it is, so the
// worker's own COM apartment and the shell call from it can be checked here.
TEST(KabukWin, AyriIsteRunasIsciIpligindenBaslatir) {
  const std::wstring klasor = testKlasoru();
  const std::wstring cikti = klasor + L"\\runas.bin";
  bool basladi = false;
  std::thread isci([&] { basladi = kabuk_win::ayriIsteBaslat(yankiProgrami(), Liste{cikti, L"a b", L"c\\\""}, true); });
  isci.join();
  EXPECT_TRUE(basladi);
  const auto yanki = yankiBekle(cikti);
  ASSERT_TRUE(yanki.has_value());
  EXPECT_EQ(Liste(yanki->begin() + 1, yanki->end()), (Liste{L"a b", L"c\\\""}));
  // COM was released again: the thread could be initialised afresh (S_OK, not S_FALSE).
  const std::wstring ikinciCikti = klasor + L"\\runas2.bin";
  std::thread ikinci([&] {
    EXPECT_TRUE(kabuk_win::ayriIsteBaslat(yankiProgrami(), Liste{ikinciCikti}, true));
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_OK);
    CoUninitialize();
  });
  ikinci.join();
  EXPECT_TRUE(yankiBekle(ikinciCikti).has_value());
}

}  // namespace
