/*
 * Brings the worker's data service up as a chain of callbacks: wait for the store's signal, read
 * the device account, create or complete it where needed, seed the domains, then record the new
 * settings or recover lost ones. Two results leave this chain independently, the account through
 * answerAccount and the state of the data service through processDone, and each is latched so that
 * a later one is dropped. The account request may come before or after the account is known;
 * whichever comes first waits in a member. start must run before the other steps, because they use
 * the store pointer it sets.
 */
#include "workers/WorkerStartUp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "configurations/OsselConfig.h"
#include "manager/SettingsManager.h"
#include "platform/IntegerFit.h"
#include "utils/DebugLog.h"
#include "utils/InfobaseFiles.h"
#include "utils/Utils.h"
#include "workers/WorkerInfobaseExport.h"
#include "workers/WorkerPixieFiles.h"

namespace ossel {

namespace {

constexpr int TRAY = 0;
constexpr int SNIPPET = 2;
constexpr bool SOUND_ON = true;
constexpr double SOUND_VOLUME = 0.5;
constexpr const char* KEY_SOUNDS = "sounds";
// The order by id matters when two rows share a name: seedingSettingsOf takes the first match, so
// the lowest id wins.
constexpr const char* SELECT_SETTINGS_ROWS = "select * from mainApp where nDomainId=5 order by nId;";

// The on/off rows: their ids are kept in the worker's run-time state and under a
// settings key, so the main thread can find them.
struct ToggleRow {
  const char* name;
  const char* key;
  std::int32_t* runtimeId;
};

// The one table that ties a row's label to its settings key and run-time id. The other functions
// find toggle rows by comparing names with it, so a label that differs from the seeded row's name
// makes that row count as an ordinary one and leaves its id unsaved.
std::array<ToggleRow, 5> toggleRows() {
  return {{{OsselConfig::SETTINGS_LABEL_HELP_TUTORIAL, SettingsManager::KEY_ENABLE_DISABLE_SNIPPET_ID,
            &OsselConfig::TUTORIAL_ENABLEDISABLE_SNIPPETID},
           {OsselConfig::SETTINGS_LABEL_SOUNDS_SEARCH, SettingsManager::KEY_SOUND_SEARCH_SFX_SNIPPET_ID,
            &OsselConfig::SOUND_SFX_SEARCH_SNIPPETID},
           {OsselConfig::SETTINGS_LABEL_SOUNDS_RURARUD, SettingsManager::KEY_SOUND_ROULETTE_SFX_SNIPPET_ID,
            &OsselConfig::SOUND_SFX_ROULETTE_SNIPPETID},
           {OsselConfig::SETTINGS_LABEL_SOUNDS_CLICK, SettingsManager::KEY_SOUND_GENERAL_SFX_SNIPPET_ID,
            &OsselConfig::SOUND_SFX_GENERAL_SNIPPETID},
           {OsselConfig::SETTINGS_LABEL_NOTIFICATIONS_ACCEPT, SettingsManager::KEY_NOTIFICATION_SNIPPET_ID,
            &OsselConfig::NOTIFICATION_SNIPPETID}}};
}

// A stored value of another type reads as an empty string, so callers treat it like an unset one.
std::string textSetting(const char* key) {
  const Value stored = SettingsManager::getInstance().getProperty(key, "");
  return stored.is_string() ? stored.get<std::string>() : std::string();
}

// A value that does not fit 32 bits reads as 0, the same as an unset key.
std::int32_t intSetting(const char* key) {
  const Value stored = SettingsManager::getInstance().getProperty(key, 0);
  return IntegerFit::of<std::int32_t>(stored).value_or(0);
}

// The sound and notification switches the Settings rows show, stored with their
// defaults when still unset.
void readToggleDefaults() {
  auto& settings = SettingsManager::getInstance();
  for (const char* key : {KEY_SOUNDS, SettingsManager::KEY_SFX_IS_ON, SettingsManager::KEY_SFX_ROULETTE_IS_ON,
                          SettingsManager::KEY_SFX_SEARCH_IS_ON}) {
    settings.getProperty(key, SOUND_ON);
  }
  for (const char* key : {SettingsManager::KEY_SFX_VOLUME, SettingsManager::KEY_SFX_ROULETTE_VOLUME,
                          SettingsManager::KEY_SFX_SEARCH_VOLUME}) {
    settings.getProperty(key, SOUND_VOLUME);
  }
  settings.getProperty(SettingsManager::KEY_NOTIFICATIONS, true);
}

// Reasons without a text of their own become FAILURE_UNAVAILABLE, which is also the one text
// processDone may still narrow down to a full storage.
const char* failureText(SqlFailure failure) {
  switch (failure) {
    case SqlFailure::ReadOnly: return WorkerStartUp::FAILURE_READ_ONLY;
    case SqlFailure::Damaged: return WorkerStartUp::FAILURE_DAMAGED;
    case SqlFailure::Full: return WorkerStartUp::FAILURE_STORAGE_FULL;
    default: return WorkerStartUp::FAILURE_UNAVAILABLE;
  }
}

// The settings that seeding leaves, as the seeded rows of the Settings domain still
// tell them: the three counts, the toggle rows' ids, and one snippet count per toggle row.
Value seedingSettingsOf(const WorkerDataManager::UnitList& rows) {
  std::int32_t trays = 0;
  std::int32_t subTrays = 0;
  std::int32_t snippets = 0;
  for (const vODataObject& row : rows) {
    // The parent decides between the two counts: rows of (type 0, parent 0), (type 0, parent 7)
    // and (type 2, parent 7) give one tray, one sub-tray and one snippet.
    if (row.typeId == TRAY) ++(row.parentId == 0 ? trays : subTrays);
    // Toggle rows are snippets too and are counted here, whereas constructSettings hands them on
    // one by one.
    if (row.typeId == SNIPPET) ++snippets;
  }
  Value settings{{SettingsManager::KEY_COUNT_DEFAULT_TAB, trays},
                 {SettingsManager::KEY_COUNT_DEFAULT_SUBTABS, subTrays},
                 {SettingsManager::KEY_COUNT_DEFAULT_SNIPPETS, snippets}};
  std::int32_t toggles = 0;
  for (const auto& toggle : toggleRows()) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&toggle](const vODataObject& row) {
      return row.typeId == SNIPPET && row.name == toggle.name;
    });
    // A toggle whose row is gone gets no key at all, so recoverSettings leaves its setting unset
    // instead of storing a false id.
    if (found == rows.end()) continue;
    settings[toggle.key] = found->id;
    ++toggles;
  }
  // This counts the toggle rows found, not the snippets: with four of the five rows present it is
  // 4.
  settings[SettingsManager::KEY_SNIPPET_COUNT] = toggles;
  return settings;
}

