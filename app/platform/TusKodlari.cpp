/*
 * Turns a key event into the W3C code name of the physical key under it. The per-OS fizikselTus
 * maps the toolkit's native scan code to a HID usage with the page bits set, and domTusKodu looks
 * that value up in a hash built once from the _tuslar table. A scan code fizikselTus cannot place,
 * or a usage with no table entry, yields none at either step, so such a key is never sent.
 */
#include "platform/TusKodlari.h"

#include <QKeyEvent>

#include <unordered_map>

namespace {
// ORs the keyboard usage page into the high half, so h(0x04) gives 0x00070004. That is the form
// fizikselTus returns and the form the lookup hash is keyed on.
constexpr quint32 h(quint32 kullanim) { return TusKodlari::hidSayfasi | kullanim; }
}  // namespace

const std::vector<std::pair<quint32, const char*>>& TusKodlari::_tuslar() {
  // A function-local static, built on the first call and kept for the life of the program.
  // domTusKodu copies it into a hash, so that lookup does not depend on the order of the entries.
  static const std::vector<std::pair<quint32, const char*>> t = {
      {h(0x29), "Escape"},
      {h(0x1E), "Digit1"},
      {h(0x1F), "Digit2"},
      {h(0x20), "Digit3"},
      {h(0x21), "Digit4"},
      {h(0x22), "Digit5"},
      {h(0x23), "Digit6"},
      {h(0x24), "Digit7"},
      {h(0x25), "Digit8"},
      {h(0x26), "Digit9"},
      {h(0x27), "Digit0"},
      {h(0x2D), "Minus"},
      {h(0x2E), "Equal"},
      {h(0x2A), "Backspace"},
      {h(0x2B), "Tab"},
      {h(0x14), "KeyQ"},
      {h(0x1A), "KeyW"},
      {h(0x08), "KeyE"},
      {h(0x15), "KeyR"},
      {h(0x17), "KeyT"},
      {h(0x1C), "KeyY"},
      {h(0x18), "KeyU"},
      {h(0x0C), "KeyI"},
      {h(0x12), "KeyO"},
      {h(0x13), "KeyP"},
      {h(0x2F), "BracketLeft"},
      {h(0x30), "BracketRight"},
      {h(0x28), "Enter"},
      {h(0xE0), "ControlLeft"},
      {h(0x04), "KeyA"},
      {h(0x16), "KeyS"},
      {h(0x07), "KeyD"},
      {h(0x09), "KeyF"},
      {h(0x0A), "KeyG"},
      {h(0x0B), "KeyH"},
      {h(0x0D), "KeyJ"},
      {h(0x0E), "KeyK"},
      {h(0x0F), "KeyL"},
      {h(0x33), "Semicolon"},
      {h(0x34), "Quote"},
      {h(0x35), "Backquote"},
      {h(0xE1), "ShiftLeft"},
      {h(0x31), "Backslash"},
      {h(0x1D), "KeyZ"},
      {h(0x1B), "KeyX"},
      {h(0x06), "KeyC"},
      {h(0x19), "KeyV"},
      {h(0x05), "KeyB"},
      {h(0x11), "KeyN"},
      {h(0x10), "KeyM"},
      {h(0x36), "Comma"},
      {h(0x37), "Period"},
      {h(0x38), "Slash"},
      {h(0xE5), "ShiftRight"},
      {h(0x55), "NumpadMultiply"},
      {h(0xE2), "AltLeft"},
      {h(0x2C), "Space"},
      {h(0x39), "CapsLock"},
      {h(0x3A), "F1"},
      {h(0x3B), "F2"},
      {h(0x3C), "F3"},
      {h(0x3D), "F4"},
      {h(0x3E), "F5"},
      {h(0x3F), "F6"},
      {h(0x40), "F7"},
      {h(0x41), "F8"},
      {h(0x42), "F9"},
      {h(0x43), "F10"},
      {h(0x53), "NumLock"},
      {h(0x47), "ScrollLock"},
      {h(0x5F), "Numpad7"},
      {h(0x60), "Numpad8"},
      {h(0x61), "Numpad9"},
      {h(0x56), "NumpadSubtract"},
      {h(0x5C), "Numpad4"},
      {h(0x5D), "Numpad5"},
      {h(0x5E), "Numpad6"},
      {h(0x57), "NumpadAdd"},
      {h(0x59), "Numpad1"},
      {h(0x5A), "Numpad2"},
      {h(0x5B), "Numpad3"},
      {h(0x62), "Numpad0"},
      {h(0x63), "NumpadDecimal"},
      {h(0x64), "IntlBackslash"},
      {h(0x44), "F11"},
      {h(0x45), "F12"},
      {h(0x58), "NumpadEnter"},
      {h(0xE4), "ControlRight"},
      {h(0x54), "NumpadDivide"},
      {h(0x46), "PrintScreen"},
      {h(0xE6), "AltRight"},
      {h(0x4A), "Home"},
      {h(0x52), "ArrowUp"},
      {h(0x4B), "PageUp"},
      {h(0x50), "ArrowLeft"},
      {h(0x4F), "ArrowRight"},
      {h(0x4D), "End"},
      {h(0x51), "ArrowDown"},
      {h(0x4E), "PageDown"},
      {h(0x49), "Insert"},
      {h(0x4C), "Delete"},
      {h(0xE3), "MetaLeft"},
      {h(0xE7), "MetaRight"},
      {h(0x65), "ContextMenu"},
  };
  return t;
}

std::optional<QString> TusKodlari::domTusKodu(quint32 fizikselTus) {
  // Built from _tuslar on the first call only. emplace keeps the first name if a key were listed
  // twice.
  static const std::unordered_map<quint32, QString> harita = [] {
    std::unordered_map<quint32, QString> m;
    for (const auto& [tus, ad] : _tuslar()) m.emplace(tus, QString::fromLatin1(ad));
    return m;
  }();
  // A bare usage without the page bits (0x04 rather than 0x00070004) misses here, because every
  // key stored carries hidSayfasi.
  const auto it = harita.find(fizikselTus);
  if (it == harita.end()) return std::nullopt;
  return it->second;
}

std::optional<QString> TusKodlari::olaydan(const QKeyEvent& olay) {
  // A native scan code that fizikselTus does not know stops here, and domTusKodu is not consulted.
  const auto tus = fizikselTus(olay.nativeScanCode());
  if (!tus) return std::nullopt;
  return domTusKodu(*tus);
}
