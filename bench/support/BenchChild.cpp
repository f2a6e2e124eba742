#include "BenchChild.h"

#include <unistd.h>

#include <cstdlib>
#include <map>

namespace ossel {

namespace {

std::map<std::string, BenchChild::Main>& registry() {
  static std::map<std::string, BenchChild::Main> children;
  return children;
}

}  // namespace

BenchChild::BenchChild(const char* name, Main main) { registry()[name] = main; }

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
