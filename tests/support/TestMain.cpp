#include <QGuiApplication>

#include <gtest/gtest.h>

#include "platform/ApplicationDirectory.h"

// Every test program runs with a Qt application on the offscreen platform, so the
// run loops, timers, pictures and fonts work as they do in the application.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
