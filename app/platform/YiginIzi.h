#pragma once
#include <QString>

// The calling thread's stack as text, one frame a line (for error reports).
// Defined once per OS.
namespace YiginIzi {
QString al();
}
