// oturum-gecikme: what a whole Zelvano session costs and how fast it is at
// 1920×1080, next to x11vnc + TigerVNC's viewer serving the same screen.
//
// Measured, for each system, on a private Xvfb display the host captures:
//  - glass-to-glass latency: the whole host screen changes colour at a known
//    moment (XFillRectangle + XSync, monotonic clock); the time until the
//    viewer shows it (Zelvano: sampled in each decoded frame `sonKare` as
//    `kareGeldi` arrives; VNC: the viewer's display polled with XGetImage).
//    Samples are ~250 ms apart with a random offset so that they fall
//    evenly over the capture interval; min / median / p95;
//  - frame rate under full motion (a scrolling full-screen picture plus a
//    colour-coded frame counter): frames received, and distinct frames seen;
//  - bit rate (Zelvano: the viewer's WebRTC statistics; VNC: bytes x11vnc
//    wrote), CPU (utime+stime from /proc over the motion window, 100 % = one
//    core) and resident memory (VmRSS at its end).
//
// Zelvano runs twice: first the host as a separate `ZelvanoApp` process
// (auto-accept, dry input; when one is built) with the viewer
// (`GoruntuleyiciServisi`) in this process, which gives host and viewer
// CPU/memory apart; then host (`HostServisi`) and viewer both in this process
// (the process total). CPU leaves out this program's drawing thread; the
// viewer's memory includes this program's baseline (printed as well).
// Everything binds and connects on 127.0.0.1 only; ICE is restricted to it.
//
// Build:  cmake --build build --target oturum-gecikme zelvano-sunucu -j 1
//         (ZelvanoApp too for the per-side figures)
// Run:    build/bench/oturum-gecikme [--ornek 60] [--sure 12] [--vnc-yok] [--ayri-yok] [--kareler DIR]
//         (--ornek: latency samples, --sure: seconds of full motion, --kareler: keep
//         one received motion frame of each system as PNG there)
//         ZELVANO_DERLEME=<build folder> picks the built programs
//         (server/zelvano-sunucu, runner/ZelvanoApp); default: build/ of the checkout.
// Needs:  Xvfb, x11vnc, xtigervncviewer (scripts/setup-deps.sh). About 2 minutes.
// Output: readable figures, then exactly one line of JSON as the last line.
// Exit:   0 measured; 1 something could not be measured; 2 bad usage or a missing program.

#include "cekirdek/Ayarlar.h"
#include "cekirdek/CihazKimligi.h"
#include "cekirdek/HataKancalari.h"
#include "dil/Dil.h"
#include "goruntuleyici/GoruntuleyiciServisi.h"
#include "goruntuleyici/WebRtcIstatistik.h"
#include "host/HostServisi.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Json = nlohmann::ordered_json;
using Monotonik = std::chrono::steady_clock;