bool allSet(const Value& keys) {
  auto& settings = SettingsManager::getInstance();
  return std::all_of(keys.begin(), keys.end(), [&settings](const Value& key) { return settings.isSet(key); });
}

bool isToggleRow(const FactoryRow& row) {
  for (const auto& toggle : toggleRows()) {
    if (row.name == toggle.name) return true;
  }
  return false;
}

}  // namespace

WorkerStartUp::WorkerStartUp() = default;

WorkerStartUp::~WorkerStartUp() = default;

void WorkerStartUp::owesAccount(AccountAnswer answer) {
  if (_accountAnswered || _accountAnswer) {
    answer(std::nullopt);  // asked twice: the account was answered to the first request
    return;
  }
  _accountAnswer = std::move(answer);
  // The account was known before it was asked for. The outer optional only says that a result has
  // arrived; the inner one may still be empty, which means that there is no account.
  if (_accountResult) answerAccount(*_accountResult);
}

void WorkerStartUp::start(WorkerDataManager& store, DatabaseAnswer answer) {
  // A second start is refused through its own answer, while the chain already under way keeps its
  // store and its answer.
  if (_databaseAnswer || _store) {
    answer(false, FAILURE_UNAVAILABLE);
    return;
  }
  // Both members are set before the listener is added, so they are in place whenever the outcome
  // arrives.
  _store = &store;
  _databaseAnswer = std::move(answer);
  const std::weak_ptr<bool> alive = _alive;
  store.signal().addOnce([this, alive](const std::string& outcome) {
    // The lambda holds a bare this, so the weak pointer has to be tested before any member is
    // touched. The other completions of the chain follow the same rule.
    if (alive.expired()) return;
    if (outcome == WorkerDataManager::SYSTEM_SUCCESS) {
      initUser();
      return;
    }
    DebugLog::log("start-up: the database cannot be used");
    // Both answers are owed on failure too: without this one, a waiting account request would stay
    // open for good.
    answerAccount(std::nullopt);
    processDone(false, failureText(_store->databaseFailure()));
  });
}

