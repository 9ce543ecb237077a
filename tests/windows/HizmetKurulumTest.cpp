// ZelvanoService.exe for real, in Wine's service manager: installed with --kur, asked about with
// sc.exe and reg (hizmet_win), started, its application watched, restarted and stopped, removed
// with --kaldir; and the application's repair (hizmet_win::onar) doing the same through the
// elevated start. A stand-in application (SahteUygulama.cpp) copied as "ZelvanoApp.exe" next to
// the service program leaves a marker for every start.
#include "hizmet_kurallari.h"
#include "hizmet_win.h"
#include "klasor_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

using namespace std::chrono_literals;
using hizmet_win::HizmetDurumu;
namespace kural = hizmet_kurallari;

std::wstring genis(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::wstring buKlasor() {
  wchar_t yol[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, yol, MAX_PATH);
  std::wstring k(yol);
  return k.substr(0, k.find_last_of(L'\\'));
}

bool bekle(const std::function<bool()>& kosul, std::chrono::milliseconds sinir) {
  const auto son = std::chrono::steady_clock::now() + sinir;
  for (;;) {
    if (kosul()) return true;
    if (std::chrono::steady_clock::now() >= son) return false;
    std::this_thread::sleep_for(100ms);
  }
}

bool var(const std::wstring& yol) { return GetFileAttributesW(yol.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs a program and waits for it; its exit code, or none when it could not run in time.
std::optional<DWORD> calistir(const std::wstring& exe, const std::wstring& argumanlar, DWORD sinirMs = 45000) {
  std::wstring satir = L"\"" + exe + L"\" " + argumanlar;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), satir.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return std::nullopt;
  CloseHandle(pi.hThread);
  std::optional<DWORD> sonuc;
  if (WaitForSingleObject(pi.hProcess, sinirMs) == WAIT_OBJECT_0) {
    DWORD kod = 0;
    GetExitCodeProcess(pi.hProcess, &kod);
    sonuc = kod;
  } else {
    TerminateProcess(pi.hProcess, 1);
  }
  CloseHandle(pi.hProcess);
  return sonuc;
}

// The service manager's view, independent of the code under test.
struct Yonetici {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ~Yonetici() {
    if (scm) CloseServiceHandle(scm);
  }
  std::optional<DWORD> durum() const {
    SC_HANDLE h = OpenServiceW(scm, kural::hizmetAdi, SERVICE_QUERY_STATUS);
    if (!h) return std::nullopt;
    SERVICE_STATUS_PROCESS s{};
    DWORD n = 0;
    const BOOL ok = QueryServiceStatusEx(h, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&s), sizeof(s), &n);
    CloseServiceHandle(h);
    return ok ? std::optional<DWORD>(s.dwCurrentState) : std::nullopt;
  }
  bool var() const {
    SC_HANDLE h = OpenServiceW(scm, kural::hizmetAdi, SERVICE_QUERY_STATUS);
    if (h) CloseServiceHandle(h);
    return h != nullptr;
  }
  // Leftovers of an earlier run that was cut short: stopped and removed.
  void temizle() const {
    SC_HANDLE h = OpenServiceW(scm, kural::hizmetAdi, SERVICE_ALL_ACCESS);
    if (!h) return;
    SERVICE_STATUS s{};
    ControlService(h, SERVICE_CONTROL_STOP, &s);
    bekle([&] { return durum() == std::optional<DWORD>(SERVICE_STOPPED); }, 20s);
    DeleteService(h);
    CloseServiceHandle(h);
    bekle([&] { return !var(); }, 20s);
  }
};

struct Isaret {
  DWORD pid = 0;
  DWORD oturum = 0;
  std::wstring istasyon, masaustu;
  unsigned long long zaman = 0;  // 100 ns units
  std::vector<std::wstring> args;
};

std::vector<Isaret> isaretler(const std::wstring& klasor) {
  std::vector<Isaret> sonuc;
  WIN32_FIND_DATAW v{};
  HANDLE ara = FindFirstFileW((klasor + L"\\isaret-*.txt").c_str(), &v);
  if (ara == INVALID_HANDLE_VALUE) return sonuc;
  do {
    HANDLE f = CreateFileW((klasor + L"\\" + v.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) continue;
    std::string metin(64 * 1024, '\0');
    DWORD n = 0;
    ReadFile(f, metin.data(), DWORD(metin.size()), &n, nullptr);
    CloseHandle(f);
    metin.resize(n);
    Isaret i;
    size_t bas = 0;
    while (bas < metin.size()) {
      size_t son = metin.find('\n', bas);
      if (son == std::string::npos) son = metin.size();
      const std::string satir = metin.substr(bas, son - bas);
      bas = son + 1;
      const size_t esit = satir.find('=');
      if (esit == std::string::npos) continue;
      const std::string k = satir.substr(0, esit), d = satir.substr(esit + 1);
      if (k == "pid") i.pid = DWORD(std::stoul(d));
      if (k == "oturum") i.oturum = DWORD(std::stoul(d));
      if (k == "istasyon") i.istasyon = genis(d);
      if (k == "masaustu") i.masaustu = genis(d);
      if (k == "zaman") i.zaman = std::stoull(d);
      if (k == "arg") i.args.push_back(genis(d));
    }
    sonuc.push_back(i);
  } while (FindNextFileW(ara, &v));
  FindClose(ara);
  std::sort(sonuc.begin(), sonuc.end(), [](const Isaret& a, const Isaret& b) { return a.zaman < b.zaman; });
  return sonuc;
}

bool surecBitti(DWORD pid, DWORD sinirMs) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return true;  // gone already
  const bool bitti = WaitForSingleObject(h, sinirMs) == WAIT_OBJECT_0;
  CloseHandle(h);
  return bitti;
}

// A folder with a blank and a non-ASCII letter in its name, holding the service program and
// the stand-in application as "ZelvanoApp.exe".
class HizmetKurulum : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(_yonetici.scm, nullptr) << GetLastError();
    _yonetici.temizle();
    ASSERT_FALSE(_yonetici.var());
    const auto* bilgi = testing::UnitTest::GetInstance()->current_test_info();
    _klasor = buKlasor() + genis("\\hizmet deneme ç\\") + genis(bilgi->name());
    klasor_win::agaciSil(_klasor);
    CreateDirectoryW((buKlasor() + genis("\\hizmet deneme ç")).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(_klasor.c_str(), nullptr)) << GetLastError();
    _hizmetExe = _klasor + L"\\ZelvanoService.exe";
    _uygulama = _klasor + L"\\ZelvanoApp.exe";
    ASSERT_TRUE(CopyFileW((buKlasor() + L"\\ZelvanoService.exe").c_str(), _hizmetExe.c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(CopyFileW((buKlasor() + L"\\zelvano_sahte_uygulama.exe").c_str(), _uygulama.c_str(), FALSE))
        << GetLastError();
  }

  void TearDown() override {
    if (_yonetici.var()) calistir(_hizmetExe, L"--kaldir");
    _yonetici.temizle();
    for (const Isaret& i : isaretler(_klasor)) {
      if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, i.pid)) {
        TerminateProcess(h, 0);
        CloseHandle(h);
      }
    }
  }

  std::optional<DWORD> kur(const std::wstring& uygulama) {
    return calistir(_hizmetExe, L"--kur \"--host=" + uygulama + L"\"");
  }

  Yonetici _yonetici;
  std::wstring _klasor, _hizmetExe, _uygulama;
};