namespace {

constexpr int kGenislik = 1920;
constexpr int kYukseklik = 1080;

double msFarki(Monotonik::time_point a, Monotonik::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void ilerleme(const std::string& s) { std::cerr << "[oturum-gecikme] " << s << std::endl; }

// ------------------------------------------------------------ child processes

// Children are stopped on every way out: normal teardown, a signal to this
// program (handler below), or its death (PR_SET_PDEATHSIG in each child).
constexpr int kEnCokCocuk = 16;
std::atomic<pid_t> g_cocuklar[kEnCokCocuk];

void cocukKaydet(pid_t pid) {
  for (auto& c : g_cocuklar) {
    pid_t bos = 0;
    if (c.compare_exchange_strong(bos, pid)) return;
  }
}

void cocukSil(pid_t pid) {
  for (auto& c : g_cocuklar) {
    pid_t p = pid;
    if (c.compare_exchange_strong(p, 0)) return;
  }
}

// The private folder, removed on a signal too.
char g_kok[4096];

void sinyalGeldi(int sinyal) {
  for (auto& c : g_cocuklar) {
    const pid_t p = c.load();
    if (p > 0) ::kill(p, SIGTERM);
  }
  if (g_kok[0]) {
    // exec is safe in a signal handler; the shell removes the folder once the children are gone.
    const int deger = 128 + sinyal;
    const char kod[4] = {char('0' + deger / 100), char('0' + deger / 10 % 10), char('0' + deger % 10), 0};
    ::execl("/bin/sh", "sh", "-c", "sleep 0.5; rm -rf -- \"$1\"; exit \"$2\"", "sh", g_kok, kod,
            static_cast<char*>(nullptr));
  }
  ::_exit(128 + sinyal);
}

void sinyalleriKur() {
  struct sigaction sa {};
  sa.sa_handler = sinyalGeldi;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
}

void ebeveynleOl() {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// An Xvfb display started before any thread exists (plain fork is safe then).
struct Xvfb {
  pid_t pid = 0;
  QString ad;  // ":N"

  bool baslat(int w, int h) {
    int boru[2];
    if (::pipe(boru) != 0) return false;
    const pid_t ebeveyn = ::getpid();
    const std::string ekran = std::to_string(w) + "x" + std::to_string(h) + "x24";
    const std::string fd = std::to_string(boru[1]);
    pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != ebeveyn) ::_exit(1);
      ::close(boru[0]);
      const int bos = ::open("/dev/null", O_RDWR);
      ::dup2(bos, 0);
      ::dup2(bos, 1);
      ::dup2(bos, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", ekran.c_str(), "-noreset",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    cocukKaydet(pid);
    ::close(boru[1]);
    std::string okunan;
    const auto son = Monotonik::now() + std::chrono::seconds(15);
    while (okunan.find('\n') == std::string::npos && Monotonik::now() < son) {
      pollfd p{boru[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char tampon[32];
      const ssize_t n = ::read(boru[0], tampon, sizeof tampon);
      if (n <= 0) break;
      okunan.append(tampon, size_t(n));
    }
    ::close(boru[0]);
    if (okunan.find('\n') == std::string::npos) return false;
    ad = ":" + QString::fromStdString(okunan).trimmed();
    return true;
  }

  void durdur() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid, nullptr, WNOHANG) == pid) {
        cocukSil(pid);
        pid = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    cocukSil(pid);
    pid = 0;
  }
  ~Xvfb() { durdur(); }
};

// A program started by this one: dies with it, logs to a file, stopped on scope exit.
class Surec {
 public:
  Surec(const QString& program, const QStringList& argumanlar, const QString& gunluk,
        const QProcessEnvironment& ortam = QProcessEnvironment::systemEnvironment()) {
    _p.setProgram(program);
    _p.setArguments(argumanlar);
    _p.setProcessEnvironment(ortam);
    _p.setStandardOutputFile(gunluk + ".out");
    _p.setStandardErrorFile(gunluk);
    _p.setStandardInputFile(QProcess::nullDevice());
    _p.setChildProcessModifier(ebeveynleOl);
    _p.start();
    if (_p.waitForStarted(10000)) cocukKaydet(pid_t(_p.processId()));
  }
  ~Surec() { durdur(); }
  bool calisiyor() { return _p.state() == QProcess::Running && ::kill(pid_t(_p.processId()), 0) == 0; }
  pid_t pid() const { return pid_t(_p.processId()); }
  QProcess& p() { return _p; }
  void durdur() {
    if (_p.state() == QProcess::NotRunning) return;
    const pid_t id = pid();
    _p.terminate();
    if (!_p.waitForFinished(5000)) {
      _p.kill();
      _p.waitForFinished(2000);
    }
    cocukSil(id);
  }

 private:
  QProcess _p;
};

QByteArray dosyaIcerigi(const QString& yol) {
  QFile f(yol);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString gunlukSonu(const QString& yol, int satir = 15) {
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QStringList satirlar = QString::fromUtf8(f.readAll()).split('\n');
  return satirlar.mid(std::max(0, int(satirlar.size()) - satir)).join('\n');
}

int bosPort() {
  QTcpServer s;
  if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
  return s.serverPort();
}

// ------------------------------------------------------------ /proc readings

// utime + stime of a process (or of one of its threads) in seconds, or a negative value.
double cpuSaniye(pid_t pid, pid_t tid = 0) {
  QFile f(tid ? QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid) : QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray b = f.readAll();
  const int kapanis = b.lastIndexOf(')');
  if (kapanis < 0) return -1;
  const QList<QByteArray> alanlar = b.mid(kapanis + 2).split(' ');
  // Fields after the name start at field 3 (state): utime is 14, stime 15.
  if (alanlar.size() < 13) return -1;
  return double(alanlar[11].toLongLong() + alanlar[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

double durumDegeri(pid_t pid, const char* alan) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& satir : f.readAll().split('\n'))
    if (satir.startsWith(alan)) return satir.mid(int(strlen(alan))).trimmed().split(' ').value(0).toDouble();
  return -1;
}

double rssMiB(pid_t pid) {
  const double kb = durumDegeri(pid, "VmRSS:");
  return kb < 0 ? -1 : kb / 1024.0;
}

// Bytes a process wrote through write(2) and friends, sockets included.
double yazilanBayt(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/io").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& satir : f.readAll().split('\n'))
    if (satir.startsWith("wchar:")) return satir.mid(6).trimmed().toDouble();
  return -1;
}

// CPU share of several processes over one window.
class CpuPenceresi {
 public:
  explicit CpuPenceresi(std::vector<pid_t> pidler) : _pidler(std::move(pidler)) {
    for (pid_t p : _pidler) _bas.push_back(cpuSaniye(p));
    _t0 = Monotonik::now();
  }
  // Percent of one core, per process in the order given.
  std::vector<double> bitir() const {
    const double sure = msFarki(_t0, Monotonik::now()) / 1000.0;
    std::vector<double> sonuc;
    for (size_t i = 0; i < _pidler.size(); ++i) {
      const double son = cpuSaniye(_pidler[i]);
      sonuc.push_back(son < 0 || _bas[i] < 0 || sure <= 0 ? -1 : (son - _bas[i]) / sure * 100.0);
    }
    return sonuc;
  }

 private:
  std::vector<pid_t> _pidler;
  std::vector<double> _bas;
  Monotonik::time_point _t0;
};

// ------------------------------------------------------------ figures

struct Dagilim {
  std::vector<double> ms;
  int kayip = 0;
  double yuzdelik(double p) const {
    if (ms.empty()) return -1;
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    // Nearest rank.
    const size_t i = size_t(std::max(0.0, std::ceil(p / 100.0 * double(s.size())) - 1));
    return s[std::min(i, s.size() - 1)];
  }
  double enAz() const { return ms.empty() ? -1 : *std::min_element(ms.begin(), ms.end()); }
};

double yuvarla(double d) { return std::round(d * 10.0) / 10.0; }

Json sayiVeyaBos(double d) { return d < 0 ? Json() : Json(yuvarla(d)); }

Json dagilimJson(const Dagilim& d) {
  Json j;
  j["min"] = sayiVeyaBos(d.enAz());
  j["medyan"] = sayiVeyaBos(d.yuzdelik(50));
  j["p95"] = sayiVeyaBos(d.yuzdelik(95));
  j["ornek"] = int(d.ms.size());
  j["kayip"] = d.kayip;
  return j;
}

std::string dagilimMetni(const Dagilim& d) {
  char b[200];
  std::snprintf(b, sizeof b, "%d örnek (%d kayıp): min %.1f ms, medyan %.1f ms, p95 %.1f ms", int(d.ms.size()), d.kayip,
                d.enAz(), d.yuzdelik(50), d.yuzdelik(95));
  return b;
}

// ------------------------------------------------------------ colours on screen

// Whole-screen colours of the latency samples; neighbours differ in every channel.
constexpr QRgb kPalet[] = {0xD03030, 0x30C030, 0x3030D0, 0xE0E0E0, 0x202020};
constexpr int kPaletBoyu = int(sizeof kPalet / sizeof kPalet[0]);

// Where the latency colour is read: away from the pointer (screen centre),
// the moving box (top band) and the VNC viewer's hint (top centre).
constexpr QPoint kGecikmeNoktalari[] = {{480, 540}, {1440, 540}, {480, 918}, {1440, 918}};

// Frame counter: one flat block whose colour codes 6 bits (4 levels per channel).
constexpr QRect kIsaretKutusu(192, 324, 128, 128);

QRgb isaretRengi(int deger) {
  return qRgb((deger & 3) * 85, ((deger >> 2) & 3) * 85, ((deger >> 4) & 3) * 85);
}

int isaretDegeri(QRgb r) {
  const auto seviye = [](int c) { return std::clamp((c + 42) / 85, 0, 3); };
  return seviye(qRed(r)) | (seviye(qGreen(r)) << 2) | (seviye(qBlue(r)) << 4);
}

bool renkYakin(QRgb a, QRgb b) {
  constexpr int tolerans = 40;
  return std::abs(qRed(a) - qRed(b)) <= tolerans && std::abs(qGreen(a) - qGreen(b)) <= tolerans &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerans;
}

// Pixel of a received frame at screen coordinates (the frame may be scaled).
QRgb karePikseli(const QImage& k, QPoint p) {
  const int x = std::clamp(p.x() * k.width() / kGenislik, 0, k.width() - 1);
  const int y = std::clamp(p.y() * k.height() / kYukseklik, 0, k.height() - 1);
  return k.pixel(x, y);
}

bool karedeRenk(const QImage& k, QRgb hedef) {
  if (k.isNull()) return false;
  return std::all_of(std::begin(kGecikmeNoktalari), std::end(kGecikmeNoktalari),
                     [&](QPoint p) { return renkYakin(karePikseli(k, p), hedef); });
}

// ------------------------------------------------------------ the workload on the host screen

// A full-screen override-redirect window on the host display, drawn from its
// own thread and X connection at 60 steps per second:
//  - latency mode: a solid background (changed on request) with a box moving in the top band;
//  - motion mode: a detailed picture scrolling horizontally over the whole
//    screen, plus the frame-counter block.
class Yuk {
 public:
  enum class Kip { bos, gecikme, hareket };

  explicit Yuk(const QString& ekran) {
    _x = XOpenDisplay(ekran.toLatin1().constData());
    if (!_x) return;
    const int ekranNo = DefaultScreen(_x);
    XSetWindowAttributes oz{};
    oz.override_redirect = True;
    oz.background_pixmap = None;  // exposures keep what is there: no flash of black
    _pencere = XCreateWindow(_x, RootWindow(_x, ekranNo), 0, 0, kGenislik, kYukseklik, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixmap, &oz);
    _gc = XCreateGC(_x, _pencere, 0, nullptr);
    XMapRaised(_x, _pencere);
    _dokuHazirla(ekranNo);
    XSetForeground(_x, _gc, _zemin);
    XFillRectangle(_x, _pencere, _gc, 0, 0, kGenislik, kYukseklik);
    XSync(_x, False);
    _is = std::thread([this] { _dongu(); });
  }

  ~Yuk() {
    _dur = true;
    if (_is.joinable()) _is.join();
    if (!_x) return;
    XFreeGC(_x, _gc);
    if (_doku) XFreePixmap(_x, _doku);
    XDestroyWindow(_x, _pencere);
    XCloseDisplay(_x);
  }

  bool hazir() const { return _x != nullptr && _doku != 0; }
  // Kernel id of the drawing thread, so that its CPU can be left out of the viewer's.
  pid_t tid() const { return _tid; }

  void kip(Kip k) {
    std::lock_guard kilit(_kilit);
    _kip = k;
    _adim = 0;
    if (k != Kip::hareket) {
      XSetForeground(_x, _gc, _zemin);
      XFillRectangle(_x, _pencere, _gc, 0, 0, kGenislik, kYukseklik);
      XSync(_x, False);
    }
  }

  // Fills the whole screen with `renk`; returns the moment just before the request.
  Monotonik::time_point renkDegistir(QRgb renk) {
    std::lock_guard kilit(_kilit);
    _zemin = renk & 0xFFFFFF;
    XRaiseWindow(_x, _pencere);
    const Monotonik::time_point t0 = Monotonik::now();
    XSetForeground(_x, _gc, _zemin);
    XFillRectangle(_x, _pencere, _gc, 0, 0, kGenislik, kYukseklik);
    XSync(_x, False);
    return t0;
  }

 private:
  static constexpr int kKutuW = 240, kKutuH = 140, kKutuY = 60, kKaydirma = 8;

  void _dokuHazirla(int ekranNo) {
    // One period of a busy picture (bands, gradients, shapes, text), laid
    // twice side by side so that scrolling wraps without a seam.
    QImage tek(kGenislik, kYukseklik, QImage::Format_RGB32);
    {
      QPainter p(&tek);
      QLinearGradient g(0, 0, kGenislik, kYukseklik);
      g.setColorAt(0, QColor(20, 60, 120));
      g.setColorAt(0.5, QColor(200, 180, 60));
      g.setColorAt(1, QColor(40, 140, 90));
      p.fillRect(tek.rect(), g);
      std::mt19937 uretec(7);
      std::uniform_int_distribution<int> x(0, kGenislik - 1), y(0, kYukseklik - 1), boy(20, 220), renk(0, 255);
      for (int i = 0; i < 400; ++i)
        p.fillRect(x(uretec), y(uretec), boy(uretec), boy(uretec) / 2, QColor(renk(uretec), renk(uretec), renk(uretec)));
      p.setPen(QPen(Qt::black, 2));
      for (int i = 0; i < 120; ++i) p.drawLine(x(uretec), y(uretec), x(uretec), y(uretec));
      QFont f = p.font();
      f.setPixelSize(22);
      p.setFont(f);
      p.setPen(Qt::white);
      for (int satir = 0; satir < kYukseklik / 30; ++satir)
        p.drawText(10 + (satir * 37) % 300, 26 + satir * 30,
                   QStringLiteral("Zelvano oturum ölçümü — satır %1 — 0123456789 ABCDEFGHIJ klmnopqrst").arg(satir));
    }
    QImage cift(2 * kGenislik, kYukseklik, QImage::Format_RGB32);
    {
      QPainter p(&cift);
      p.drawImage(0, 0, tek);
      p.drawImage(kGenislik, 0, tek);
    }
    _doku = XCreatePixmap(_x, _pencere, 2 * kGenislik, kYukseklik, 24);
    XImage* g = XCreateImage(_x, DefaultVisual(_x, ekranNo), 24, ZPixmap, 0, reinterpret_cast<char*>(cift.bits()),
                             2 * kGenislik, kYukseklik, 32, int(cift.bytesPerLine()));
    if (!g) return;
    XPutImage(_x, _doku, _gc, g, 0, 0, 0, 0, 2 * kGenislik, kYukseklik);
    g->data = nullptr;  // owned by the QImage
    XDestroyImage(g);
    XSync(_x, False);
  }

  void _dongu() {
    _tid = pid_t(::gettid());
    const auto aralik = std::chrono::microseconds(16667);
    auto sonraki = Monotonik::now();
    int kutuX = 0, yon = 1;
    while (!_dur) {
      sonraki += aralik;
      {
        std::lock_guard kilit(_kilit);
        // Windows of a separate host process may come up; stay on top.
        XRaiseWindow(_x, _pencere);
        if (_kip == Kip::gecikme) {
          XSetForeground(_x, _gc, _zemin);
          XFillRectangle(_x, _pencere, _gc, kutuX, kKutuY, kKutuW, kKutuH);
          kutuX += yon * 12;
          if (kutuX < 0 || kutuX + kKutuW > kGenislik) {
            yon = -yon;
            kutuX += 2 * yon * 12;
          }
          XSetForeground(_x, _gc, 0xFF9900);
          XFillRectangle(_x, _pencere, _gc, kutuX, kKutuY, kKutuW, kKutuH);
        } else if (_kip == Kip::hareket) {
          ++_adim;
          const int kayma = (_adim * kKaydirma) % kGenislik;
          XCopyArea(_x, _doku, _pencere, _gc, kayma, 0, kGenislik, kYukseklik, 0, 0);
          XSetForeground(_x, _gc, isaretRengi(_adim & 63) & 0xFFFFFF);
          XFillRectangle(_x, _pencere, _gc, kIsaretKutusu.x(), kIsaretKutusu.y(), kIsaretKutusu.width(),
                         kIsaretKutusu.height());
        }
        XSync(_x, False);
      }
      const auto simdi = Monotonik::now();
      if (sonraki < simdi - aralik) sonraki = simdi;  // fell behind: do not burst
      std::this_thread::sleep_until(sonraki);
    }
  }

  Display* _x = nullptr;
  Window _pencere = 0;
  Pixmap _doku = 0;
  GC _gc = nullptr;
  std::mutex _kilit;
  std::thread _is;
  std::atomic<bool> _dur{false};
  Kip _kip = Kip::bos;
  unsigned long _zemin = 0x404040;
  std::atomic<pid_t> _tid{0};
  int _adim = 0;
};

// ------------------------------------------------------------ Qt helpers

void pompala(int ms) {
  if (ms <= 0) return;
  QEventLoop dongu;
  QTimer::singleShot(ms, Qt::PreciseTimer, &dongu, &QEventLoop::quit);
  dongu.exec();
}

bool bekle(const std::function<bool()>& kosul, int ms) {
  const auto son = Monotonik::now() + std::chrono::milliseconds(ms);
  while (!kosul()) {
    if (Monotonik::now() >= son) return false;
    pompala(2);
  }
  return true;
}

// Runs a task to its end on a local event loop; none on failure or time-out
// (a task still running then keeps its own state alive).
template <typename T>
std::optional<T> calistir(QCoro::Task<T> gorev, int ms, std::string* hata = nullptr) {
  struct Durum {
    std::optional<T> sonuc;
    std::string hata;
    bool bitti = false;
  };
  auto d = std::make_shared<Durum>();
  auto sarmal = [](QCoro::Task<T> g, std::shared_ptr<Durum> d) -> QCoro::Task<void> {
    try {
      d->sonuc.emplace(co_await std::move(g));
    } catch (const std::exception& e) {
      d->hata = e.what();
    } catch (...) {
      d->hata = "?";
    }
    d->bitti = true;
  };
  HataKancalari::arkaplanda(sarmal(std::move(gorev), d));
  bekle([&] { return d->bitti; }, ms);
  if (hata) *hata = d->bitti ? d->hata : std::string("zaman aşımı");
  if (!d->bitti) return std::nullopt;
  return std::move(d->sonuc);
}

bool calistir(QCoro::Task<void> gorev, int ms) {
  auto sarmal = [](QCoro::Task<void> g) -> QCoro::Task<int> {
    co_await std::move(g);
    co_return 0;
  };
  return calistir(sarmal(std::move(gorev)), ms).has_value();
}

// ------------------------------------------------------------ a Zelvano session measured from the viewer

struct Olcum {
  bool tamam = false;
  std::string hata;
  Dagilim gecikme;
  double fps = -1, farkliFps = -1, bitHizi = -1;
  QString codec, cozunurluk;
  std::vector<double> cpu, rss;  // per watched process
  QImage kare;                   // a received frame under motion
};

struct Secenekler {
  int ornek = 60;
  int sureSn = 12;
  bool vnc = true;
  bool ayri = true;
  QString kareKlasoru;  // where to keep one received motion frame per system, for a look
};

// Latency samples: change the screen, wait for the viewer side (`gorundu`
// returns the delay in ms or none on time-out), keep samples apart.
Dagilim gecikmeOrnekle(Yuk& yuk, int n, const std::function<std::optional<double>(QRgb, Monotonik::time_point)>& gorundu,
                       const std::function<void(int)>& uyu) {
  Dagilim d;
  std::mt19937 uretec(11);
  std::uniform_int_distribution<int> kayma(0, 33);  // one capture interval at 30 fps
  for (int i = 0; i < n; ++i) {
    const QRgb renk = kPalet[(i + 1) % kPaletBoyu];
    const Monotonik::time_point t0 = yuk.renkDegistir(renk);
    const std::optional<double> ms = gorundu(renk, t0);
    if (ms)
      d.ms.push_back(*ms);
    else
      ++d.kayip;
    uyu(int(250 + kayma(uretec) - msFarki(t0, Monotonik::now())));
  }
  std::string satir = "örnekler (ms, sırayla):";
  for (double ms : d.ms) satir += " " + std::to_string(int(std::lround(ms)));
  ilerleme(satir);
  return d;
}

Olcum zelvanoOlc(GoruntuleyiciServisi& g, Yuk& yuk, const Secenekler& s, const std::vector<pid_t>& izlenen) {
  Olcum o;
  struct Durum {
    bool bekliyor = false;
    QRgb hedef = 0;
    Monotonik::time_point t0;
    std::optional<double> sonucMs;
    bool sayiyor = false;
    int kare = 0, farkli = 0, sonIsaret = -1;
  } d;
  const auto baglanti = QObject::connect(&g, &GoruntuleyiciServisi::kareGeldi, [&] {
    const Monotonik::time_point simdi = Monotonik::now();
    const QImage& k = g.sonKare;
    if (d.bekliyor && karedeRenk(k, d.hedef)) {
      d.sonucMs = msFarki(d.t0, simdi);
      d.bekliyor = false;
    }
    if (d.sayiyor && !k.isNull()) {
      ++d.kare;
      const int deger = isaretDegeri(karePikseli(k, kIsaretKutusu.center()));
      if (deger != d.sonIsaret) ++d.farkli;
      d.sonIsaret = deger;
    }
  });

  yuk.kip(Yuk::Kip::gecikme);
  pompala(2000);
  o.gecikme = gecikmeOrnekle(
      yuk, s.ornek,
      [&](QRgb renk, Monotonik::time_point t0) -> std::optional<double> {
        d.hedef = renk;
        d.t0 = t0;
        d.sonucMs.reset();
        d.bekliyor = true;
        bekle([&] { return !d.bekliyor; }, 2000);
        d.bekliyor = false;
        return d.sonucMs;
      },
      pompala);

  yuk.kip(Yuk::Kip::hareket);
  pompala(1500);
  WebRtcIstatistik istatistik;
  webrtc::PeerConnection* pc = g.esBaglantisi();
  if (pc) calistir(istatistik.ornekle(pc), 5000);
  if (!g.sonKare.isNull()) d.sonIsaret = isaretDegeri(karePikseli(g.sonKare, kIsaretKutusu.center()));
  const CpuPenceresi cpu(izlenen);
  const double yukCpu0 = cpuSaniye(::getpid(), yuk.tid());
  const Monotonik::time_point bas = Monotonik::now();
  d.sayiyor = true;
  pompala(s.sureSn * 1000);
  d.sayiyor = false;
  const double sure = msFarki(bas, Monotonik::now()) / 1000.0;
  o.cpu = cpu.bitir();
  // The drawing thread is this program's, not the product's.
  const double yukCpu1 = cpuSaniye(::getpid(), yuk.tid());
  if (yukCpu0 >= 0 && yukCpu1 >= yukCpu0) {
    const double yukYuzde = (yukCpu1 - yukCpu0) / sure * 100.0;
    for (size_t i = 0; i < izlenen.size(); ++i)
      if (izlenen[i] == ::getpid() && o.cpu[i] >= 0) o.cpu[i] = std::max(0.0, o.cpu[i] - yukYuzde);
    ilerleme("çizim iş parçacığı: CPU %" + std::to_string(int(std::lround(yukYuzde))) + " (düşüldü)");
  }
  for (pid_t p : izlenen) o.rss.push_back(rssMiB(p));
  pc = g.esBaglantisi();
  if (pc) {
    const auto ornek = calistir(istatistik.ornekle(pc), 5000);
    if (ornek && *ornek) {
      o.bitHizi = (*ornek)->bitHizi;
      o.codec = (*ornek)->codec.value_or(QString());
      o.cozunurluk = (*ornek)->cozunurluk.value_or(QString());
    }
  }
  o.fps = d.kare / sure;
  o.farkliFps = d.farkli / sure;
  o.kare = g.sonKare;
  QObject::disconnect(baglanti);
  yuk.kip(Yuk::Kip::gecikme);

  if (o.gecikme.ms.size() < size_t(std::max(1, s.ornek / 2)))
    o.hata = "gecikme örnekleri görülmedi (" + std::to_string(o.gecikme.ms.size()) + "/" + std::to_string(s.ornek) + ")";
  else if (d.kare == 0)
    o.hata = "hareket sırasında kare gelmedi";
  else
    o.tamam = true;
  return o;
}

// Connects a viewer of this process to `cihazNo`; returns it once frames flow.
std::unique_ptr<GoruntuleyiciServisi> izleyiciBagla(const QString& sunucu, const QString& klasor, const QString& cihazNo,
                                                     const QString& parola, const QString& gunlukYolu, std::string& hata) {
  QDir().mkpath(klasor);
  std::string h;
  const auto kimlik = calistir(CihazKimligi::hazirla(klasor, sunucu, QStringLiteral(ZELVANO_SURUM)), 20000, &h);
  if (!kimlik) {
    hata = "izleyici kimliği alınamadı: " + h;
    return nullptr;
  }
  auto gunluk = std::make_shared<QFile>(gunlukYolu);
  gunluk->open(QIODevice::WriteOnly | QIODevice::Append);
  auto g = std::make_unique<GoruntuleyiciServisi>(*kimlik, sunucu, QStringLiteral(ZELVANO_SURUM), [gunluk](const QString& s) {
    gunluk->write(s.toUtf8() + '\n');
    gunluk->flush();
  });
  HataKancalari::arkaplanda(g->baglan(cihazNo, parola));
  auto* p = g.get();
  if (!bekle([p] { return (p->durum == GoruntuleyiciDurum::bagli && p->akisVar) || p->durum == GoruntuleyiciDurum::hata ||
                          p->durum == GoruntuleyiciDurum::bitti; },
             45000) ||
      g->durum != GoruntuleyiciDurum::bagli) {
    hata = "izleyici bağlanamadı (durum " + goruntuleyiciDurumAdi(g->durum).toStdString() + ": " +
           g->mesaj.value_or(QString()).toStdString() + ")";
    return nullptr;
  }
  return g;
}

void izleyiciKapat(std::unique_ptr<GoruntuleyiciServisi>& g) {
  if (!g) return;
  calistir(g->bitir(), 10000);
  pompala(200);
  g.reset();
}

// Host and viewer in this process.
Olcum tekSurecte(const QString& sunucu, const QString& kok, Yuk& yuk, const Secenekler& s) {
  Olcum o;
  const QStringList arg{"--veri=" + kok + "/host", "--sunucu=" + sunucu, "--otomatik-kabul", "--girdi-kuru"};
  std::string h;
  auto ayarlar = calistir(Ayarlar::yukle(arg), 10000, &h);
  if (!ayarlar || !*ayarlar) {
    o.hata = "ayarlar yüklenemedi: " + h;
    return o;
  }
  auto host = std::make_unique<HostServisi>(**ayarlar);
  HataKancalari::arkaplanda(host->baslat());
  auto* hp = host.get();
  if (!bekle([hp] { return hp->durum == HostDurum::cevrimici && hp->cihazNo.has_value(); }, 30000)) {
    o.hata = "host çevrimiçi olmadı (" + hostDurumAdi(host->durum).toStdString() + ": " +
             host->hata.value_or(QString()).toStdString() + ")";
    return o;
  }
  auto g = izleyiciBagla(sunucu, kok + "/izleyici", *host->cihazNo, host->parola, kok + "/izleyici-tek.log", o.hata);
  if (g) {
    o = zelvanoOlc(*g, yuk, s, {::getpid()});
    if (host->hata && !o.tamam) o.hata += "; host: " + host->hata->toStdString();
  }
  izleyiciKapat(g);
  bekle([hp] { return !hp->aktifOturum.has_value(); }, 5000);
  host.reset();
  pompala(200);
  return o;
}

Json durumOku(const QString& yol) {
  QFile f(yol);
  if (!f.open(QIODevice::ReadOnly)) return Json::object();
  Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
  return j.is_object() ? j : Json::object();
}

// Host as a separate ZelvanoApp process, viewer in this process.
Olcum ayriSurecte(const QString& uygulama, const QString& sunucu, const QString& kok, const QString& ekran, Yuk& yuk,
                  const Secenekler& s) {
  Olcum o;
  const QString ev = kok + "/host-app";
  for (const char* alt : {"ev/.config", "ev/.local/share", "calisma", "veri"}) QDir().mkpath(ev + "/" + alt);
  QFile::setPermissions(ev + "/calisma", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
  ortam.insert("DISPLAY", ekran);
  ortam.insert("QT_QPA_PLATFORM", "xcb");
  ortam.insert("HOME", ev + "/ev");
  ortam.insert("XDG_CONFIG_HOME", ev + "/ev/.config");
  ortam.insert("XDG_DATA_HOME", ev + "/ev/.local/share");
  ortam.insert("XDG_RUNTIME_DIR", ev + "/calisma");
  const QString durumYolu = ev + "/durum.json";
  Surec app(uygulama,
            {"--sunucu=" + sunucu, "--otomatik-kabul", "--girdi-kuru", "--profil=host", "--kvkk-otomatik",
             "--veri=" + ev + "/veri", "--durum-dosyasi=" + durumYolu},
            ev + "/app.log", ortam);
  Json durum;
  const bool cevrimici = bekle(
      [&] {
        durum = durumOku(durumYolu);
        return durum.value("durum", "") == "cevrimici" && durum.value("cihazNo", Json()).is_string() &&
               durum.value("parola", Json()).is_string();
      },
      30000);
  if (!cevrimici) {
    o.hata = "ZelvanoApp host çevrimiçi olmadı: " + durum.dump() + "\n" + gunlukSonu(ev + "/app.log").toStdString();
    return o;
  }
  const QString no = QString::fromStdString(durum["cihazNo"].get<std::string>());
  const QString parola = QString::fromStdString(durum["parola"].get<std::string>());
  auto g = izleyiciBagla(sunucu, kok + "/izleyici-ayri", no, parola, kok + "/izleyici-ayri.log", o.hata);
  if (g) o = zelvanoOlc(*g, yuk, s, {app.pid(), ::getpid()});
  izleyiciKapat(g);
  bekle([&] { return durumOku(durumYolu).value("oturum", Json(1)).is_null(); }, 5000);
  app.durdur();
  return o;
}

// ------------------------------------------------------------ the VNC pair

// Reads pixels of the viewer's display at host-screen coordinates.
class XOkuyucu {
 public:
  explicit XOkuyucu(const QString& ekran) { _x = XOpenDisplay(ekran.toLatin1().constData()); }
  ~XOkuyucu() {
    if (_x) XCloseDisplay(_x);
  }
  // Finds the viewer's top-level window (largest mapped one) and its position.
  bool pencereBul() {
    if (!_x) return false;
    Window kok = 0, ust = 0, *cocuklar = nullptr;
    unsigned adet = 0;
    if (!XQueryTree(_x, DefaultRootWindow(_x), &kok, &ust, &cocuklar, &adet)) return false;
    long enBuyuk = 0;
    for (unsigned i = 0; i < adet; ++i) {
      XWindowAttributes oz{};
      if (!XGetWindowAttributes(_x, cocuklar[i], &oz) || oz.map_state != IsViewable) continue;
      if (long(oz.width) * oz.height <= enBuyuk || oz.width < kGenislik / 2) continue;
      int kx = 0, ky = 0;
      Window c = 0;
      XTranslateCoordinates(_x, cocuklar[i], DefaultRootWindow(_x), 0, 0, &kx, &ky, &c);
      enBuyuk = long(oz.width) * oz.height;
      _dx = kx;
      _dy = ky;
    }
    if (cocuklar) XFree(cocuklar);
    return enBuyuk > 0;
  }
  QRgb piksel(QPoint p) {
    XImage* g = XGetImage(_x, DefaultRootWindow(_x), _dx + p.x(), _dy + p.y(), 1, 1, AllPlanes, ZPixmap);
    if (!g) return 0;
    const QRgb r = QRgb(XGetPixel(g, 0, 0) & 0xFFFFFF);
    XDestroyImage(g);
    return r;
  }
  QImage goruntu() {
    XImage* g = XGetImage(_x, DefaultRootWindow(_x), _dx, _dy, kGenislik, kYukseklik, AllPlanes, ZPixmap);
    if (!g) return {};
    QImage sonuc(kGenislik, kYukseklik, QImage::Format_RGB32);
    for (int y = 0; y < kYukseklik; ++y)
      for (int x = 0; x < kGenislik; ++x) sonuc.setPixel(x, y, QRgb(XGetPixel(g, x, y)) | 0xFF000000u);
    XDestroyImage(g);
    return sonuc;
  }
  bool renkVar(QRgb hedef) {
    return std::all_of(std::begin(kGecikmeNoktalari), std::end(kGecikmeNoktalari),
                       [&](QPoint p) { return renkYakin(piksel(p), hedef); });
  }

 private:
  Display* _x = nullptr;
  int _dx = 0, _dy = 0;
};

Olcum vncOlc(const QString& hostEkrani, const QString& izleyiciEkrani, const QString& kok, Yuk& yuk, const Secenekler& s) {
  Olcum o;
  const int port = bosPort();
  if (port == 0) {
    o.hata = "boş port bulunamadı";
    return o;
  }
  QDir().mkpath(kok + "/vnc-ev");
  QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
  ortam.insert("HOME", kok + "/vnc-ev");
  // Loopback only, no password, serve until stopped; defaults otherwise.
  Surec sunucu("x11vnc",
               {"-display", hostEkrani, "-localhost", "-noipv6", "-rfbport", QString::number(port), "-nopw", "-forever",
                "-shared", "-norc", "-quiet"},
               kok + "/x11vnc.log", ortam);
  const bool dinliyor = bekle(
      [&] { return dosyaIcerigi(kok + "/x11vnc.log.out").contains("PORT=") || !sunucu.calisiyor(); }, 15000);
  if (!dinliyor || !sunucu.calisiyor()) {
    o.hata = "x11vnc başlamadı:\n" + gunlukSonu(kok + "/x11vnc.log").toStdString();
    return o;
  }
  QProcessEnvironment izleyiciOrtami = ortam;
  izleyiciOrtami.insert("DISPLAY", izleyiciEkrani);
  Surec izleyici("xtigervncviewer",
                 {"-SecurityTypes=None", "-RemoteResize=0", "-geometry", QStringLiteral("%1x%2+0+0").arg(kGenislik).arg(kYukseklik),
                  "127.0.0.1::" + QString::number(port)},
                 kok + "/xtigervncviewer.log", izleyiciOrtami);
  XOkuyucu okuyucu(izleyiciEkrani);
  yuk.kip(Yuk::Kip::gecikme);
  const QRgb ilkRenk = kPalet[0];
  yuk.renkDegistir(ilkRenk);
  // The viewer is ready when its window shows the host's colour.
  const auto son = Monotonik::now() + std::chrono::seconds(20);
  bool hazir = false;
  while (Monotonik::now() < son && izleyici.calisiyor() && !hazir) {
    hazir = okuyucu.pencereBul() && okuyucu.renkVar(ilkRenk);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!hazir) {
    o.hata = "VNC izleyicisi görüntü göstermedi:\n" + gunlukSonu(kok + "/xtigervncviewer.log").toStdString() + "\n" +
             gunlukSonu(kok + "/x11vnc.log").toStdString();
    return o;
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const auto uyu = [](int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  o.gecikme = gecikmeOrnekle(
      yuk, s.ornek,
      [&](QRgb renk, Monotonik::time_point t0) -> std::optional<double> {
        // Poll the viewer's screen; a short nap leaves the CPU to the pair under test.
        while (msFarki(t0, Monotonik::now()) < 2000) {
          if (okuyucu.renkVar(renk)) return msFarki(t0, Monotonik::now());
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
      },
      uyu);

  yuk.kip(Yuk::Kip::hareket);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const CpuPenceresi cpu({sunucu.pid(), izleyici.pid()});
  const double bayt0 = yazilanBayt(sunucu.pid());
  const Monotonik::time_point bas = Monotonik::now();
  int farkli = 0, onceki = isaretDegeri(okuyucu.piksel(kIsaretKutusu.center()));
  while (msFarki(bas, Monotonik::now()) < s.sureSn * 1000.0) {
    const int deger = isaretDegeri(okuyucu.piksel(kIsaretKutusu.center()));
    if (deger != onceki) ++farkli;
    onceki = deger;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double sure = msFarki(bas, Monotonik::now()) / 1000.0;
  o.cpu = cpu.bitir();
  if (!s.kareKlasoru.isEmpty()) o.kare = okuyucu.goruntu();
  const double bayt1 = yazilanBayt(sunucu.pid());
  o.rss = {rssMiB(sunucu.pid()), rssMiB(izleyici.pid())};
  o.fps = farkli / sure;
  o.farkliFps = o.fps;
  if (bayt0 >= 0 && bayt1 >= bayt0) o.bitHizi = (bayt1 - bayt0) * 8.0 / sure / 1000.0;
  yuk.kip(Yuk::Kip::gecikme);
  izleyici.durdur();
  sunucu.durdur();

  if (o.gecikme.ms.size() < size_t(std::max(1, s.ornek / 2)))
    o.hata = "VNC gecikme örnekleri görülmedi (" + std::to_string(o.gecikme.ms.size()) + "/" + std::to_string(s.ornek) + ")";
  else if (farkli == 0)
    o.hata = "VNC izleyicisinde hareket görülmedi";
  else
    o.tamam = true;
  return o;
}

// ------------------------------------------------------------ report

std::string sayi(double d, const char* bicim = "%.1f") {
  if (d < 0) return "?";
  char b[32];
  std::snprintf(b, sizeof b, bicim, d);
  return b;
}

void yazdir(const char* baslik, const Olcum& o, const std::vector<std::string>& adlar) {
  std::cout << "== " << baslik << " ==\n";
  if (!o.tamam) {
    std::cout << "  ölçülemedi: " << o.hata << "\n";
    if (o.gecikme.ms.empty()) return;
  }
  std::cout << "  gecikme: " << dagilimMetni(o.gecikme) << "\n";
  std::cout << "  kare hızı (tam hareket): " << sayi(o.fps) << " fps alınan, " << sayi(o.farkliFps) << " fps farklı kare\n";
  std::cout << "  bit hızı: " << sayi(o.bitHizi, "%.0f") << " kbit/s";
  if (!o.codec.isEmpty()) std::cout << " (" << o.codec.toStdString() << " " << o.cozunurluk.toStdString() << ")";
  std::cout << "\n";
  for (size_t i = 0; i < adlar.size() && i < o.cpu.size(); ++i)
    std::cout << "  " << adlar[i] << ": CPU %" << sayi(o.cpu[i]) << " (bir çekirdek = %100), RSS " << sayi(o.rss[i])
              << " MiB\n";
}

QString programBul(const QString& derleme, const QStringList& adaylar) {
  for (const QString& a : adaylar) {
    const QFileInfo f(QDir(derleme).filePath(a));
    if (f.isFile() && f.isExecutable()) return f.absoluteFilePath();
  }
  return {};
}

bool yoldaVar(const char* ad) { return !QStandardPaths::findExecutable(QString::fromLatin1(ad)).isEmpty(); }

}  // namespace

int main(int argc, char** argv) {
  Secenekler s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ornek" && i + 1 < argc)
      s.ornek = std::max(1, std::atoi(argv[++i]));
    else if (a == "--sure" && i + 1 < argc)
      s.sureSn = std::max(1, std::atoi(argv[++i]));
    else if (a == "--vnc-yok")
      s.vnc = false;
    else if (a == "--ayri-yok")
      s.ayri = false;
    else if (a == "--kareler" && i + 1 < argc)
      s.kareKlasoru = QString::fromLocal8Bit(argv[++i]);
    else {
      std::cerr << "kullanım: oturum-gecikme [--ornek N] [--sure SANIYE] [--vnc-yok] [--ayri-yok] [--kareler KLASOR]\n";
      return 2;
    }
  }

  XInitThreads();
  sinyalleriKur();

  const QByteArray derlemeOrtami = qgetenv("ZELVANO_DERLEME");
  const QString derleme =
      QDir(derlemeOrtami.isEmpty() ? QStringLiteral(ZELVANO_KAYNAK_KLASORU "/build") : QString::fromLocal8Bit(derlemeOrtami))
          .absolutePath();
  const QString sunucuProgrami = programBul(derleme, {"server/zelvano-sunucu", "zelvano-sunucu"});
  const QString uygulamaProgrami = programBul(derleme, {"runner/ZelvanoApp", "ZelvanoApp"});
  if (sunucuProgrami.isEmpty()) {
    std::cerr << "zelvano-sunucu bulunamadı: " << derleme.toStdString() << " (ZELVANO_DERLEME)\n";
    return 2;
  }
  if (s.vnc && (!yoldaVar("x11vnc") || !yoldaVar("xtigervncviewer"))) {
    std::cerr << "x11vnc / xtigervncviewer yok (scripts/setup-deps.sh); yalnız Zelvano için --vnc-yok\n";
    return 2;
  }
  if (s.ayri && uygulamaProgrami.isEmpty())
    ilerleme("ZelvanoApp bulunamadı (" + derleme.toStdString() + "): host ve izleyici ayrı ölçülmeyecek");

  // Displays first, while this is the only thread.
  Xvfb hostEkrani, izleyiciEkrani;
  if (!hostEkrani.baslat(kGenislik, kYukseklik) || (s.vnc && !izleyiciEkrani.baslat(kGenislik, kYukseklik + 120))) {
    std::cerr << "Xvfb başlamadı\n";
    return 1;
  }

  // A private home, loopback-only ICE, the host display for capture.
  QTemporaryDir kokDizin(QDir::tempPath() + "/oturum-gecikme-XXXXXX");
  const QString kok = kokDizin.path();
  std::snprintf(g_kok, sizeof g_kok, "%s", kok.toLocal8Bit().constData());
  for (const char* alt : {"ev/.config", "ev/.local/share", "calisma", "programdata"}) QDir().mkpath(kok + "/" + alt);
  QFile::setPermissions(kok + "/calisma", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", (kok + "/ev").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (kok + "/ev/.config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (kok + "/ev/.local/share").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (kok + "/calisma").toLocal8Bit());
  qputenv("ZELVANO_PROGRAMDATA", (kok + "/programdata").toLocal8Bit());
  qputenv("ZELVANO_GIZLI_SERVIS_YOK", "1");
  qputenv("ZELVANO_ICE_ADRESLERI", "127.0.0.1");
  qputenv("LANGUAGE", "tr");
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("DISPLAY", hostEkrani.ad.toLocal8Bit());

  QGuiApplication uygulama(argc, argv);
  Dil::yukleHemen(QString("tr"));

  QFile yukDosyasi("/proc/loadavg");
  const QString yukOrtalamasi =
      yukDosyasi.open(QIODevice::ReadOnly) ? QString::fromLatin1(yukDosyasi.readAll()).section(' ', 0, 2) : QString();

  ilerleme("sunucu: " + sunucuProgrami.toStdString());
  Surec sunucu(sunucuProgrami, {"--port", "0", "--veri", kok + "/sunucu"}, kok + "/sunucu.log");
  QByteArray satir;
  bekle(
      [&] {
        satir = dosyaIcerigi(kok + "/sunucu.log.out");
        return satir.contains('\n') || !sunucu.calisiyor();
      },
      15000);
  if (!satir.startsWith("dinleniyor ")) {
    std::cerr << "sunucu başlamadı:\n" << gunlukSonu(kok + "/sunucu.log").toStdString() << "\n";
    return 1;
  }
  const QString adres = QString::fromUtf8(satir.mid(11, satir.indexOf('\n') - 11)).trimmed();

  Yuk yuk(hostEkrani.ad);
  if (!yuk.hazir()) {
    std::cerr << "host ekranına çizilemedi\n";
    return 1;
  }

  // Memory of this process before any session: the viewer figures below include it.
  const double tabanRss = rssMiB(::getpid());
  // The separate host first, so that the viewer's memory is not inflated by
  // what the in-process host leaves in this process's heap.
  std::optional<Olcum> ayri;
  if (s.ayri && !uygulamaProgrami.isEmpty()) {
    ilerleme("Zelvano: host ayrı süreçte (" + uygulamaProgrami.toStdString() + ")");
    ayri = ayriSurecte(uygulamaProgrami, adres, kok, hostEkrani.ad, yuk, s);
    // Give the first viewer's freed heap back, so the total below is not inflated by it.
    ::malloc_trim(0);
  }
  ilerleme("Zelvano: host ve izleyici bu süreçte");
  const Olcum tek = tekSurecte(adres, kok, yuk, s);
  std::optional<Olcum> vnc;
  if (s.vnc) {
    ilerleme("VNC: x11vnc + xtigervncviewer");
    vnc = vncOlc(hostEkrani.ad, izleyiciEkrani.ad, kok, yuk, s);
  }

  if (!s.kareKlasoru.isEmpty()) {
    QDir().mkpath(s.kareKlasoru);
    const auto kaydet = [&](const std::optional<Olcum>& o, const char* ad) {
      if (o && !o->kare.isNull()) o->kare.save(QDir(s.kareKlasoru).filePath(QString::fromLatin1(ad)));
    };
    kaydet(tek, "zelvano-tek.png");
    kaydet(ayri, "zelvano-ayri.png");
    kaydet(vnc, "vnc.png");
  }

  std::cout << "Oturum gecikmesi, " << kGenislik << "x" << kYukseklik << ", " << std::thread::hardware_concurrency()
            << " çekirdek, yük ortalaması " << yukOrtalamasi.toStdString() << "\n";
  std::cout << "(gecikme: Zelvano'da izleyicinin çözdüğü karede, VNC'de izleyici ekranında; CPU: tam hareket "
               "penceresinde, çizim iş parçacığı hariç; ölçüm programının taban RSS'i "
            << sayi(tabanRss) << " MiB, izleyici ve toplam RSS'e dahil)\n";
  if (ayri) yazdir("Zelvano (host ayrı ZelvanoApp süreci, izleyici bu süreçte)", *ayri, {"host", "izleyici"});
  yazdir("Zelvano (host + izleyici bu süreçte)", tek, {"süreç toplamı"});
  if (vnc) yazdir("VNC (x11vnc + xtigervncviewer, bit hızı: x11vnc'nin yazdığı bayt)", *vnc, {"x11vnc", "xtigervncviewer"});

  Json j;
  j["cozunurluk"] = std::to_string(kGenislik) + "x" + std::to_string(kYukseklik);
  j["cekirdek"] = std::thread::hardware_concurrency();
  j["yukOrtalamasi"] = yukOrtalamasi.toStdString();
  j["olcumTabanRssMiB"] = sayiVeyaBos(tabanRss);
  Json z;
  z["gecikmeMs"] = dagilimJson(tek.gecikme);
  z["fps"] = sayiVeyaBos(tek.fps);
  z["farkliKareFps"] = sayiVeyaBos(tek.farkliFps);
  z["bitHiziKbps"] = sayiVeyaBos(tek.bitHizi);
  z["codec"] = tek.codec.toStdString();
  Json cpu, rss;
  cpu["toplam"] = sayiVeyaBos(tek.cpu.empty() ? -1 : tek.cpu[0]);
  rss["toplam"] = sayiVeyaBos(tek.rss.empty() ? -1 : tek.rss[0]);
  const bool ayriTamam = ayri && ayri->tamam && ayri->cpu.size() == 2;
  cpu["host"] = ayriTamam ? sayiVeyaBos(ayri->cpu[0]) : Json();
  cpu["izleyici"] = ayriTamam ? sayiVeyaBos(ayri->cpu[1]) : Json();
  rss["host"] = ayriTamam ? sayiVeyaBos(ayri->rss[0]) : Json();
  rss["izleyici"] = ayriTamam ? sayiVeyaBos(ayri->rss[1]) : Json();
  z["cpuYuzde"] = cpu;
  z["rssMiB"] = rss;
  if (ayri) {
    Json a;
    a["gecikmeMs"] = dagilimJson(ayri->gecikme);
    a["fps"] = sayiVeyaBos(ayri->fps);
    a["farkliKareFps"] = sayiVeyaBos(ayri->farkliFps);
    a["bitHiziKbps"] = sayiVeyaBos(ayri->bitHizi);
    if (!ayri->tamam) a["hata"] = ayri->hata;
    z["ayriSurec"] = a;
  } else {
    z["ayriSurec"] = Json();
  }
  if (!tek.tamam) z["hata"] = tek.hata;
  j["zelvano"] = z;
  if (vnc) {
    Json v;
    v["gecikmeMs"] = dagilimJson(vnc->gecikme);
    v["fps"] = sayiVeyaBos(vnc->fps);
    v["bitHiziKbps"] = sayiVeyaBos(vnc->bitHizi);
    Json vc, vr;
    vc["sunucu"] = sayiVeyaBos(vnc->cpu.size() > 0 ? vnc->cpu[0] : -1);
    vc["izleyici"] = sayiVeyaBos(vnc->cpu.size() > 1 ? vnc->cpu[1] : -1);
    vr["sunucu"] = sayiVeyaBos(vnc->rss.size() > 0 ? vnc->rss[0] : -1);
    vr["izleyici"] = sayiVeyaBos(vnc->rss.size() > 1 ? vnc->rss[1] : -1);
    v["cpuYuzde"] = vc;
    v["rssMiB"] = vr;
    if (!vnc->tamam) v["hata"] = vnc->hata;
    j["vnc"] = v;
  } else {
    j["vnc"] = Json();
  }

  // Teardown before the last line, so nothing prints after the JSON.
  sunucu.durdur();
  izleyiciEkrani.durdur();
  std::cout.flush();
  std::cout << j.dump() << std::endl;

  const bool tamam = tek.tamam && (!ayri || ayri->tamam) && (!vnc || vnc->tamam);
  return tamam ? 0 : 1;
}
