/*
 * Keeps a name-to-function table that BenchChild objects fill as they are constructed, and writes
 * report lines to the descriptor whose number an environment variable holds.
 */
#include "BenchChild.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace ossel {

namespace {

std::map<std::string, BenchChild::Main>& registry() {
  // Built on the first call, so namespace-scope BenchChild objects in other files can register
  // whatever the initialisation order.
  static std::map<std::string, BenchChild::Main> children;
  return children;
}

}  // namespace

BenchChild::BenchChild(const char* name, Main main) { registry()[name] = main; }

void BenchChild::reportAndWait(const char* reportVariable) {
  if (const char* fd = std::getenv(reportVariable)) {
    constexpr char LINE[] = "done\n";
    [[maybe_unused]] const auto written = ::write(std::atoi(fd), LINE, sizeof LINE - 1);
  }
  // Two minutes bound the life of a child nobody ends; _Exit then skips static destructors and
  // exit handlers.
  std::this_thread::sleep_for(std::chrono::minutes(2));
  std::_Exit(0);
}

BenchChild::Main BenchChild::find(const std::string& name) {
  const auto found = registry().find(name);
  return found != registry().end() ? found->second : nullptr;
}

void BenchChild::report(const char* variable, const std::string& line) {
  const char* fd = std::getenv(variable);
  if (fd == nullptr) return;
  const std::string text = line + "\n";
  [[maybe_unused]] const auto written = ::write(std::atoi(fd), text.data(), text.size());
}

}  // namespace ossel
