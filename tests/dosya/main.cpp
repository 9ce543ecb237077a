#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The clipboard tests need a GUI application; none of them may touch a real display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication uygulama(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
