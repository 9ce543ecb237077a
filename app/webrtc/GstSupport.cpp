#include "webrtc/GstSupport.h"

#include "webrtc/Error.h"

#include <mutex>

namespace webrtc::gst {

void require(const std::vector<const char*>& elements) {
  static std::once_flag once;
  static bool ok = false;
  static QString failure;
  std::call_once(once, [] {
    GError* error = nullptr;
    ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok) failure = errorText(error);
    if (error) g_error_free(error);
  });
  if (!ok) throw Error("GStreamer could not be initialised: " + failure.toStdString());
  for (const char* name : elements) {
    GstElementFactory* f = gst_element_factory_find(name);
    if (!f) throw Error(std::string("GStreamer element missing: ") + name);
    gst_object_unref(f);
  }
}

QString errorText(const GError* error) {
  return error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

struct Promise::State {
  bool done = false;  // main thread
  StructurePtr reply;
  QString error;
  QString cancelled;  // main thread; wins over a reply still on its way
  std::coroutine_handle<> waiter;
  std::atomic<bool> answered{false};  // any thread

  void complete(StructurePtr r, QString e) {
    if (done) return;
    done = true;
    reply = cancelled.isEmpty() ? std::move(r) : nullptr;
    error = cancelled.isEmpty() ? std::move(e) : cancelled;
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
};

namespace {
using StateRef = std::shared_ptr<Promise::State>;

void changed(GstPromise* promise, gpointer userData) {
  StateRef state = *static_cast<StateRef*>(userData);
  if (state->answered.exchange(true)) return;
  const GstPromiseResult result = gst_promise_wait(promise);
  StructurePtr copy;
  QString error;
  if (result == GST_PROMISE_RESULT_REPLIED) {
    if (const GstStructure* reply = gst_promise_get_reply(promise)) {
      if (gst_structure_has_field(reply, "error")) {
        GError* e = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &e, nullptr);
        error = errorText(e);
        if (e) g_error_free(e);
      } else {
        copy.reset(gst_structure_copy(reply));
      }
    }
  } else {
    error = result == GST_PROMISE_RESULT_EXPIRED ? QStringLiteral("operation expired")
                                                 : QStringLiteral("operation interrupted");
  }
  auto* raw = copy.release();
  post([state, raw, error] { state->complete(StructurePtr(raw), error); });
}

void released(gpointer userData) {
  auto* ref = static_cast<StateRef*>(userData);
  StateRef state = *ref;
  delete ref;
  // Freed without an answer (the element shut down).
  if (!state->answered.exchange(true))
    post([state] { state->complete(nullptr, QStringLiteral("operation abandoned")); });
}
}  // namespace

Promise::Promise()
    : _state(std::make_shared<State>()),
      _promise(gst_promise_new_with_change_func(changed, new StateRef(_state), released),
               [](GstPromise* p) { gst_promise_unref(p); }) {}

void Promise::cancel(const std::weak_ptr<State>& weak, const QString& why) {
  auto state = weak.lock();
  if (!state || state->done) return;
  // The waiter may belong to an object about to go: whatever GStreamer
  // answers now, the waiter sees the cancellation.
  state->cancelled = why;
  if (!state->answered.exchange(true)) post([state, why] { state->complete(nullptr, why); });
}

bool Promise::await_ready() const noexcept { return _state->done; }
void Promise::await_suspend(std::coroutine_handle<> h) noexcept { _state->waiter = h; }

StructurePtr Promise::await_resume() {
  if (!_state->error.isEmpty()) throw Error(_state->error.toStdString());
  return std::move(_state->reply);
}

}  // namespace webrtc::gst
