// webrtc_gecikme: what the WebRTC binding alone (app/webrtc) does at
// 1920×1080 on this machine: a sending and a receiving PeerConnection in this
// one process, signalled directly, the sender capturing a private Xvfb screen.
//
// Measured:
//  - glass-to-glass latency: the whole screen changes colour at a known
//    moment (XFillRectangle + XSync, monotonic clock); the time until the
//    receiver delivers a decoded frame that shows it everywhere (videoFrame).
//    Samples are spaced with a random offset so that they fall evenly over the
//    capture interval; min / median / p95;
//  - full motion (a picture scrolling by 37 px every 16 ms, so every captured
//    frame differs): frames delivered per second, frames encoded per second,
//    bit rate (the receiver's bytesReceived);
//  - CPU of this process (both peers; utime+stime, 100 % = one core) in both
//    phases.
// ICE is restricted to 127.0.0.1; nothing leaves the machine.
//
// Run: build/bench/webrtc_gecikme [--ornek 60] [--sure 10] [--codec H264|VP8]
// The last line of the output is one JSON object with all figures.
#include "LoopbackPeers.h"
#include "XvfbEkrani.h"

#include "webrtc/DataChannel.h"
#include "webrtc/PeerConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

using webrtc::PeerConnection;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

qint64 nowNs() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.nsecsElapsed();
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
         std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// The frame shows `color` at its centre and near its four corners.
bool shows(const QImage& f, QRgb color) {
  if (f.isNull()) return false;
  const int w = f.width() - 1, h = f.height() - 1;
  for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.05, 0.05}, {0.95, 0.05}, {0.05, 0.95}, {0.95, 0.95}})
    if (!near(f.pixel(int(fx * w), int(fy * h)), color)) return false;
  return true;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = p * double(v.size() - 1);
  const size_t i = size_t(pos);
  const double frac = pos - double(i);
  return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

webrtc::Stats statsOf(PeerConnection& pc) {
  webrtc::Stats s;
  auto read = [&]() -> QCoro::Task<void> { s = co_await pc.getStats(); };
  runFor(read(), 5000);
  return s;
}

