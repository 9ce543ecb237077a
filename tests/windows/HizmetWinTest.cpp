// The application's side of the Windows service: reading sc.exe and reg, the ownership match,
// the repair sequence, and running the tools themselves.
#include "hizmet_win.h"

#include "cekirdek/HizmetSabitleri.h"
#include "tirnak_win.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace hizmet_win {
void PrintTo(HizmetDurumu d, std::ostream* os) {
  const char* adlar[] = {"yok", "calisiyor", "durdu", "bilinmiyor"};
  *os << adlar[int(d)];
}
void PrintTo(OnarSonucu s, std::ostream* os) {
  const char* adlar[] = {"tamam", "dosyaYok", "izinYok", "kurulamadi"};
  *os << adlar[int(s)];
}
}  // namespace hizmet_win

namespace {

using namespace hizmet_win;
using namespace std::chrono_literals;

std::wstring genis(const char* s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(size_t(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return w;
}

// The command line as the started program splits it again.
std::vector<std::wstring> bol(const std::wstring& satir) {
  int n = 0;
  LPWSTR* v = CommandLineToArgvW(satir.c_str(), &n);
  std::vector<std::wstring> s(v, v + n);
  LocalFree(v);
  return s;
}

// What sc.exe prints (Windows 10), cut to the lines that matter.
constexpr const wchar_t* scCalisiyor =
    L"\r\nSERVICE_NAME: ZelvanoService \r\n        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
    L"        STATE              : 4  RUNNING \r\n                                (STOPPABLE, NOT_PAUSABLE, "
    L"ACCEPTS_SHUTDOWN)\r\n        WIN32_EXIT_CODE    : 0  (0x0)\r\n";
constexpr const wchar_t* scDurdu =
    L"\r\nSERVICE_NAME: ZelvanoService \r\n        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
    L"        STATE              : 1  STOPPED \r\n        WIN32_EXIT_CODE    : 1077  (0x435)\r\n";
constexpr const wchar_t* scYok =
    L"[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an "
    L"installed service.\r\n\r\n";

TEST(HizmetWin, ScCiktisiDurumaDonusur) {
  struct Satir {
    std::optional<unsigned long> kod;
    std::wstring cikti;
    HizmetDurumu beklenen;
  };
  const Satir tablo[] = {
      {1060, scYok, HizmetDurumu::yok},
      {0, scCalisiyor, HizmetDurumu::calisiyor},
      {0, scDurdu, HizmetDurumu::durdu},
      {0, L"        STATE              : 2  START_PENDING \r\n", HizmetDurumu::durdu},
      {0, L"        STATE              : 3  STOP_PENDING \r\n", HizmetDurumu::durdu},
      {0, L"        STATE              : 7  PAUSED \r\n", HizmetDurumu::bilinmiyor},
      // The exit code decides before the text.
      {1060, scCalisiyor, HizmetDurumu::yok},
      // Wine's sc.exe for a service that does not exist: exit code 1, no output.
      {1, L"", HizmetDurumu::bilinmiyor},
      {5, L"[SC] OpenSCManager FAILED 5:\r\n\r\nAccess is denied.\r\n", HizmetDurumu::bilinmiyor},
      // The tool could not be run at all.
      {std::nullopt, scCalisiyor, HizmetDurumu::bilinmiyor},
  };
  for (const Satir& s : tablo)
    EXPECT_EQ(durumCoz(s.kod, s.cikti), s.beklenen) << "code " << (s.kod ? long(*s.kod) : -1L) << ": "
                                                     << testing::PrintToString(s.cikti);
}

TEST(HizmetWin, ImagePathYalnizcaBuUygulamayiGosterirse) {
  const std::wstring exe = genis("C:\\Program Files\\Zelvano Çalışma\\ZelvanoApp.exe");
  struct Satir {
    std::wstring imagePath;
    bool beklenen;
  };
  const Satir tablo[] = {
      // As the service installs it: the parameter and its path in double quotes.
      {genis("\"C:\\Program Files\\Zelvano Çalışma\\ZelvanoService.exe\" "
             "\"--Hizmet:HostYolu=C:\\Program Files\\Zelvano Çalışma\\ZelvanoApp.exe\""),
       true},
      // Letter case, slash direction and a trailing backslash do not matter.
      {genis("\"x.exe\" \"--Hizmet:HostYolu=c:/PROGRAM FILES/ZELVANO çalışma/zelvanoapp.EXE\\\""), true},
      {genis("x.exe --Hizmet:HostYolu=C:\\Program Files\\Zelvano Çalışma\\ZelvanoApp.exe\\\\"), true},
      // The whole output of "reg query": the unquoted path runs to the line end.
      {genis("\r\nHKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\ZelvanoService\r\n    ImagePath    "
             "REG_EXPAND_SZ    C:\\z\\ZelvanoService.exe --Hizmet:HostYolu=C:\\Program Files\\Zelvano "
             "Çalışma\\ZelvanoApp.exe\r\n\r\n"),
       true},
      // Another installation.
      {genis("\"x.exe\" \"--Hizmet:HostYolu=C:\\Program Files\\Zelvano\\ZelvanoApp.exe\""), false},
      {genis("\"x.exe\" \"--Hizmet:HostYolu=C:\\Program Files\\Zelvano Çalışma\\ZelvanoApp.exe.eski\""), false},
      // No parameter, another spelling of it, or nothing behind it.
      {genis("\"C:\\Program Files\\Zelvano Çalışma\\ZelvanoService.exe\""), false},
      {genis("\"x.exe\" \"--hizmet:hostyolu=C:\\Program Files\\Zelvano Çalışma\\ZelvanoApp.exe\""), false},
      {L"\"x.exe\" \"--Hizmet:HostYolu=\"", false},
      {L"", false},
  };
  for (const Satir& s : tablo)
    EXPECT_EQ(hizmetEslesir(s.imagePath, exe), s.beklenen) << testing::PrintToString(s.imagePath);
  EXPECT_FALSE(hizmetEslesir(L"--Hizmet:HostYolu=   \r\n", L""));
  EXPECT_EQ(yolNormallestir(L"C:/A/B\\\\"), L"c:\\a\\b");
}

TEST(HizmetWin, HizmetProgramiUygulamaninYanindaVeArgumanlariBozulmadanGider) {
  EXPECT_EQ(exeYolu(L"C:\\Program Files\\Zelvano\\ZelvanoApp.exe"), L"C:\\Program Files\\Zelvano\\ZelvanoService.exe");
  EXPECT_EQ(exeYolu(L"D:/z/ZelvanoApp.exe"), L"D:/z\\ZelvanoService.exe");
  EXPECT_EQ(exeYolu(L"ZelvanoApp.exe"), L"ZelvanoService.exe");

  // The service program gets "--kur" and "--host=<path>" back intact from the parameter text.
  const std::wstring uygulama = genis("C:\\Kullanıcılar\\a b\\\"x\\ZelvanoApp.exe");
  const auto args = kurulumArgumanlari(uygulama);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], L"--kur");
  EXPECT_EQ(args[1], L"--host=" + uygulama);
  const auto geri = bol(L"ZelvanoService.exe " + tirnak_win::parametreMetni(args));
  EXPECT_EQ(std::vector<std::wstring>(geri.begin() + 1, geri.end()), args);
  EXPECT_EQ(kurulumArgumanlari(uygulama, L"http://127.0.0.1:8080"),
            (std::vector<std::wstring>{L"--kur", L"--host=" + uygulama, L"--sunucu=http://127.0.0.1:8080"}));

  // The same names as the application's constants.
  const auto dar = [](const wchar_t* w) { return std::string(w, w + wcslen(w)); };
  EXPECT_EQ(dar(hizmetAdi), HizmetSabitleri::hizmetAdi);
  EXPECT_EQ(dar(hizmetProgrami), HizmetSabitleri::hizmetProgrami);
  EXPECT_EQ(dar(kayitAnahtari), HizmetSabitleri::kayitAnahtari);
  EXPECT_EQ(dar(kayitDegeri), HizmetSabitleri::kayitDegeri);
  EXPECT_EQ(dar(hostYoluOneki), HizmetSabitleri::imagePathHostOneki);
  EXPECT_EQ(long(hizmetYokKodu), long(HizmetSabitleri::hizmetYokCikisKodu));
  EXPECT_EQ(dar(args[0].c_str()), HizmetSabitleri::kurArgumani);
  EXPECT_EQ(onarDenemeSayisi * onarAraligi, std::chrono::seconds(HizmetSabitleri::hizmetBaslamaSuresiSn));
}

TEST(HizmetWin, AracCiktisiUtf8VeyaOemKodSayfasinda) {
  EXPECT_EQ(ciktiCoz("STATE : 4  RUNNING\r\n"), L"STATE : 4  RUNNING\r\n");
  EXPECT_EQ(ciktiCoz("C:\\\xc3\xa7\\a.exe"), genis("C:\\ç\\a.exe"));
  // reg writes into a pipe in the OEM code page: 0x87 is not UTF-8.
  wchar_t oem[4] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_OEMCP, 0, "\x87", 1, oem, 4), 1);
  EXPECT_EQ(ciktiCoz("C:\\\x87\\a.exe"), std::wstring(L"C:\\") + oem[0] + L"\\a.exe");
  EXPECT_EQ(ciktiCoz(""), L"");
}

