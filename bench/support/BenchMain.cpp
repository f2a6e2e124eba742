#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Every benchmark program runs with a Qt application on the offscreen platform, as
// the tests do, so run loops, timers, pictures and fonts work as in the application.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
