#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // ICE only on loopback: no packet of these tests leaves the machine.
  qputenv("ZELVANO_ICE_ADRESLERI", "127.0.0.1");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
