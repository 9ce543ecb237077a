#include "tekkopya_win.h"

#include "TestAna.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tekkopya_win {
// Readable failures: "Cik" instead of a byte dump.
void PrintTo(Karar k, std::ostream* os) {
  *os << (k == Karar::Calis ? "Calis" : k == Karar::CalisKorumasiz ? "CalisKorumasiz" : "Cik");
}
}  // namespace tekkopya_win

namespace {

using namespace tekkopya_win;
using namespace std::chrono_literals;

constexpr auto kSinir = 20s;  // upper bound for anything a test waits on

// Named objects are shared by every process of the Wine session (or the logon session), so
// each test works with suffixes of its own: parallel test processes never meet.
std::wstring sonekUret(const std::wstring& ad = L"") {
  static int sayac = 0;
  return L"test" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++sayac) + (ad.empty() ? L"" : L"-" + ad);
}

std::wstring mutexAdi(const std::wstring& s) { return L"Local\\ZelvanoIstemci-" + s; }
std::wstring olayAdi(const std::wstring& s) { return L"Local\\ZelvanoIstemciKapatildi-" + s; }

bool mutexVar(const std::wstring& s) {
  HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, mutexAdi(s).c_str());
  if (h) CloseHandle(h);
  return h != nullptr;
}

// Reads the named event through a handle of its own, so the test sees what other copies see.
bool olayKurulu(const std::wstring& s) {
  HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, olayAdi(s).c_str());
  if (!h) return false;
  const bool kurulu = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
  CloseHandle(h);
  return kurulu;
}

bool olayTemizlenenceyeKadarBekle(const std::wstring& s) {
  HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, olayAdi(s).c_str());
  if (!h) return false;
  const auto son = std::chrono::steady_clock::now() + kSinir;
  bool temiz = false;
  while (!temiz && std::chrono::steady_clock::now() < son) {
    temiz = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    if (!temiz) Sleep(2);
  }
  CloseHandle(h);
  return temiz;
}

// One copy of the program on a thread of its own. A Windows mutex belongs to the thread that
// acquired it, so like separate processes each copy acquires and lets go on its own thread.
class Kopya {
 public:
  enum class Bitis { Birak, Terk };  // Terk: the copy ends without releasing, like a process that dies

  Kopya(std::wstring sonek, bool hizmet, unsigned long beklemeMs) {
    auto sonucSozu = std::make_shared<std::promise<std::pair<Karar, Nesneler>>>();
    _sonuc = sonucSozu->get_future().share();
    auto bitis = _bitis.get_future();
    _is = std::thread([=, bitis = std::move(bitis)]() mutable {
      Nesneler n;
      const Karar k = karar(sonek, hizmet, beklemeMs, n);
      sonucSozu->set_value({k, n});
      const auto istenen =
          bitis.wait_for(kSinir) == std::future_status::ready ? bitis.get() : Bitis::Birak;
      if (istenen == Bitis::Birak) {
        birak(n);
      } else {
        if (n.mutex) CloseHandle(n.mutex);
        if (n.kapatildiOlayi) CloseHandle(n.kapatildiOlayi);
      }
    });
  }
  ~Kopya() { bitir(); }

  bool karariVerdi() const { return _sonuc.wait_for(0s) == std::future_status::ready; }
  Karar sonuc() const { return beklenenSonuc().first; }
  Nesneler nesneler() const { return beklenenSonuc().second; }

  void bitir(Bitis b = Bitis::Birak) {
    if (!_is.joinable()) return;
    _bitis.set_value(b);
    _is.join();
  }

 private:
  const std::pair<Karar, Nesneler>& beklenenSonuc() const {
    if (_sonuc.wait_for(kSinir) != std::future_status::ready) {
      // karar waits at most its own bound; getting here means it hangs: nothing sensible can follow.
      std::fputs("karar did not return in time\n", stderr);
      std::abort();
    }
    return _sonuc.get();
  }

