/*
 * Pairs W3C code names with Linux evdev key codes so keys can be translated in both directions.
 * Name-to-code goes through a hash built once from the table. Code-to-name walks the table itself.
 * Both directions give none for anything that is not listed.
 */
#include "platform/linux/EvdevTuslari.h"

#include <linux/input-event-codes.h>

#include <QHash>

const std::vector<EvdevTuslari::Girdi>& EvdevTuslari::tablo() {
  // Holds the same names in the same order as TusKodlari::_tuslar, so every name that side can
  // produce has an evdev code here. Some names map to kernel codes with other labels, such as
  // PrintScreen to KEY_SYSRQ and ContextMenu to KEY_COMPOSE. The table is built on first use and
  // kept for the life of the program.
  static const std::vector<Girdi> t = {
      {"Escape", KEY_ESC},
      {"Digit1", KEY_1},
      {"Digit2", KEY_2},
      {"Digit3", KEY_3},
      {"Digit4", KEY_4},
      {"Digit5", KEY_5},
      {"Digit6", KEY_6},
      {"Digit7", KEY_7},
      {"Digit8", KEY_8},
      {"Digit9", KEY_9},
      {"Digit0", KEY_0},
      {"Minus", KEY_MINUS},
      {"Equal", KEY_EQUAL},
      {"Backspace", KEY_BACKSPACE},
      {"Tab", KEY_TAB},
      {"KeyQ", KEY_Q},
      {"KeyW", KEY_W},
      {"KeyE", KEY_E},
      {"KeyR", KEY_R},
      {"KeyT", KEY_T},
      {"KeyY", KEY_Y},
      {"KeyU", KEY_U},
      {"KeyI", KEY_I},
      {"KeyO", KEY_O},
      {"KeyP", KEY_P},
      {"BracketLeft", KEY_LEFTBRACE},
      {"BracketRight", KEY_RIGHTBRACE},
      {"Enter", KEY_ENTER},
      {"ControlLeft", KEY_LEFTCTRL},
      {"KeyA", KEY_A},
      {"KeyS", KEY_S},
      {"KeyD", KEY_D},
      {"KeyF", KEY_F},
      {"KeyG", KEY_G},
      {"KeyH", KEY_H},
      {"KeyJ", KEY_J},
      {"KeyK", KEY_K},
      {"KeyL", KEY_L},
      {"Semicolon", KEY_SEMICOLON},
      {"Quote", KEY_APOSTROPHE},
      {"Backquote", KEY_GRAVE},
      {"ShiftLeft", KEY_LEFTSHIFT},
      {"Backslash", KEY_BACKSLASH},
      {"KeyZ", KEY_Z},
      {"KeyX", KEY_X},
      {"KeyC", KEY_C},
      {"KeyV", KEY_V},
      {"KeyB", KEY_B},
      {"KeyN", KEY_N},
      {"KeyM", KEY_M},
      {"Comma", KEY_COMMA},
      {"Period", KEY_DOT},
      {"Slash", KEY_SLASH},
      {"ShiftRight", KEY_RIGHTSHIFT},
      {"NumpadMultiply", KEY_KPASTERISK},
      {"AltLeft", KEY_LEFTALT},
      {"Space", KEY_SPACE},
      {"CapsLock", KEY_CAPSLOCK},
      {"F1", KEY_F1},
      {"F2", KEY_F2},
      {"F3", KEY_F3},
      {"F4", KEY_F4},
      {"F5", KEY_F5},
      {"F6", KEY_F6},
      {"F7", KEY_F7},
      {"F8", KEY_F8},
      {"F9", KEY_F9},
      {"F10", KEY_F10},
      {"NumLock", KEY_NUMLOCK},
      {"ScrollLock", KEY_SCROLLLOCK},
      {"Numpad7", KEY_KP7},
      {"Numpad8", KEY_KP8},
      {"Numpad9", KEY_KP9},
      {"NumpadSubtract", KEY_KPMINUS},
      {"Numpad4", KEY_KP4},
      {"Numpad5", KEY_KP5},
      {"Numpad6", KEY_KP6},
      {"NumpadAdd", KEY_KPPLUS},
      {"Numpad1", KEY_KP1},
      {"Numpad2", KEY_KP2},
      {"Numpad3", KEY_KP3},
      {"Numpad0", KEY_KP0},
      {"NumpadDecimal", KEY_KPDOT},
      {"IntlBackslash", KEY_102ND},
      {"F11", KEY_F11},
      {"F12", KEY_F12},
      {"NumpadEnter", KEY_KPENTER},
      {"ControlRight", KEY_RIGHTCTRL},
      {"NumpadDivide", KEY_KPSLASH},
      {"PrintScreen", KEY_SYSRQ},
      {"AltRight", KEY_RIGHTALT},
      {"Home", KEY_HOME},
      {"ArrowUp", KEY_UP},
      {"PageUp", KEY_PAGEUP},
      {"ArrowLeft", KEY_LEFT},
      {"ArrowRight", KEY_RIGHT},
      {"End", KEY_END},
      {"ArrowDown", KEY_DOWN},
      {"PageDown", KEY_PAGEDOWN},
      {"Insert", KEY_INSERT},
      {"Delete", KEY_DELETE},
      {"MetaLeft", KEY_LEFTMETA},
      {"MetaRight", KEY_RIGHTMETA},
      {"ContextMenu", KEY_COMPOSE},
  };
  return t;
}

namespace {
const QHash<QString, int>& adlar() {
  // Built once on the first lookup. insert overwrites, so a name listed twice would keep its last
  // code; every name here is listed once.
  static const QHash<QString, int> m = [] {
    QHash<QString, int> r;
    // fromLatin1 is enough because every name in the table is plain ASCII.
    for (const auto& g : EvdevTuslari::tablo()) r.insert(QString::fromLatin1(g.ad), g.kod);
    return r;
  }();
  return m;
}
}  // namespace

std::optional<int> EvdevTuslari::kod(const QString& ad) {
  // The match is exact and case-sensitive: "KeyQ" gives KEY_Q, while "keyq" or "Q" gives none.
  const auto it = adlar().constFind(ad);
  if (it == adlar().constEnd()) return std::nullopt;
  return *it;
}

std::optional<QString> EvdevTuslari::ad(int kod) {
  // A linear scan in table order, returning the first entry whose code matches. A code that is not
  // listed, such as a media key, falls through to none.
  for (const auto& g : tablo())
    if (g.kod == kod) return QString::fromLatin1(g.ad);
  return std::nullopt;
}