// Full-motion picture on the X server: a random block pattern twice as wide
// as the screen, scrolled by copying inside the server.
class Motion {
 public:
  explicit Motion(Display* d) : _d(d) {
    const int w = kWidth * 2;
    QImage pattern(w, kHeight, QImage::Format_RGB32);
    QRandomGenerator gen(42);
    for (int by = 0; by < kHeight; by += 40) {
      for (int bx = 0; bx < w; bx += 40) {
        const QRgb c = qRgb(gen.bounded(256), gen.bounded(256), gen.bounded(256));
        for (int y = by; y < std::min(by + 40, kHeight); ++y) {
          auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
          for (int x = bx; x < std::min(bx + 40, w); ++x) line[x] = c ^ qRgb((x * 3) & 0x3f, (y * 5) & 0x3f, 0);
        }
      }
    }
    const Window root = DefaultRootWindow(_d);
    _pixmap = XCreatePixmap(_d, root, unsigned(w), kHeight, 24);
    _gc = XCreateGC(_d, root, 0, nullptr);
    XImage* img = XCreateImage(_d, DefaultVisual(_d, DefaultScreen(_d)), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pattern.bits()), unsigned(w), kHeight, 32,
                               int(pattern.bytesPerLine()));
    XPutImage(_d, _pixmap, _gc, img, 0, 0, 0, 0, unsigned(w), kHeight);
    img->data = nullptr;  // owned by the QImage
    XDestroyImage(img);
    XSync(_d, False);
  }
  ~Motion() {
    XFreePixmap(_d, _pixmap);
    XFreeGC(_d, _gc);
    XSync(_d, False);
  }
  void step() {
    _offset = (_offset + 37) % kWidth;
    XCopyArea(_d, _pixmap, DefaultRootWindow(_d), _gc, _offset, 0, kWidth, kHeight, 0, 0);
    XFlush(_d);
  }

 private:
  Display* _d;
  Pixmap _pixmap = 0;
  GC _gc = nullptr;
  int _offset = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Loopback only: ICE gathers on 127.0.0.1 and nothing else.
  qputenv("ZELVANO_ICE_ADRESLERI", "127.0.0.1");
  QCoreApplication app(argc, argv);
  int samples = 60;
  int motionSeconds = 10;
  QString codec = QStringLiteral("H264");
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--ornek")) samples = std::max(50, args[i + 1].toInt());
    if (args[i] == QLatin1String("--sure")) motionSeconds = std::max(3, args[i + 1].toInt());
    if (args[i] == QLatin1String("--codec")) codec = args[i + 1].toUpper();
  }

  XvfbEkrani screen(kWidth, kHeight);
  if (!screen.hazir()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  Display* x = screen.dpy();
  const Window root = DefaultRootWindow(x);
  GC gc = XCreateGC(x, root, 0, nullptr);
  auto fill = [&](QRgb c) {
    XSetForeground(x, gc, c & 0xffffff);
    XFillRectangle(x, root, gc, 0, 0, kWidth, kHeight);
    XSync(x, False);
  };
  fill(qRgb(128, 128, 128));

  webrtc::Configuration receiving;
  receiving.videoCodecs = QStringList{codec};
  LoopbackPeers peers({}, receiving);
  peers.sender().createDataChannel(QStringLiteral("kontrol"));
  webrtc::ScreenSource source;
  source.width = kWidth;
  source.height = kHeight;
  source.maxFps = 30;
  source.drawCursor = false;
  source.display = screen.ad();
  peers.sender().addScreenSource(source);

  QImage lastFrame;
  qint64 lastFrameNs = 0;
  qint64 frames = 0;
  QObject::connect(&peers.receiver(), &PeerConnection::videoFrame, [&](const QImage& f) {
    lastFrameNs = nowNs();
    lastFrame = f;
    ++frames;
  });
  if (!peers.negotiate() || !peers.waitConnected(20000) ||
      !waitUntil([&] { return shows(lastFrame, qRgb(128, 128, 128)); }, 20000)) {
    std::fprintf(stderr, "no picture arrived\n");
    return 1;
  }
  waitUntil([] { return false; }, 1500);  // settle

  // Latency.
  const QRgb palette[] = {qRgb(230, 30, 30), qRgb(30, 200, 60), qRgb(40, 60, 230), qRgb(240, 220, 40),
                          qRgb(20, 20, 20),  qRgb(240, 240, 240), qRgb(200, 40, 200), qRgb(30, 200, 210)};
  std::vector<double> latencies;
  int missed = 0;
  QRgb previous = qRgb(128, 128, 128);
  QRandomGenerator gen(7);
  const double cpu0 = cpuSeconds();
  const qint64 wall0 = nowNs();
  for (int i = 0; i < samples; ++i) {
    QRgb color = palette[gen.bounded(int(std::size(palette)))];
    while (color == previous) color = palette[gen.bounded(int(std::size(palette)))];
    previous = color;
    const int pause = 150 + int(gen.bounded(34));  // spreads samples over the capture interval
    waitUntil([] { return false; }, pause);
    fill(color);
    const qint64 t0 = nowNs();
    bool seen = false;
    qint64 t1 = 0;
    waitUntil(
        [&] {
          if (lastFrameNs >= t0 && shows(lastFrame, color)) {
            seen = true;
            t1 = lastFrameNs;
          }
          return seen;
        },
        2000);
    if (seen)
      latencies.push_back(double(t1 - t0) / 1e6);
    else
      ++missed;
  }
  const double latencyCpu = (cpuSeconds() - cpu0) / (double(nowNs() - wall0) / 1e9) * 100.0;

  // Full motion.
  auto motion = std::make_unique<Motion>(x);
  QTimer ticker;
  ticker.setInterval(16);
  QObject::connect(&ticker, &QTimer::timeout, [&] { motion->step(); });
  ticker.start();
  waitUntil([] { return false; }, 1000);  // the encoder settles into the motion
  const webrtc::Stats in0 = statsOf(peers.receiver());
  const webrtc::Stats out0 = statsOf(peers.sender());
  const qint64 framesBefore = frames;
  const double cpu1 = cpuSeconds();
  const qint64 wall1 = nowNs();
  waitUntil([] { return false; }, motionSeconds * 1000);
  const double seconds = double(nowNs() - wall1) / 1e9;
  const double motionCpu = (cpuSeconds() - cpu1) / seconds * 100.0;
  const qint64 delivered = frames - framesBefore;
  const webrtc::Stats in1 = statsOf(peers.receiver());
  const webrtc::Stats out1 = statsOf(peers.sender());
  ticker.stop();
  motion.reset();

  auto delta = [](const webrtc::Stats& a, const webrtc::Stats& b, const char* type, const char* key) {
    return double(b.first(type, "video").value(key).toULongLong()) -
           double(a.first(type, "video").value(key).toULongLong());
  };
  const double fpsDelivered = double(delivered) / seconds;
  const double fpsDecoded = delta(in0, in1, "inbound-rtp", "framesDecoded") / seconds;
  const double fpsEncoded = delta(out0, out1, "outbound-rtp", "framesEncoded") / seconds;
  const double kbps = delta(in0, in1, "inbound-rtp", "bytesReceived") * 8.0 / seconds / 1000.0;
  const QString usedCodec = peers.receiver().videoCodec();

  const double lmin = latencies.empty() ? 0 : *std::min_element(latencies.begin(), latencies.end());
  const double lmed = percentile(latencies, 0.5);
  const double lp95 = percentile(latencies, 0.95);
  double lmean = 0;
  for (double v : latencies) lmean += v;
  if (!latencies.empty()) lmean /= double(latencies.size());

  std::printf("WebRTC binding, %dx%d @30 fps, codec %s, two peers in one process on loopback\n", kWidth, kHeight,
              qPrintable(usedCodec));
  std::printf("glass-to-glass: %zu samples (%d missed)  min %.1f ms  median %.1f ms  p95 %.1f ms  mean %.1f ms\n",
              latencies.size(), missed, lmin, lmed, lp95, lmean);
  std::printf("CPU during the latency samples: %.0f %% of one core\n", latencyCpu);
  std::printf("full motion, %.1f s: %.1f fps delivered, %.1f fps decoded, %.1f fps encoded, %.0f kbit/s\n", seconds,
              fpsDelivered, fpsDecoded, fpsEncoded, kbps);
  std::printf("CPU under full motion: %.0f %% of one core\n", motionCpu);

  nlohmann::ordered_json j;
  j["bench"] = "webrtc_gecikme";
  j["width"] = kWidth;
  j["height"] = kHeight;
  j["fps_cap"] = 30;
  j["codec"] = usedCodec.toStdString();
  j["latency_ms"] = {{"samples", latencies.size()}, {"missed", missed}, {"min", lmin}, {"median", lmed},
                     {"p95", lp95}, {"mean", lmean}};
  j["motion"] = {{"seconds", seconds}, {"fps_delivered", fpsDelivered}, {"fps_decoded", fpsDecoded},
                 {"fps_encoded", fpsEncoded}, {"bitrate_kbps", kbps}};
  j["cpu_percent_one_core"] = {{"latency_phase", latencyCpu}, {"motion", motionCpu}};
  std::printf("%s\n", j.dump().c_str());
  std::fflush(stdout);

  XFreeGC(x, gc);
  return latencies.empty() ? 1 : 0;
}