  std::shared_future<std::pair<Karar, Nesneler>> _sonuc;
  std::promise<Bitis> _bitis;
  std::thread _is;
};

// A hidden top-level window on the test thread: broadcasts reach it like any other copy's window.
class YayinAlicisi {
 public:
  YayinAlicisi() {
    WNDCLASSW sinif{};
    sinif.lpfnWndProc = DefWindowProcW;
    sinif.hInstance = GetModuleHandleW(nullptr);
    sinif.lpszClassName = L"ZelvanoTestYayinAlicisi";
    RegisterClassW(&sinif);  // already registered by an earlier test is fine
    _pencere = CreateWindowExW(0, sinif.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                               sinif.hInstance, nullptr);
  }
  ~YayinAlicisi() {
    if (_pencere) DestroyWindow(_pencere);
  }
  bool hazir() const { return _pencere != nullptr; }

  // A broadcast is posted before karar returns, so whatever arrived is in the queue now.
  bool aldi(UINT mesaj) {
    MSG m;
    bool alindi = false;
    while (PeekMessageW(&m, nullptr, mesaj, mesaj, PM_REMOVE)) alindi = alindi || m.hwnd == _pencere;
    return alindi;
  }

 private:
  HWND _pencere = nullptr;
};

TEST(TekKopya, IlkKopyaAdliNesneleriOlusturupCalisir) {
  const auto s = sonekUret(L"is");
  Kopya a(s, false, 0);
  ASSERT_EQ(a.sonuc(), Karar::Calis);
  const auto n = a.nesneler();
  EXPECT_NE(n.mutex, nullptr);
  EXPECT_NE(n.kapatildiOlayi, nullptr);
  EXPECT_NE(n.gosterMesaji, 0u);
  EXPECT_EQ(n.gosterMesaji, RegisterWindowMessageW((L"ZelvanoIstemciGoster-" + s).c_str()));
  EXPECT_TRUE(mutexVar(s));
  EXPECT_FALSE(olayKurulu(s));  // created clear

  a.bitir();
  // birak closed every handle: nothing keeps the named objects alive any more.
  EXPECT_FALSE(mutexVar(s));
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, olayAdi(s).c_str()), nullptr);
}

TEST(TekKopya, FarkliSoneklerYanYanaCalisir) {
  const std::vector<std::pair<std::wstring, std::wstring>> ciftler = {
      {L"", L"-sistem"},
      {L"is", L"is-sistem"},
      {L"is", L"ev"},
  };
  for (const auto& [birinci, ikinci] : ciftler) {
    const auto kok = sonekUret();
    SCOPED_TRACE(testing::Message() << "sonekler '" << std::string(birinci.begin(), birinci.end()) << "' '"
                                    << std::string(ikinci.begin(), ikinci.end()) << "'");
    Kopya a(kok + birinci, false, 200);
    Kopya b(kok + ikinci, false, 200);
    EXPECT_EQ(a.sonuc(), Karar::Calis);
    EXPECT_EQ(b.sonuc(), Karar::Calis);
    EXPECT_NE(a.nesneler().gosterMesaji, b.nesneler().gosterMesaji);
  }
}

class IkinciKopya : public testing::TestWithParam<bool> {};

TEST_P(IkinciKopya, SureDolundaCikarVeGostermeyiYalnizHizmetDisindaYayinlar) {
  const bool hizmet = GetParam();
  YayinAlicisi alici;
  ASSERT_TRUE(alici.hazir());
  const auto s = sonekUret(L"is");

  Kopya ilk(s, false, 0);
  ASSERT_EQ(ilk.sonuc(), Karar::Calis);
  kapatildiIsaretle(ilk.nesneler());
  ASSERT_TRUE(olayKurulu(s));

  Kopya ikinci(s, hizmet, 200);
  EXPECT_EQ(ikinci.sonuc(), Karar::Cik);
  const auto n = ikinci.nesneler();
  EXPECT_EQ(n.mutex, nullptr);
  EXPECT_EQ(n.kapatildiOlayi, nullptr);
  EXPECT_EQ(n.gosterMesaji, ilk.nesneler().gosterMesaji);  // same name, same registered message
  EXPECT_FALSE(olayKurulu(s));                              // cleared before waiting
  EXPECT_EQ(alici.aldi(n.gosterMesaji), !hizmet);

  // The first copy still runs and owns the mutex; once it lets go nothing is left open.
  EXPECT_TRUE(mutexVar(s));
  ilk.bitir();
  EXPECT_FALSE(mutexVar(s));
}

