#pragma once
#include <string>
#include <vector>

// The process's own arguments as wmain received them (before GoogleTest removes its flags).
const std::vector<std::wstring>& surecArgumanlari();
