#pragma once
// Reading JSON that clients send (hub arguments, API bodies): the shared
// readers, with the server's stricter rule for integers.

#include "protokol/JsonOku.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace GelenJson {

// Ids, kinds and counts may arrive as 2 or 2.0 depending on the client's JSON
// writer; 2.5, or a float too large to hold a whole number exactly, is not one.
template <class J>
std::optional<qint64> tamSayi(const J& j)
{
    // Past INT64_MAX the value wraps; callers range-check what they use.
    if (j.is_number_unsigned())
        return static_cast<qint64>(j.template get<std::uint64_t>());
    if (j.is_number_float()) {
        const double d = j.template get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) >= 9e15)
            return std::nullopt;
    }
    return JsonOku::tamsayi(j);
}

// The member `anahtar` read as above; none when it is missing or null.
template <class J>
std::optional<qint64> tamSayi(const J& nesne, const char* anahtar)
{
    const J* j = JsonOku::alan(nesne, anahtar);
    return j ? tamSayi(*j) : std::nullopt;
}

}  // namespace GelenJson
