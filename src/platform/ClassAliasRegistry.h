#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Record.h"
#include "platform/Value.h"

namespace ossel {

// Per-thread table of record aliases: a value whose "$alias" field names a
// registered alias is rebuilt as an object of that class.
class ClassAliasRegistry {
 public:
  static constexpr const char* ALIAS_FIELD = "$alias";
  using Factory = std::function<std::shared_ptr<Record>(const Value&)>;

  static ClassAliasRegistry& instance();  // the calling thread's registry

  void registerClassAlias(const std::string& alias, Factory factory);
  [[nodiscard]] bool isRegistered(const std::string& alias) const;
  // The alias a value carries, if any.
  static std::optional<std::string> aliasOf(const Value& value);
  // Rebuilds the record a value holds; null when it carries no registered alias.
  [[nodiscard]] std::shared_ptr<Record> revive(const Value& value) const;

 private:
  struct Impl;
  ClassAliasRegistry();
  std::unique_ptr<Impl> _impl;

 public:
  ~ClassAliasRegistry();
};

}  // namespace ossel
