/*
 * Builds a GStreamer bin that captures a screen rectangle on Windows and offers it through one
 * "src" ghost pad as raw video at a capped frame rate. The rectangle is rounded down to even sizes
 * and mapped to the monitor that holds it. It is then cropped relative to that monitor's origin,
 * either by the source's own crop properties or, without them, by an added videocrop element. On
 * failure it returns null and writes a message when error is given.
 */
#include "webrtc/ScreenCapture.h"

#include <algorithm>

#include <windows.h>

namespace webrtc::capture {

// videocrop is only instantiated when the capture source lacks crop properties.
std::vector<const char*> requiredElements() { return {"d3d11screencapturesrc", "capsfilter", "videocrop"}; }

namespace {
// Lets create probe for optional source properties before setting them.
bool hasProperty(GstElement* e, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(e), name) != nullptr;
}
}  // namespace

GstElement* create(const ScreenSource& source, QString* error) {
  // Clearing bit 0 rounds down to even: 1365 becomes 1364.
  const int width = source.width & ~1;
  const int height = source.height & ~1;
  if (width < 2 || height < 2) {
    if (error) *error = QStringLiteral("invalid capture rectangle");
    return nullptr;
  }
  // Out-of-range rates go to the nearest end: 0 gives 1, 120 gives 60.
  const int fps = std::clamp(source.maxFps, 1, 60);

  // The monitor holding the rectangle; the crop is relative to its origin.
  RECT want{source.x, source.y, source.x + width, source.y + height};
  // MONITOR_DEFAULTTONEAREST returns a monitor even for a rectangle outside all of them.
  HMONITOR monitor = MonitorFromRect(&want, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) {
    if (error) *error = QStringLiteral("no monitor at the capture rectangle");
    return nullptr;
  }
  // Example: monitor left 1920, source.x 2020 gives left 100; a rectangle starting before the
  // monitor is clamped to its edge.
  const int left = std::max(0, source.x - int(info.rcMonitor.left));
  const int top = std::max(0, source.y - int(info.rcMonitor.top));
  const int monitorWidth = info.rcMonitor.right - info.rcMonitor.left;
  const int monitorHeight = info.rcMonitor.bottom - info.rcMonitor.top;

  GstElement* bin = gst_bin_new("capture");
  GstElement* src = gst_element_factory_make("d3d11screencapturesrc", "capture_src");
  GstElement* filter = gst_element_factory_make("capsfilter", "capture_caps");
  if (!src || !filter) {
    if (src) gst_object_unref(src);
    if (filter) gst_object_unref(filter);
    gst_object_unref(bin);
    if (error) *error = QStringLiteral("d3d11screencapturesrc missing");
    return nullptr;
  }
  g_object_set(src, "monitor-handle", guint64(reinterpret_cast<quintptr>(monitor)), "show-cursor",
               source.drawCursor ? TRUE : FALSE, nullptr);
  gst_bin_add_many(GST_BIN(bin), src, filter, nullptr);

  GstElement* last = src;
  // A rectangle covering the whole monitor needs no crop at all.
  const bool whole = left == 0 && top == 0 && width == monitorWidth && height == monitorHeight;
  if (!whole && hasProperty(src, "crop-width")) {
    g_object_set(src, "crop-x", guint(left), "crop-y", guint(top), "crop-width", guint(width), "crop-height",
                 guint(height), nullptr);
  } else if (!whole) {
    GstElement* crop = gst_element_factory_make("videocrop", "capture_crop");
    // Example: monitor width 1920, left 100, width 1280 gives right 540.
    g_object_set(crop, "left", left, "top", top, "right", std::max(0, monitorWidth - left - width), "bottom",
                 std::max(0, monitorHeight - top - height), nullptr);
    gst_bin_add(GST_BIN(bin), crop);
    gst_element_link(src, crop);
    last = crop;
  }
  // System memory: the encoders downstream are software encoders.
  gst::CapsPtr caps(gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, fps, 1, nullptr));
  g_object_set(filter, "caps", caps.get(), nullptr);
  // last is src, or the crop element when one was added.
  gst_element_link(last, filter);

  GstPad* pad = gst_element_get_static_pad(filter, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
  gst_object_unref(pad);
  return bin;
}

}  // namespace webrtc::capture
