#include "platform/YiginIzi.h"

// Symbolised stacks need the debug help library and the program's symbols;
// the report carries none on Windows.
QString YiginIzi::al() { return {}; }
