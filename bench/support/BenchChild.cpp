#include "BenchChild.h"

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

}  // namespace ossel
