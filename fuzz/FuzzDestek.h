#pragma once
// Small helpers shared by the harnesses.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace FuzzDestek {

inline QByteArray bayt(const uint8_t* veri, size_t boyut) {
  return QByteArray(reinterpret_cast<const char*>(veri), qsizetype(boyut));
}
inline QString utf8(const uint8_t* veri, size_t boyut) {
  return QString::fromUtf8(reinterpret_cast<const char*>(veri), qsizetype(boyut));
}

// A broken promise of the code under test: libFuzzer keeps the input.
[[noreturn]] inline void ihlal(const char* neden) {
  std::fprintf(stderr, "property violated: %s\n", neden);
  std::abort();
}
inline void sart(bool kosul, const char* neden) {
  if (!kosul) ihlal(neden);
}

// Nesting depth of a tree (a scalar is 0, [] is 1), walked without recursion.
template <class J>
int derinlik(const J& kok) {
  int enDerin = 0;
  std::vector<std::pair<const J*, int>> yigin{{&kok, 0}};
  while (!yigin.empty()) {
    const auto [j, d] = yigin.back();
    yigin.pop_back();
    if (!j->is_structured()) continue;
    if (d + 1 > enDerin) enDerin = d + 1;
    for (const auto& c : *j) yigin.push_back({&c, d + 1});
  }
  return enDerin;
}

// Whether every number in the tree is finite: JSON text cannot carry the others
// (they are written as null), so values holding them do not survive a round trip.
template <class J>
bool sonluMu(const J& kok) {
  std::vector<const J*> yigin{&kok};
  while (!yigin.empty()) {
    const J* j = yigin.back();
    yigin.pop_back();
    if (j->is_number_float() && !std::isfinite(j->template get<double>())) return false;
    if (j->is_structured())
      for (const auto& c : *j) yigin.push_back(&c);
  }
  return true;
}

}  // namespace FuzzDestek