TEST(HizmetWin, AracCalistirCiktiyiVeCikisKodunuToplar) {
  const AracSonucu s = aracCalistir(L"cmd.exe", {L"/c", L"echo ZelvanoCikti& exit 7"});
  ASSERT_TRUE(s.calisti);
  EXPECT_EQ(s.cikisKodu, 7u);
  EXPECT_NE(s.cikti.find(L"ZelvanoCikti"), std::wstring::npos) << testing::PrintToString(s.cikti);

  // Only tools of the system folder.
  EXPECT_FALSE(aracCalistir(L"boyle-bir-arac-yok.exe", {}).calisti);

  // A tool that does not end is stopped at the limit and counts as not run.
  const auto bas = std::chrono::steady_clock::now();
  const AracSonucu asilan = aracCalistir(L"cmd.exe", {L"/c", L"for /L %i in (1,0,2) do @rem"}, 500ms);
  EXPECT_FALSE(asilan.calisti);
  EXPECT_LT(std::chrono::steady_clock::now() - bas, 10s);
}

// The repair with its system calls replaced: what it starts, how often it asks, how long it waits.
struct SahteAraclar {
  bool dosyaVar = true;
  bool baslatilir = true;
  int calisanaKadar = 1;  // the n-th question answers `calisiyor`; 0: never
  std::vector<std::wstring> baslatilanDosyalar;
  std::vector<std::vector<std::wstring>> baslatilanArgumanlar;
  int soru = 0;
  std::chrono::milliseconds beklenen{0};

