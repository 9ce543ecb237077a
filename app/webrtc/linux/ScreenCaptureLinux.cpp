#include "webrtc/ScreenCapture.h"

#include <algorithm>

namespace webrtc::capture {

std::vector<const char*> requiredElements() { return {"ximagesrc", "capsfilter"}; }

GstElement* create(const ScreenSource& source, QString* error) {
  // 4:2:0 encoders need even sizes; the last odd row or column is left out.
  const int width = source.width & ~1;
  const int height = source.height & ~1;
  if (width < 2 || height < 2 || source.x < 0 || source.y < 0) {
    if (error) *error = QStringLiteral("invalid capture rectangle");
    return nullptr;
  }
  const int fps = std::clamp(source.maxFps, 1, 60);

  GstElement* bin = gst_bin_new("capture");
  GstElement* src = gst_element_factory_make("ximagesrc", "capture_src");
  GstElement* filter = gst_element_factory_make("capsfilter", "capture_caps");
  if (!src || !filter) {
    if (src) gst_object_unref(src);
    if (filter) gst_object_unref(filter);
    gst_object_unref(bin);
    if (error) *error = QStringLiteral("ximagesrc missing");
    return nullptr;
  }
  if (!source.display.isEmpty()) g_object_set(src, "display-name", source.display.toUtf8().constData(), nullptr);
  // Damage tracking delivers only changed regions on some servers and stalls
  // on static screens; whole frames at a fixed rate keep latency even.
  g_object_set(src, "use-damage", FALSE, "show-pointer", source.drawCursor ? TRUE : FALSE, "startx",
               guint(source.x), "starty", guint(source.y), "endx", guint(source.x + width - 1), "endy",
               guint(source.y + height - 1), nullptr);
  gst::CapsPtr caps(gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, fps, 1, nullptr));
  g_object_set(filter, "caps", caps.get(), nullptr);

  gst_bin_add_many(GST_BIN(bin), src, filter, nullptr);
  gst_element_link(src, filter);
  GstPad* pad = gst_element_get_static_pad(filter, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
  gst_object_unref(pad);
  return bin;
}

}  // namespace webrtc::capture
