/*
 * Maps alias names to factories that rebuild records from values. revive() reads the alias with
 * aliasOf(), looks up its factory and calls it, and each step that fails ends in null. The table
 * needs no lock because each thread has its own, so aliases must be registered on the thread that
 * revives.
 */
#include "platform/ClassAliasRegistry.h"

#include <exception>
#include <unordered_map>

namespace ossel {

struct ClassAliasRegistry::Impl {
  std::unordered_map<std::string, Factory> factories;
};

ClassAliasRegistry::ClassAliasRegistry() : _impl(std::make_unique<Impl>()) {}
ClassAliasRegistry::~ClassAliasRegistry() = default;

ClassAliasRegistry& ClassAliasRegistry::instance() {
  thread_local ClassAliasRegistry registry;
  return registry;
}

void ClassAliasRegistry::registerClassAlias(const std::string& alias, Factory factory) {
  // A second registration of the same alias replaces the first.
  _impl->factories.insert_or_assign(alias, std::move(factory));
}

bool ClassAliasRegistry::isRegistered(const std::string& alias) const {
  return _impl->factories.contains(alias);
}

std::optional<std::string> ClassAliasRegistry::aliasOf(const Value& value) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(ALIAS_FIELD);
  if (found == value.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::shared_ptr<Record> ClassAliasRegistry::revive(const Value& value) const {
  const auto alias = aliasOf(value);
  if (!alias) return nullptr;
  const auto found = _impl->factories.find(*alias);
  // An alias registered with an empty factory counts as registered, yet revives to null.
  if (found == _impl->factories.end() || !found->second) return nullptr;
  try {
    return found->second(value);
  } catch (const std::exception&) {
    // A record whose fields do not fit its class is not revived; the caller sees null.
    return nullptr;
  }
}

}  // namespace ossel