INSTANTIATE_TEST_SUITE_P(Durumlar, IkinciKopya, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "hizmet" : "normal"; });

struct Devir {
  const char* ad;
  bool beklerkenKapatildi;  // the user closed the first copy while the second was waiting
  Kopya::Bitis ilkinBitisi;
  Karar beklenen;
};

void PrintTo(const Devir& d, std::ostream* os) { *os << d.ad; }

class BekleyenKopya : public testing::TestWithParam<Devir> {};

TEST_P(BekleyenKopya, IlkKopyaBitinceKaraVerir) {
  const auto& d = GetParam();
  const auto s = sonekUret(L"is");

  Kopya ilk(s, true, 0);
  ASSERT_EQ(ilk.sonuc(), Karar::Calis);
  // Keeps the mutex object alive on its own, so that a later copy shows whether it is still owned.
  HANDLE tutucu = OpenMutexW(SYNCHRONIZE, FALSE, mutexAdi(s).c_str());
  ASSERT_NE(tutucu, nullptr);
  // Set now so that the waiting copy is seen clearing it: then it is past creation and waits.
  kapatildiIsaretle(ilk.nesneler());

  Kopya ikinci(s, true, 10000);
  ASSERT_TRUE(olayTemizlenenceyeKadarBekle(s));
  Sleep(20);
  ASSERT_FALSE(ikinci.karariVerdi());

  if (d.beklerkenKapatildi) kapatildiIsaretle(ilk.nesneler());
  ilk.bitir(d.ilkinBitisi);

  ASSERT_EQ(ikinci.sonuc(), d.beklenen);
  const auto n = ikinci.nesneler();
  if (d.beklenen == Karar::Calis) {
    EXPECT_NE(n.mutex, nullptr);
    EXPECT_NE(n.kapatildiOlayi, nullptr);
    Kopya ucuncu(s, true, 200);  // the second one now owns the mutex
    EXPECT_EQ(ucuncu.sonuc(), Karar::Cik);
  } else {
    EXPECT_EQ(n.mutex, nullptr);
    EXPECT_EQ(n.kapatildiOlayi, nullptr);
    Kopya ucuncu(s, true, 200);  // the mutex was released, not kept
    EXPECT_EQ(ucuncu.sonuc(), Karar::Calis);
  }

  ikinci.bitir();
  CloseHandle(tutucu);
  EXPECT_FALSE(mutexVar(s));
}

INSTANTIATE_TEST_SUITE_P(
    Durumlar, BekleyenKopya,
    testing::Values(Devir{"yenidenBaslama", false, Kopya::Bitis::Birak, Karar::Calis},
                    Devir{"kullaniciKapatti", true, Kopya::Bitis::Birak, Karar::Cik},
                    Devir{"oncekiSurecOldu", false, Kopya::Bitis::Terk, Karar::Calis}),
    [](const testing::TestParamInfo<Devir>& i) { return std::string(i.param.ad); });

class ErisimReddi : public testing::TestWithParam<bool> {};

