#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The window tests run in-process without a display; the program's own
  // processes get the test's Xvfb.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication uygulama(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
