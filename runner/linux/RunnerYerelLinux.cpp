#include "RunnerYerel.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RunnerYerel {

void surecBaslangici() {}
void surecSonu() {}

std::vector<std::string> argumanlar(int argc, char** argv) {
  // Linux arguments are already the UTF-8 bytes the user typed.
  std::vector<std::string> liste;
  for (int i = 1; i < argc; ++i) liste.emplace_back(argv[i] ? argv[i] : "");
  return liste;
}

namespace {
int sinyalCifti[2] = {-1, -1};

void sinyalGeldi(int) {
  const char c = 1;
  [[maybe_unused]] const auto n = ::write(sinyalCifti[0], &c, 1);
}
}  // namespace

void sonlandirmaIstegiKur() {
  // SIGTERM / SIGINT end the loop like a normal quit: the closed marker stays
  // clear, so a copy waiting for this one runs.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sinyalCifti) != 0) return;
  auto* bildirici = new QSocketNotifier(sinyalCifti[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(bildirici, &QSocketNotifier::activated, bildirici, [](QSocketDescriptor, QSocketNotifier::Type) {
    char c;
    [[maybe_unused]] const auto n = ::read(sinyalCifti[1], &c, 1);
    // exit(), not quit(): quit() first closes every window, which would
    // count as the user closing the main window.
    QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = sinyalGeldi;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

void pencereyiHazirla(QWidget*) {}

bool aracPenceresiStiliVar(const QWidget*) { return false; }

}  // namespace RunnerYerel
