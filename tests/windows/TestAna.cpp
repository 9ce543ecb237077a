/*
 * Copies the process arguments before GoogleTest consumes its own flags, then runs every
 * registered test.
 */
#include "TestAna.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::wstring> gArgumanlar;
}

const std::vector<std::wstring>& surecArgumanlari() { return gArgumanlar; }

int wmain(int argc, wchar_t** argv) {
  // Must precede InitGoogleTest, which removes recognised flags from argv.
  gArgumanlar.assign(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
