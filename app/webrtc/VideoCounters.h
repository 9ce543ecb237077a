#pragma once
// Per-frame counters kept by pad probes on GStreamer's threads and read by
// the statistics on the main thread.
#include <QtGlobal>
#include <atomic>

namespace webrtc {

struct VideoCounters {
  std::atomic<quint64> framesIn{0};   // sender: raw frames into the encoder; receiver: frames into the decoder
  std::atomic<quint64> frames{0};     // frames encoded / decoded
  std::atomic<quint64> keyFrames{0};  // key frames encoded / received for decoding
  std::atomic<quint64> dropped{0};           // frames the decoder dropped (its QoS reports)
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<double> framesPerSecond{0};
  // Frame-rate window, written by the one thread pushing the counted buffers.
  std::atomic<qint64> windowStartUs{0};
  std::atomic<quint64> windowFrames{0};

  // Frames per second over the last full second, or over the running window
  // while none has completed yet.
  double currentFps(qint64 nowUs) const {
    const double full = framesPerSecond.load(std::memory_order_relaxed);
    if (full > 0) return full;
    const qint64 start = windowStartUs.load(std::memory_order_relaxed);
    if (start == 0 || nowUs - start < 200000) return 0;
    return double(windowFrames.load(std::memory_order_relaxed)) * 1e6 / double(nowUs - start);
  }

  // Counts one output frame at monotonic time `nowUs`.
  void countFrame(qint64 nowUs, bool key) {
    frames.fetch_add(1, std::memory_order_relaxed);
    if (key) keyFrames.fetch_add(1, std::memory_order_relaxed);
    const qint64 start = windowStartUs.load(std::memory_order_relaxed);
    const quint64 n = windowFrames.fetch_add(1, std::memory_order_relaxed) + 1;
    if (start == 0) {
      windowStartUs.store(nowUs, std::memory_order_relaxed);
      windowFrames.store(0, std::memory_order_relaxed);
    } else if (nowUs - start >= 1000000) {
      framesPerSecond.store(double(n) * 1e6 / double(nowUs - start), std::memory_order_relaxed);
      windowStartUs.store(nowUs, std::memory_order_relaxed);
      windowFrames.store(0, std::memory_order_relaxed);
    }
  }
};

}  // namespace webrtc
