#pragma once
// Small helpers for using GStreamer from the Qt side: initialisation, owning
// pointers, posting to the main thread, and awaiting a GstPromise.
#define GST_USE_UNSTABLE_API 1
#include <gst/gst.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace webrtc::gst {

// Initialises GStreamer once and checks that `elements` exist; throws webrtc::Error.
void require(const std::vector<const char*>& elements);

struct ObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Ptr = std::unique_ptr<T, ObjectUnref>;

struct StructureFree {
  void operator()(GstStructure* s) const {
    if (s) gst_structure_free(s);
  }
};
using StructurePtr = std::unique_ptr<GstStructure, StructureFree>;

struct CapsUnref {
  void operator()(GstCaps* c) const {
    if (c) gst_caps_unref(c);
  }
};
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;

// Runs `f` on the Qt main thread, later. Safe from any thread.
inline void post(std::function<void()> f) {
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

// g_signal_connect with a shared_ptr as user data; the copy is released with
// the handler.
template <class T>
gulong connect(gpointer instance, const char* signal, GCallback callback, std::shared_ptr<T> data) {
  auto* copy = new std::shared_ptr<T>(std::move(data));
  return g_signal_connect_data(
      instance, signal, callback, copy,
      [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<T>*>(p); }, GConnectFlags(0));
}
template <class T>
T& data(gpointer userData) {
  return **static_cast<std::shared_ptr<T>*>(userData);
}
template <class T>
std::shared_ptr<T> shared(gpointer userData) {
  return *static_cast<std::shared_ptr<T>*>(userData);
}

QString errorText(const GError* error);

// A GstPromise a coroutine can co_await on the main thread. The reply is
// copied on GStreamer's thread and handed over through the event loop.
class Promise {
 public:
  // Copies share the one GstPromise (co_await may copy the awaitable).
  Promise();

  // The promise to give to GStreamer (borrowed; emitters take their own reference).
  GstPromise* get() const { return _promise.get(); }
  struct State;
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> h) noexcept;
  // The reply (may be empty); throws webrtc::Error when GStreamer reported a
  // failure or the promise ended without a reply.
  StructurePtr await_resume();

  std::weak_ptr<State> state() const { return _state; }
  // Makes the waiter fail with `why` (main thread), e.g. when the connection closes.
  static void cancel(const std::weak_ptr<State>& state, const QString& why);

 private:
  std::shared_ptr<State> _state;
  std::shared_ptr<GstPromise> _promise;
};

}  // namespace webrtc::gst