void WorkerStartUp::initUser() {
  const std::weak_ptr<bool> alive = _alive;
  _store->getUserProfile([this, alive](std::optional<User> found) {
    if (!alive.expired()) onAccountRead(found);
  });
}

// Chooses between three cases: no account leads to createAccount, an account without a usable
// profile to completeAccount, and a whole one goes on to seeding. A successful completion comes
// through here a second time and then takes the last way.
void WorkerStartUp::onAccountRead(const std::optional<User>& found) {
  const std::string storedDeviceId = textSetting(SettingsManager::KEY_DEVICE_ID);
  if (!found) {
    std::string deviceId = storedDeviceId;
    if (deviceId.empty()) {
      deviceId = Utils::createUniqueId();
      // Saved before the account is created, so if the insert fails the settings still hold the id
      // and the next start builds the account from the same one.
      SettingsManager::getInstance().saveProperty(SettingsManager::KEY_DEVICE_ID, deviceId);
    }
    createAccount(deviceId);
    return;
  }
  // Having a profile object is not enough: accountFromRow sets one even when the profile row is
  // missing, and its id is then 0.
  if (!found->ProfileInfo() || found->ProfileInfo()->Id() <= 0) {
    completeAccount(*found, storedDeviceId);
    return;
  }
  User account = *found;
  if (storedDeviceId.empty()) {
    // The settings were lost but the database kept its account: its device id stays
    // and goes back into the settings.
    const std::string kept = account.deviceId().value_or("");
    if (!kept.empty()) SettingsManager::getInstance().saveProperty(SettingsManager::KEY_DEVICE_ID, kept);
    account.setDeviceId(kept);
  } else {
    // With an id on both sides the one in the settings wins. Only this packed copy takes it; the
    // database row is not rewritten.
    account.setDeviceId(storedDeviceId);
  }
  // The account is answered however the seeding ends, since that outcome is reported separately
  // through processDone.
  setUpDomains();
  answerAccount(Utils::packUser(account));
}

// An account stored without its profile row (an earlier start broken off between the
// two inserts) gets its profile: the stored device id, else the one in its name.
void WorkerStartUp::completeAccount(const User& account, const std::string& storedDeviceId) {
  std::string deviceId = storedDeviceId;
  const std::string& name = account.Username();
  // createAccount builds the name as prefix plus device id, so "system4f2a" gives back "4f2a". A
  // name that is just "system" gives an empty id and falls through to a new one. The id is not
  // saved here; onAccountRead does that once the account is complete.
  if (deviceId.empty() && name.starts_with(ACCOUNT_NAME_PREFIX)) deviceId = name.substr(std::strlen(ACCOUNT_NAME_PREFIX));
  if (deviceId.empty()) deviceId = Utils::createUniqueId();
  DebugLog::log("start-up: the device account has no profile; it is completed");
  const std::weak_ptr<bool> alive = _alive;
  _store->completeUserProfile(deviceId, [this, alive](std::optional<User> completed) {
    if (alive.expired()) return;
    // Only a positive profile id leads back to onAccountRead, which would otherwise call
    // completeAccount again and go round without end.
    if (completed && completed->ProfileInfo() && completed->ProfileInfo()->Id() > 0) {
      onAccountRead(completed);
      return;
    }
    DebugLog::log("start-up: the device account could not be completed");
    // An account that stays incomplete does not hold up the start: the domains are set up all the
    // same, and the answer carries what could be read, or nothing.
    setUpDomains();
    answerAccount(completed ? std::optional<Value>(Utils::packUser(*completed)) : std::nullopt);
  });
}