TEST_F(HizmetKurulum, KurulurCalisirUygulamayiYenidenBaslatirDurdurulurKaldirilir) {
  // Not installed: sc.exe says 1060 on Windows; Wine's sc.exe ends with 1 and prints nothing.
  const HizmetDurumu once = hizmet_win::durum();
  EXPECT_TRUE(once == HizmetDurumu::yok || once == HizmetDurumu::bilinmiyor) << testing::PrintToString(once);
  EXPECT_FALSE(hizmet_win::buKurulumun(_uygulama));

  ASSERT_EQ(kur(_uygulama), std::optional<DWORD>(0));
  EXPECT_EQ(_yonetici.durum(), std::optional<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(hizmet_win::durum(), HizmetDurumu::calisiyor);
  EXPECT_TRUE(hizmet_win::buKurulumun(_uygulama));
  EXPECT_FALSE(hizmet_win::buKurulumun(L"C:\\Program Files\\Zelvano\\ZelvanoApp.exe"));

  // What --kur registered.
  {
    SC_HANDLE h = OpenServiceW(_yonetici.scm, kural::hizmetAdi, SERVICE_QUERY_CONFIG);
    ASSERT_NE(h, nullptr);
    std::vector<unsigned char> tampon(8192);
    DWORD n = 0;
    ASSERT_TRUE(QueryServiceConfigW(h, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(tampon.data()), DWORD(tampon.size()), &n));
    const auto* y = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(tampon.data());
    EXPECT_EQ(y->dwServiceType & SERVICE_WIN32_OWN_PROCESS, DWORD(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(y->dwStartType, DWORD(SERVICE_AUTO_START));
    EXPECT_EQ(std::wstring(y->lpBinaryPathName), kural::imagePathKur(_hizmetExe, _uygulama));
    EXPECT_EQ(std::wstring(y->lpDisplayName), kural::gorunenAd);
    std::vector<unsigned char> aciklama(8192);
    ASSERT_TRUE(QueryServiceConfig2W(h, SERVICE_CONFIG_DESCRIPTION, aciklama.data(), DWORD(aciklama.size()), &n));
    EXPECT_EQ(std::wstring(reinterpret_cast<SERVICE_DESCRIPTIONW*>(aciklama.data())->lpDescription), kural::aciklama);
    CloseServiceHandle(h);
  }

  // The application runs in system mode in the console session, with its own data folder
  // under the ProgramData folder that the application sees too.
  ASSERT_TRUE(bekle([&] { return !isaretler(_klasor).empty(); }, 15s));
  const Isaret ilk = isaretler(_klasor).front();
  const std::wstring programData = klasor_win::ortam(L"ProgramData");
  ASSERT_FALSE(programData.empty());
  EXPECT_EQ(ilk.args, kural::uygulamaArgumanlari(kural::sistemVeriKlasoru(programData)));
  EXPECT_EQ(ilk.oturum, WTSGetActiveConsoleSessionId());
  EXPECT_EQ(CompareStringOrdinal(ilk.istasyon.c_str(), -1, L"WinSta0", -1, TRUE), CSTR_EQUAL) << ilk.istasyon;
  EXPECT_EQ(CompareStringOrdinal(ilk.masaustu.c_str(), -1, L"Default", -1, TRUE), CSTR_EQUAL) << ilk.masaustu;

  // The channel, the update hand-off folder and the data folder are there.
  for (const kural::Klasor& k : kural::klasorPlani(programData, L""))
    EXPECT_TRUE(var(k.yol)) << testing::PrintToString(k.yol);

  // The application dies: started again after the first back-off (1 s).
  {
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, ilk.pid);
    ASSERT_NE(h, nullptr) << GetLastError();
    ASSERT_TRUE(TerminateProcess(h, 9));
    CloseHandle(h);
  }
  ASSERT_TRUE(bekle([&] { return isaretler(_klasor).size() >= 2; }, 15s));
  const Isaret ikinci = isaretler(_klasor)[1];
  EXPECT_NE(ikinci.pid, ilk.pid);
  EXPECT_EQ(ikinci.args, ilk.args);
  EXPECT_GE(ikinci.zaman - ilk.zaman, 9000000ull) << "restarted sooner than the first back-off";

  // Stopped with sc.exe: the application goes with it.
  const auto dur = hizmet_win::aracCalistir(L"sc.exe", {L"stop", kural::hizmetAdi});
  ASSERT_TRUE(dur.calisti);
  EXPECT_TRUE(bekle([&] { return _yonetici.durum() == std::optional<DWORD>(SERVICE_STOPPED); }, 20s));
  EXPECT_EQ(hizmet_win::durum(), HizmetDurumu::durdu);
  EXPECT_TRUE(surecBitti(ikinci.pid, 10000)) << "the application outlived the service";
  EXPECT_TRUE(hizmet_win::buKurulumun(_uygulama));  // stopped, still this installation's

  // Started again with sc.exe: the service itself (not only --kur) provides the channel.
  const auto kanal = kural::kanalKlasoru(programData, L"");
  ASSERT_TRUE(kanal.has_value());
  ASSERT_TRUE(klasor_win::agaciSil(*kanal));
  const size_t onceki = isaretler(_klasor).size();
  ASSERT_TRUE(hizmet_win::aracCalistir(L"sc.exe", {L"start", kural::hizmetAdi}).calisti);
  EXPECT_TRUE(bekle([&] { return hizmet_win::durum() == HizmetDurumu::calisiyor; }, 20s));
  EXPECT_TRUE(bekle([&] { return isaretler(_klasor).size() > onceki; }, 15s));
  for (const wchar_t* alt : {L"", L"\\komut", L"\\cagri", L"\\yanit", L"\\indirilen"})
    EXPECT_TRUE(var(*kanal + alt)) << testing::PrintToString(*kanal + alt);

  // Removed: the service, the channel (a normal start is no longer an interface) and the
  // update folder go; the system-mode data stays.
  ASSERT_EQ(calistir(_hizmetExe, L"--kaldir"), std::optional<DWORD>(0));
  EXPECT_TRUE(bekle([&] { return !_yonetici.var(); }, 20s));
  EXPECT_TRUE(surecBitti(isaretler(_klasor).back().pid, 10000));
  EXPECT_FALSE(hizmet_win::buKurulumun(_uygulama));
  for (const std::wstring& k : kural::kaldirilacaklar(programData, L""))
    EXPECT_FALSE(var(k)) << testing::PrintToString(k);
  EXPECT_TRUE(var(*kural::sistemVeriKlasoru(programData)));
}

TEST_F(HizmetKurulum, CokenUygulamaGittikceGecBaslatilir) {
  // An application that ends at once, every time.
  HANDLE f = CreateFileW((_klasor + L"\\hemen-cik").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  ASSERT_EQ(kur(_uygulama), std::optional<DWORD>(0));
  // Starts at about 0, 1, 3 and 7 seconds.
  ASSERT_TRUE(bekle([&] { return isaretler(_klasor).size() >= 4; }, 25s)) << isaretler(_klasor).size();
  const auto i = isaretler(_klasor);
  const unsigned long long birSaniye = 10000000ull, pay = birSaniye / 10;
  EXPECT_GE(i[1].zaman - i[0].zaman, 1 * birSaniye - pay);
  EXPECT_GE(i[2].zaman - i[1].zaman, 2 * birSaniye - pay);
  EXPECT_GE(i[3].zaman - i[2].zaman, 4 * birSaniye - pay);
  // The service itself keeps running through it.
  EXPECT_EQ(_yonetici.durum(), std::optional<DWORD>(SERVICE_RUNNING));
  ASSERT_EQ(calistir(_hizmetExe, L"--kaldir"), std::optional<DWORD>(0));
}

TEST_F(HizmetKurulum, OnarBaskaKurulumunHizmetiniBuKurulumaCevirir) {
  // The service file missing next to an application: nothing is started.
  const std::wstring yalniz = _klasor + L"\\yalniz";
  ASSERT_TRUE(CreateDirectoryW(yalniz.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(_uygulama.c_str(), (yalniz + L"\\ZelvanoApp.exe").c_str(), FALSE));
  EXPECT_FALSE(hizmet_win::paketteVar(yalniz + L"\\ZelvanoApp.exe"));
  EXPECT_EQ(hizmet_win::onar(yalniz + L"\\ZelvanoApp.exe"), hizmet_win::OnarSonucu::dosyaYok);
  EXPECT_FALSE(_yonetici.var());

  // Another copy of the application installed the service.
  const std::wstring baska = _klasor + L"\\baska";
  ASSERT_TRUE(CreateDirectoryW(baska.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(_uygulama.c_str(), (baska + L"\\ZelvanoApp.exe").c_str(), FALSE));
  ASSERT_EQ(kur(baska + L"\\ZelvanoApp.exe"), std::optional<DWORD>(0));
  EXPECT_TRUE(hizmet_win::buKurulumun(baska + L"\\ZelvanoApp.exe"));
  EXPECT_FALSE(hizmet_win::buKurulumun(_uygulama));

  // The repair as the settings tab runs it: elevated start of the service program next to this
  // application with --kur --host=, then asking sc.exe until it runs.
  EXPECT_TRUE(hizmet_win::paketteVar(_uygulama));
  std::optional<hizmet_win::OnarSonucu> sonuc;
  // A fresh worker, as in the application; with a server for the system-mode process.
  std::thread([&] { sonuc = hizmet_win::onar(_uygulama, hizmet_win::gercekAraclar(), L"http://127.0.0.1:9"); }).join();
  EXPECT_EQ(sonuc, std::optional<hizmet_win::OnarSonucu>(hizmet_win::OnarSonucu::tamam));
  EXPECT_TRUE(hizmet_win::buKurulumun(_uygulama));
  EXPECT_FALSE(hizmet_win::buKurulumun(baska + L"\\ZelvanoApp.exe"));
  EXPECT_EQ(hizmet_win::durum(), HizmetDurumu::calisiyor);

  // The application now running is this installation's, pointed at that server.
  ASSERT_TRUE(bekle([&] { return !isaretler(_klasor).empty(); }, 15s));
  EXPECT_EQ(isaretler(_klasor).front().args.back(), L"--sunucu=http://127.0.0.1:9");
  ASSERT_EQ(calistir(_hizmetExe, L"--kaldir"), std::optional<DWORD>(0));
}

TEST_F(HizmetKurulum, YanlisKomutSatirlariHicbirSeyKurmaz) {
  EXPECT_EQ(kur(_klasor + L"\\YokBoyleBirUygulama.exe"), std::optional<DWORD>(3));
  EXPECT_EQ(kur(_klasor), std::optional<DWORD>(3));  // a folder is no application
  EXPECT_EQ(calistir(_hizmetExe, L""), std::optional<DWORD>(2));
  EXPECT_EQ(calistir(_hizmetExe, L"--kur"), std::optional<DWORD>(2));
  // Started by hand as if by the service manager: refuses to run.
  EXPECT_EQ(calistir(_hizmetExe, L"\"--Hizmet:HostYolu=" + _uygulama + L"\"", 15000), std::optional<DWORD>(1));
  EXPECT_FALSE(_yonetici.var());
  EXPECT_TRUE(isaretler(_klasor).empty());
  // Removing what is not installed is fine.
  EXPECT_EQ(calistir(_hizmetExe, L"--kaldir"), std::optional<DWORD>(0));
}

}  // namespace
