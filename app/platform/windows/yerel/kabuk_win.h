#pragma once
// Qt-free program start through the Windows shell (ShellExecuteExW), so it can
// be built with mingw-w64 and tested under Wine.
#include <optional>
#include <string>
#include <vector>

namespace kabuk_win {

// Starts `dosya` with `argumanlar` (each quoted by tirnak_win.h) with the shell
// verb `fiil` ("open", "runas"), in `calismaDizini` when given, with a hidden
// window when `gizli`. True when the shell started it; false when it failed or
// the user refused the elevation prompt.
bool baslat(const std::wstring& dosya, const std::vector<std::wstring>& argumanlar,
            const std::optional<std::wstring>& calismaDizini, const std::wstring& fiil, bool gizli);

// The start with administrator rights as a worker thread makes it: COM
// apartment-threaded without OLE1 DDE for the shell, `baslat` with "runas", COM
// released again. Runs on the calling thread, which must be a fresh worker.
bool ayriIsteBaslat(const std::wstring& dosya, const std::vector<std::wstring>& argumanlar, bool gizli);

}  // namespace kabuk_win
