#pragma once
// Quoting of arguments by the rules Windows programs use to split their command
// line (CommandLineToArgvW and the C runtime). Header-only and free of Windows
// headers: the Windows start uses it, and the same rules are tested on every
// platform.
#include <algorithm>
#include <string>
#include <vector>

namespace tirnak_win {

// One argument as it must appear on a command line so that the program gets it
// back unchanged.
template <typename C>
std::basic_string<C> tirnakla(const std::basic_string<C>& arguman) {
  const auto ayirici = [](C c) { return c == C(' ') || c == C('\t') || c == C('"'); };
  if (!arguman.empty() && std::none_of(arguman.begin(), arguman.end(), ayirici)) return arguman;
  std::basic_string<C> s;
  s.reserve(arguman.size() + 2);
  s.push_back(C('"'));
  // Backslashes mean something only in front of a double quote (and in front of
  // the closing quote we add): there each one is doubled.
  size_t tersBolu = 0;
  for (const C c : arguman) {
    if (c == C('\\')) {
      ++tersBolu;
      continue;
    }
    if (c == C('"')) {
      s.append(tersBolu * 2 + 1, C('\\'));
    } else {
      s.append(tersBolu, C('\\'));
    }
    s.push_back(c);
    tersBolu = 0;
  }
  s.append(tersBolu * 2, C('\\'));
  s.push_back(C('"'));
  return s;
}

// The parameter text of a start: every argument quoted, joined with single blanks.
template <typename C>
std::basic_string<C> parametreMetni(const std::vector<std::basic_string<C>>& argumanlar) {
  std::basic_string<C> s;
  for (size_t i = 0; i < argumanlar.size(); ++i) {
    if (i) s.push_back(C(' '));
    s += tirnakla(argumanlar[i]);
  }
  return s;
}

}  // namespace tirnak_win
