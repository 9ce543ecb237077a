// Stands in for ZelvanoApp under zelvano-hizmet in the tests: records how it
// was started and behaves as the test asks.
//
// SAHTE_KAYIT names a folder. At start the program starts a helper child (to
// show that stopping reaches the whole process group), then writes
// "<pid>.json": its arguments, ZELVANO_KANAL, DISPLAY, XAUTHORITY, HOME, the
// working folder, the umask, its session and group ids, the helper's pid,
// whether the X display opened and a monotonic time stamp in milliseconds.
// The file "davranis" in that folder, read at start, tells what to do next:
//   "cik N"           exit with code N
//   "sigterm-yoksay"  ignore SIGTERM (the supervisor must kill it)
//   anything else     run until SIGTERM, then write "<pid>.bitti" and exit 0
#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

char bittiYolu[4096];

void sigtermGeldi(int) {
  const int fd = ::open(bittiYolu, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  ::_exit(0);
}

std::string ortam(const char* ad) {
  const char* d = std::getenv(ad);
  return d ? d : "";
}

std::string dosyaOku(const std::string& yol) {
  std::ifstream f(yol);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kayit = ortam("SAHTE_KAYIT");
  if (kayit.empty()) return 2;
  const std::string pid = std::to_string(::getpid());
  std::snprintf(bittiYolu, sizeof bittiYolu, "%s/%s.bitti", kayit.c_str(), pid.c_str());
  const std::string davranis = dosyaOku(kayit + "/davranis");

  // A helper in the same process group that only waits.
  const pid_t yardimci = ::fork();
  if (yardimci == 0) {
    for (;;) ::pause();
  }

  if (davranis.rfind("sigterm-yoksay", 0) == 0) {
    std::signal(SIGTERM, SIG_IGN);
  } else {
    struct sigaction sa {};
    sa.sa_handler = sigtermGeldi;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
  }

  bool ekranAcildi = false;
  if (Display* d = XOpenDisplay(nullptr)) {
    ekranAcildi = true;
    XCloseDisplay(d);
  }

  const mode_t maske = ::umask(0);
  ::umask(maske);
  char cwd[4096] = {};
  if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);

  nlohmann::ordered_json j;
  j["pid"] = ::getpid();
  j["argv"] = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) j["argv"].push_back(argv[i]);
  j["ZELVANO_KANAL"] = ortam("ZELVANO_KANAL");
  j["DISPLAY"] = ortam("DISPLAY");
  j["XAUTHORITY"] = ortam("XAUTHORITY");
  j["HOME"] = ortam("HOME");
  j["cwd"] = cwd;
  j["umask"] = static_cast<int>(maske);
  j["sid"] = ::getsid(0);
  j["pgid"] = ::getpgid(0);
  j["yardimci"] = yardimci;
  j["ekranAcildi"] = ekranAcildi;
  j["zamanMs"] = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;

  const std::string gecici = kayit + "/." + pid + ".tmp";
  {
    std::ofstream f(gecici);
    f << j.dump();
  }
  std::rename(gecici.c_str(), (kayit + "/" + pid + ".json").c_str());

  if (davranis.rfind("cik ", 0) == 0) return std::atoi(davranis.c_str() + 4);
  for (;;) ::pause();
}