TEST_P(ErisimReddi, BaskaGuvenlikBaglamindakiKopyaVarsaCikar) {
  const bool hizmet = GetParam();
  YayinAlicisi alici;
  ASSERT_TRUE(alici.hazir());
  const auto s = sonekUret(L"is");

  // A mutex nobody may open stands in for a copy running under another account.
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1, &sd, nullptr));
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  HANDLE yabanci = CreateMutexW(&sa, FALSE, mutexAdi(s).c_str());
  LocalFree(sd);
  ASSERT_NE(yabanci, nullptr);

  Nesneler n;
  EXPECT_EQ(karar(s, hizmet, 5000, n), Karar::Cik);
  EXPECT_EQ(n.mutex, nullptr);
  EXPECT_EQ(n.kapatildiOlayi, nullptr);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, olayAdi(s).c_str()), nullptr);  // its event handle was closed
  EXPECT_EQ(alici.aldi(n.gosterMesaji), !hizmet);
  CloseHandle(yabanci);
}

INSTANTIATE_TEST_SUITE_P(Durumlar, ErisimReddi, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "hizmet" : "normal"; });

TEST(TekKopya, MutexOlusturulamazsaKorumasizCalisir) {
  const auto s = sonekUret(L"is");
  // Another kind of object under the mutex's name makes the creation fail (not with 183 or 5).
  HANDLE engel = CreateEventW(nullptr, TRUE, FALSE, mutexAdi(s).c_str());
  ASSERT_NE(engel, nullptr);

  Nesneler n;
  EXPECT_EQ(karar(s, false, 200, n), Karar::CalisKorumasiz);
  EXPECT_EQ(n.mutex, nullptr);
  EXPECT_NE(n.kapatildiOlayi, nullptr);  // closing the window can still be signalled
  EXPECT_NE(n.gosterMesaji, 0u);
  kapatildiIsaretle(n);
  EXPECT_TRUE(olayKurulu(s));
  birak(n);
  EXPECT_EQ(n.kapatildiOlayi, nullptr);
  CloseHandle(engel);
}

TEST(TekKopya, KapatildiOlayiIsaretlenirVeCalismayaBaslarkenTemizlenir) {
  const auto s = sonekUret();
  Kopya a(s, false, 0);
  ASSERT_EQ(a.sonuc(), Karar::Calis);
  const auto n = a.nesneler();
  kapatildiIsaretle(n);
  EXPECT_TRUE(olayKurulu(s));
  kapatildiIsaretle(n);  // manual reset: stays set
  EXPECT_TRUE(olayKurulu(s));
  calismayaBasla(n);
  EXPECT_FALSE(olayKurulu(s));
}

struct KomutSatiri {
  const char* ad;
  std::wstring satir;
  std::vector<std::string> beklenen;
};

void PrintTo(const KomutSatiri& k, std::ostream* os) { *os << k.ad; }

class Argumanlar : public testing::TestWithParam<KomutSatiri> {};

TEST_P(Argumanlar, ProgramYoluOlmadanUtf8Olarak) { EXPECT_EQ(argumanlar(GetParam().satir.c_str()), GetParam().beklenen); }

INSTANTIATE_TEST_SUITE_P(
    Durumlar, Argumanlar,
    testing::Values(
        KomutSatiri{"tirnakli", L"prog.exe a \"b c\" --profil=x", {"a", "b c", "--profil=x"}},
        KomutSatiri{"yalnizProgram", L"prog.exe", {}},
        KomutSatiri{"bosluklu yol", L"\"C:\\Program Files\\Zelvano\\ZelvanoApp.exe\" --hizmet --sistem",
                    {"--hizmet", "--sistem"}},
        KomutSatiri{"kacisli", L"prog.exe \"say \\\"merhaba\\\"\" C:\\dir\\ \"\"", {"say \"merhaba\"", "C:\\dir\\", ""}},
        KomutSatiri{"turkceVeCince", L"prog.exe --profil=\u00e7al\u0131\u015fma \u65e5\u672c",
                    {"--profil=\xc3\xa7\x61\x6c\xc4\xb1\xc5\x9f\x6d\x61", "\xe6\x97\xa5\xe6\x9c\xac"}},
        KomutSatiri{"vekilCift", L"prog.exe --uzak-parola=\U0001F600x", {"--uzak-parola=\xf0\x9f\x98\x80x"}}),
    [](const testing::TestParamInfo<KomutSatiri>& i) {
      std::string ad = i.param.ad;
      for (auto& c : ad)
        if (c == ' ') c = '_';
      return ad;
    });