void WorkerStartUp::createAccount(const std::string& deviceId) {
  User account(ACCOUNT_NAME_PREFIX + deviceId, OsselConfig::deviceAccountPassword());
  account.setDeviceId(deviceId);
  Profile profile;
  // The id goes into the profile as well as the account, because the insert stores only the
  // profile's copy.
  profile.setDeviceId(deviceId);
  account.setProfileInfo(profile);
  const std::weak_ptr<bool> alive = _alive;
  _store->addUserApp(account, [this, alive](std::optional<User> stored) {
    if (alive.expired()) return;
    if (!stored) DebugLog::log("start-up: the device account could not be stored");
    // Seeding runs even when no account could be stored, so the data service can report ready
    // while the account answer is empty.
    setUpDomains();
    answerAccount(stored ? std::optional<Value>(Utils::packUser(*stored)) : std::nullopt);
  });
}

// Each way through the account steps ends here once, with or without an account.
void WorkerStartUp::setUpDomains() {
  const std::weak_ptr<bool> alive = _alive;
  FactorySeeding::run(*_store, [this, alive](std::optional<FactorySeeding::Outcome> outcome) {
    if (!alive.expired()) onSeeded(outcome);
  });
}

void WorkerStartUp::onSeeded(const std::optional<FactorySeeding::Outcome>& outcome) {
  if (!outcome) {
    DebugLog::log("start-up: seeding failed, nothing was kept");
    // No reason is passed, so the default FAILURE_UNAVAILABLE applies and processDone can replace
    // it when the storage is full.
    processDone(false);
    return;
  }
  // The Settings rows were inserted in this run, so their new ids come straight from the outcome.
  // Otherwise the ids have to come from the stored settings.
  if (outcome->settingsSeeded) {
    constructSettings(*outcome);
    processDone(true);
    return;
  }
  // initSettingsOssel has to wait for the recovery, as it reads keys the recovery may just have
  // written. Capturing this alone is enough, because recoverSettings checks _alive before it calls
  // back later.
  recoverSettings([this] {
    initSettingsOssel();
    processDone(true);
  });
}

// A later run whose settings were lost or damaged: the serial comes back from the
// newest of the system's own exports that carries one, and the seeding's counts and
// ids from the seeded rows. Only keys that are unset are written.
void WorkerStartUp::recoverSettings(std::function<void()> next) {
  // The serial is handled apart from the key list below, because it comes from the export files
  // and not from the rows.
  recoverSerial();
  const Value keys = Value::array({SettingsManager::KEY_COUNT_DEFAULT_TAB, SettingsManager::KEY_COUNT_DEFAULT_SUBTABS,
                                   SettingsManager::KEY_COUNT_DEFAULT_SNIPPETS, SettingsManager::KEY_SNIPPET_COUNT,
                                   SettingsManager::KEY_ENABLE_DISABLE_SNIPPET_ID,
                                   SettingsManager::KEY_SOUND_SEARCH_SFX_SNIPPET_ID,
                                   SettingsManager::KEY_SOUND_ROULETTE_SFX_SNIPPET_ID,
                                   SettingsManager::KEY_SOUND_GENERAL_SFX_SNIPPET_ID,
                                   SettingsManager::KEY_NOTIFICATION_SNIPPET_ID});
  // With nothing missing, the start goes on at once and without a query.
  if (allSet(keys)) return next();
  const std::weak_ptr<bool> alive = _alive;
  _store->actionCommandString(
      SELECT_SETTINGS_ROWS,
      [alive, next = std::move(next)](std::optional<WorkerDataManager::UnitList> rows) {
        if (alive.expired()) return;
        // A failed query leaves the keys unset and the start still goes on; intSetting then gives
        // 0 for the ids.
        if (rows) {
          auto& settings = SettingsManager::getInstance();
          const Value seeded = seedingSettingsOf(*rows);
          for (const auto& [key, value] : seeded.items()) {
            if (settings.isSet(key)) continue;
            settings.saveProperty(key, value);
            DebugLog::log("settings: " + key + " is recovered from the seeded rows: " + value.dump());
          }
        }
        next();
      },
      true);
}

