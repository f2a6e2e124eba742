#pragma once

#include <string>

namespace ossel {

// A part of a benchmark program that runs as a process of its own:
// "<program> --bench-child NAME" runs the function registered under NAME, with the
// platform the environment names, instead of the benchmarks.
class BenchChild {
 public:
  using Main = int (*)(int argc, char** argv);
  static constexpr const char* OPTION = "--bench-child";

  BenchChild(const char* name, Main main);
  // Null when nothing is registered under the name.
  static Main find(const std::string& name);
  // Writes one line to the pipe the parent named in the environment variable.
  static void report(const char* variable, const std::string& line);
  // In the child: one line to the report pipe named by the environment variable
  // (BenchProcess::waitForReport returns then), after which the child waits to be
  // ended, so that the parent can read what it needs of it.
  [[noreturn]] static void reportAndWait(const char* reportVariable);
};

}  // namespace ossel