TEST(Argumanlar, HerArgumandanEnFazla32767KarakterOkunur) {
  const std::wstring uzun(40000, L'a');
  const auto sonuc = argumanlar((L"prog.exe " + uzun + L" --sonraki").c_str());
  ASSERT_EQ(sonuc.size(), 2u);
  EXPECT_EQ(sonuc[0], std::string(32767, 'a'));
  EXPECT_EQ(sonuc[1], "--sonraki");
}

TEST(Argumanlar, SurecinKendiKomutSatiri) {
  // The test runner passed ASCII flags (--gtest_filter=…); wmain saw the same list.
  const auto& ham = surecArgumanlari();
  ASSERT_GE(ham.size(), 2u);
  std::vector<std::string> beklenen;
  for (size_t i = 1; i < ham.size(); ++i) beklenen.emplace_back(ham[i].begin(), ham[i].end());
  EXPECT_EQ(argumanlar(), beklenen);
}

TEST(Genislet, AsciiKarakterKarakterGenisler) {
  const std::vector<std::pair<std::string, std::wstring>> tablo = {
      {"", L""},
      {"is", L"is"},
      {"is-sistem", L"is-sistem"},
      {"Profil_2", L"Profil_2"},
      {"\xe9", L"\u00e9"},  // a stray high byte stays one character, no sign extension
  };
  for (const auto& [girdi, beklenen] : tablo) EXPECT_EQ(genislet(girdi), beklenen) << girdi;
}

// Reads and writes the current user's real theme value (inside the throw-away Wine prefix);
// the previous state is put back at the end. One test, so no parallel process touches it.
TEST(Tema, AcikTemaDegeriOkunur) {
  const wchar_t* anahtarYolu = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  const wchar_t* degerAdi = L"AppsUseLightTheme";
  HKEY anahtar = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, anahtarYolu, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &anahtar,
                            nullptr),
            ERROR_SUCCESS);
  DWORD eskiTur = 0, eskiBoyut = 0;
  std::vector<BYTE> eski(64);
  eskiBoyut = static_cast<DWORD>(eski.size());
  const bool eskiVardi = RegQueryValueExW(anahtar, degerAdi, nullptr, &eskiTur, eski.data(), &eskiBoyut) == ERROR_SUCCESS;

  auto dword = [&](DWORD d) {
    return RegSetValueExW(anahtar, degerAdi, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
  };
  struct Durum {
    const char* ad;
    std::function<LONG()> yaz;
    std::optional<bool> beklenen;
  };
  const std::vector<Durum> tablo = {
      {"sifir koyu", [&] { return dword(0); }, false},
      {"bir acik", [&] { return dword(1); }, true},
      {"sifirdan farkli acik", [&] { return dword(2); }, true},
      {"yok", [&] { return RegDeleteValueW(anahtar, degerAdi); }, std::nullopt},
      {"metin okunamaz",
       [&] {
         const wchar_t metin[] = L"0";
         return RegSetValueExW(anahtar, degerAdi, 0, REG_SZ, reinterpret_cast<const BYTE*>(metin), sizeof metin);
       },
       std::nullopt},
  };
  for (const auto& d : tablo) {
    SCOPED_TRACE(d.ad);
    ASSERT_EQ(d.yaz(), ERROR_SUCCESS);
    EXPECT_EQ(acikTemaMi(), d.beklenen);
  }

  if (eskiVardi)
    RegSetValueExW(anahtar, degerAdi, 0, eskiTur, eski.data(), eskiBoyut);
  else
    RegDeleteValueW(anahtar, degerAdi);
  RegCloseKey(anahtar);
}

}  // namespace
