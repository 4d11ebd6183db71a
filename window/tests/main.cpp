// The window tests run on Qt's offscreen platform, so that they need no
// display and `ctest` alone runs them.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
