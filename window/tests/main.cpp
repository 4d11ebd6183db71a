// The window tests run on Qt's offscreen platform, so that they need no
// display and `ctest` alone runs them; KALMORA_TEST_PLATFORM names another
// (xcb under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QByteArray platform = qgetenv("KALMORA_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