void WorkerStartUp::recoverSerial() {
  auto& settings = SettingsManager::getInstance();
  if (settings.isSet(SettingsManager::KEY_XML_SERIAL)) return;
  const std::string master = _store->xmlDefaultName();
  // Looks at three names: the master, the current and the backup export. When none yields a
  // serial, the key stays unset and the start continues.
  const auto serial = InfobaseFiles::newestSerial(
      _store->xmlSourcePath(), {master + WorkerInfobaseExport::XML_TYPE,
                                std::string(WorkerInfobaseExport::CURRENT_NAME) + WorkerInfobaseExport::XML_TYPE,
                                std::string(WorkerInfobaseExport::BACKUP_NAME) + WorkerInfobaseExport::XML_TYPE});
  if (!serial) return;
  settings.saveProperty(SettingsManager::KEY_XML_SERIAL, *serial);
  DebugLog::log("settings: the Infobase serial is recovered from the exports");
}

void WorkerStartUp::initSettingsOssel() {
  // A later run: the Settings rows exist; the sound rows' ids come from the settings.
  OsselConfig::SOUND_SFX_SEARCH_SNIPPETID = intSetting(SettingsManager::KEY_SOUND_SEARCH_SFX_SNIPPET_ID);
  OsselConfig::SOUND_SFX_ROULETTE_SNIPPETID = intSetting(SettingsManager::KEY_SOUND_ROULETTE_SFX_SNIPPET_ID);
  OsselConfig::SOUND_SFX_GENERAL_SNIPPETID = intSetting(SettingsManager::KEY_SOUND_GENERAL_SFX_SNIPPET_ID);
}

// Works from the factory table, not from the database, in two passes: the first counts the rows,
// the second looks up the ids that seeding gave them. A matching row needs an entry in newIds.
void WorkerStartUp::constructSettings(const FactorySeeding::Outcome& outcome) {
  unsigned trays = 0;
  unsigned subTrays = 0;
  unsigned deleteRows = 0;
  for (const auto& row : FactoryTable::settingsRows()) {
    if (row.typeId == TRAY) ++(row.parentId == 0 ? trays : subTrays);
    // Toggle rows are left out because the second pass adds them one at a time; with seven other
    // rows and five toggles, that makes 7 + 5 = 12, each counted once.
    if (row.typeId == SNIPPET && !isToggleRow(row)) ++deleteRows;
  }
  // Stays -1 unless the loop below meets the Infobase row.
  OsselConfig::infobaseId = -1;
  OsselConfig::addSettingDefaultTab(trays);
  OsselConfig::addSettingDefaultSubTab(subTrays);
  OsselConfig::addSettingDefaultSnippet(deleteRows);
  readToggleDefaults();

  auto& settings = SettingsManager::getInstance();
  for (const auto& row : FactoryTable::settingsRows()) {
    if (row.name == OsselConfig::SETTINGS_LABEL_INFOBASE) {
      OsselConfig::infobaseId = static_cast<std::int32_t>(outcome.newIds.at(row.id));
    }
    for (const auto& toggle : toggleRows()) {
      if (row.name != toggle.name) continue;
      // The table's own id is only the key of the lookup: if table row 4 was stored as row 30,
      // then 30 is saved.
      const auto id = static_cast<std::int32_t>(outcome.newIds.at(row.id));
      *toggle.runtimeId = id;
      settings.saveProperty(toggle.key, id);
      OsselConfig::addSettingDefaultSnippet(1);
      settings.addSnippetCount(1);
    }
  }
}

void WorkerStartUp::answerAccount(const std::optional<Value>& packedAccount) {
  if (_accountAnswered) return;
  if (!_accountAnswer) {
    // Nobody has asked yet, so the result is kept for owesAccount. _accountAnswered stays false,
    // or that later request would be turned away.
    _accountResult = packedAccount;
    return;
  }
  // Set before the call, so a request or result that arrives from inside the callback finds the
  // answer already given.
  _accountAnswered = true;
  (*_accountAnswer)(packedAccount);
}

void WorkerStartUp::processDone(bool ready, const std::string& failure) {
  if (_done) return;
  _done = true;
  // What picture adds that a kill interrupted left in the images folder goes.
  if (ready) WorkerPixieFiles(_store->thumbnailPath(), _store).tidyImagesFolder();
  // A seeding that failed for want of room says so.
  const bool full = failure == FAILURE_UNAVAILABLE && _store != nullptr && _store->storageFull();
  if (_databaseAnswer) (*_databaseAnswer)(ready, ready ? std::string() : full ? FAILURE_STORAGE_FULL : failure);
}

}  // namespace ossel