  OnarAraclari araclar() {
    OnarAraclari a;
    a.dosyaVar = [this](const std::wstring&) { return dosyaVar; };
    a.yoneticiBaslat = [this](const std::wstring& d, const std::vector<std::wstring>& args) {
      baslatilanDosyalar.push_back(d);
      baslatilanArgumanlar.push_back(args);
      return baslatilir;
    };
    a.durumSor = [this] {
      ++soru;
      return calisanaKadar > 0 && soru >= calisanaKadar ? HizmetDurumu::calisiyor : HizmetDurumu::durdu;
    };
    a.bekle = [this](std::chrono::milliseconds s) { beklenen += s; };
    return a;
  }
};

TEST(HizmetWin, OnarSirasi) {
  const std::wstring uygulama = L"C:\\Program Files\\Zelvano\\ZelvanoApp.exe";
  {
    SahteAraclar s;
    s.dosyaVar = false;
    EXPECT_EQ(onar(uygulama, s.araclar()), OnarSonucu::dosyaYok);
    EXPECT_TRUE(s.baslatilanDosyalar.empty());
  }
  {
    SahteAraclar s;
    s.baslatilir = false;
    EXPECT_EQ(onar(uygulama, s.araclar()), OnarSonucu::izinYok);
    EXPECT_EQ(s.soru, 0);
  }
  {
    // Already running: success after the elevated start and the first question.
    SahteAraclar s;
    EXPECT_EQ(onar(uygulama, s.araclar()), OnarSonucu::tamam);
    ASSERT_EQ(s.baslatilanDosyalar.size(), 1u);
    EXPECT_EQ(s.baslatilanDosyalar[0], L"C:\\Program Files\\Zelvano\\ZelvanoService.exe");
    EXPECT_EQ(s.baslatilanArgumanlar[0], (std::vector<std::wstring>{L"--kur", L"--host=" + uygulama}));
    EXPECT_EQ(s.soru, 1);
    EXPECT_EQ(s.beklenen, 0ms);
  }
  {
    SahteAraclar s;
    s.calisanaKadar = 3;
    EXPECT_EQ(onar(uygulama, s.araclar()), OnarSonucu::tamam);
    EXPECT_EQ(s.soru, 3);
    EXPECT_EQ(s.beklenen, 1000ms);
  }
  {
    SahteAraclar s;
    s.calisanaKadar = 0;
    EXPECT_EQ(onar(uygulama, s.araclar()), OnarSonucu::kurulamadi);
    EXPECT_EQ(s.soru, 40);
    EXPECT_EQ(s.beklenen, 20s);
  }
}

}  // namespace
