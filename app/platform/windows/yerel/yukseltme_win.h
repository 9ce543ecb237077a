#pragma once
// Qt-free elevation facts of this process, so they can be built with mingw-w64
// and tested under Wine.
#include <optional>
#include <string>

namespace yukseltme_win {

// Whether the process token is elevated (TokenElevation); none when the token
// cannot be opened or read.
std::optional<bool> yukseltilmisMi();

// Full path of this process's executable; empty when it cannot be read.
std::wstring kendiYolu();

}  // namespace yukseltme_win
