#pragma once
// What the app and the server agree on for the identity proof on the hub.
// Changing the label invalidates every signature: change both sides together.

#include <string>
#include <string_view>

namespace KimlikImzasi {

// Fixed 15-character ASCII label, ending in "|", that separates identity
// signatures from every other use of the device key.
inline constexpr std::string_view etiket = "zelvano-kimlik|";
static_assert(etiket.size() == 15 && etiket.back() == '|');

// The signed text: label, device number, "|", challenge (UTF-8, no separators).
inline std::string imzaliMetin(std::string_view cihazNo, std::string_view soru)
{
    std::string m;
    m.reserve(etiket.size() + cihazNo.size() + 1 + soru.size());
    m.append(etiket);
    m.append(cihazNo);
    m.push_back('|');
    m.append(soru);
    return m;
}

}  // namespace KimlikImzasi
