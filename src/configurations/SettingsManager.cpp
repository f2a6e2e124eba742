/*
 * Reads and writes named settings through a key-value store, with an in-memory map for the writes
 * that failed. A read looks in the map first and then in the store. The public writers go through
 * store(), which either persists the value and then retries the kept ones, or puts the new value
 * in the map. Failures to open or write are logged and become a null or false result.
 */
#include "configurations/SettingsManager.h"

#include <exception>

#include "configurations/OsselConfig.h"
#include "platform/IntegerFit.h"
#include "platform/StorageDirectory.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

thread_local std::unique_ptr<SettingsManager> threadInstance;

// A stored counter that is not a 32-bit number (damaged, or past its range) counts 0.
std::int32_t asCounter(const Value& value) { return IntegerFit::of<std::int32_t>(value).value_or(0); }

}  // namespace

SettingsManager& SettingsManager::getInstance() {
  if (!threadInstance) threadInstance = std::make_unique<SettingsManager>(storeFile());
  return *threadInstance;
}

// Ends the life of the object that earlier getInstance() calls returned by reference, and with it
// the values held only in _unsaved.
void SettingsManager::resetInstance() { threadInstance.reset(); }

bool SettingsManager::hasInstance() { return threadInstance != nullptr; }

std::filesystem::path SettingsManager::storeFile() {
  return StorageDirectory::root() / OsselConfig::DEFAULT_SO;
}

SettingsManager::SettingsManager(const std::filesystem::path& file) {
  try {
    // When this throws, _store stays null and the object is still usable: writes land in _unsaved
    // and reads find them there.
    _store = std::make_unique<KeyValueStore>(file);
  } catch (const std::exception& error) {
    DebugLog::log(std::string("settings store could not be opened: ") + error.what());
  }
}

Value SettingsManager::storedValue(const std::string& name) const {
  // The kept value must win, because the store may still hold an older one under the same key.
  if (const auto unsaved = _unsaved.find(name); unsaved != _unsaved.end()) return unsaved->second;
  if (!_store) return nullptr;
  return _store->get(name).value_or(Value(nullptr));
}

bool SettingsManager::persist(const std::string& name, const Value& val) {
  if (!_store) return false;
  try {
    return _store->set(name, val);
  } catch (const std::exception& error) {
    DebugLog::log(std::string("settings store refused a write: ") + error.what());
    return false;
  }
}

bool SettingsManager::store(const std::string& name, const Value& val) {
  if (!persist(name, val)) {
    _unsaved[name] = val;
    return false;
  }
  // A value kept from an earlier failure is now older than the stored one; left here,
  // persistUnsaved() would write it over the new one.
  _unsaved.erase(name);
  persistUnsaved();
  return true;
}

void SettingsManager::persistUnsaved() {
  while (!_unsaved.empty()) {
    const auto kept = _unsaved.begin();
    // Erasing only after a successful write means that a failure here leaves this value and the
    // remaining ones for the next attempt.
    if (!persist(kept->first, kept->second)) return;
    _unsaved.erase(kept);
  }
}

Value SettingsManager::getProperty(const std::string& name, const Value& val) {
  Value stored = storedValue(name);
  if (!stored.is_null()) return stored;
  // The result can be ignored: after a failed write the default sits in _unsaved, so later reads
  // still find it.
  store(name, val);
  return val;
}

bool SettingsManager::saveProperty(const std::string& name, const Value& val) {
  return store(name, val);
}

bool SettingsManager::saveChoice(const std::string& name, const Value& val) {
  if (store(name, val)) return true;
  if (_choiceNotSaved) _choiceNotSaved(_store && _store->lastFailureFoundNoRoom());
  return false;
}

bool SettingsManager::isSet(const std::string& name) const { return !storedValue(name).is_null(); }

std::int32_t SettingsManager::counter(const std::string& name) {
  // Reading an unset counter stores 0 for it. A stored text also counts 0 but is not rewritten
  // until the counter is next stored.
  return asCounter(getProperty(name, 0));
}

void SettingsManager::addSnippetCount(std::int32_t val) {
  const std::int32_t total = IntegerFit::addClamped(counter(KEY_SNIPPET_COUNT), val);
  store(KEY_SNIPPET_COUNT, total);
}

std::int32_t SettingsManager::getSnippetCount() { return counter(KEY_SNIPPET_COUNT); }
std::int32_t SettingsManager::getNuggetCount() { return counter(KEY_NUGGET_COUNT); }
std::int32_t SettingsManager::getConceptCount() { return counter(KEY_CONCEPT_COUNT); }
std::int32_t SettingsManager::getSubConceptCount() { return counter(KEY_SUB_CONCEPT_COUNT); }

}  // namespace ossel
