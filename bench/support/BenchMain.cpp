#include <QGuiApplication>

#include <cstring>

#include <benchmark/benchmark.h>

#include "BenchChild.h"

// Every benchmark program runs with a Qt application on the offscreen platform, as
// the tests do, so run loops, timers, pictures and fonts work as in the application.
// A child process of a benchmark runs its own part instead (BenchChild).
int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], ossel::BenchChild::OPTION) == 0) {
    const auto child = ossel::BenchChild::find(argv[2]);
    return child != nullptr ? child(argc, argv) : 2;
  }
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
