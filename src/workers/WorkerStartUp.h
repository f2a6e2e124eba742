#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "configurations/StoreFailure.h"
#include "mvc/model/User.h"
#include "platform/Value.h"
#include "workers/FactorySeeding.h"
#include "workers/WorkerDataManager.h"

namespace ossel {

// The worker's start-up: waits for the database, finds or creates the device
// account, seeds the factory table on the first run and then reports ready. Each of
// the two start-up answers is given exactly once.
class WorkerStartUp {
 public:
  static constexpr const char* HEAVY_TASK_DONE = "HEAVY TASK DONE";
  static constexpr const char* ACCOUNT_NAME_PREFIX = "system";
  // Why the data service cannot be used: the value after null in a failed answer.
  static constexpr const char* FAILURE_READ_ONLY = "databaseReadOnly";
  static constexpr const char* FAILURE_DAMAGED = "databaseDamaged";
  static constexpr const char* FAILURE_UNAVAILABLE = "databaseUnavailable";
  // No room on the storage to make the database (a first start on a full storage).
  static constexpr const char* FAILURE_STORAGE_FULL = StoreFailure::STORAGE_FULL;

  // The packed device account, or nothing when there is none.
  using AccountAnswer = std::function<void(const std::optional<Value>& packedAccount)>;
  // true: the data service is ready ("HEAVY TASK DONE"); false: it cannot be used,
  // for the reason given (one of the FAILURE_ texts).
  using DatabaseAnswer = std::function<void(bool ready, const std::string& failure)>;

  WorkerStartUp();
  ~WorkerStartUp();

  WorkerStartUp(const WorkerStartUp&) = delete;
  WorkerStartUp& operator=(const WorkerStartUp&) = delete;

  // startUpUserDatabase: from now on the account answer is owed.
  void owesAccount(AccountAnswer answer);
  // startUpDatabase, once the store exists: runs the chain as soon as the store
  // reports the database ready.
  void start(WorkerDataManager& store, DatabaseAnswer answer);

 private:
  void initUser();
  void onAccountRead(const std::optional<User>& found);
  void createAccount(const std::string& deviceId);
  void completeAccount(const User& account, const std::string& storedDeviceId);
  void setUpDomains();
  void onSeeded(const std::optional<FactorySeeding::Outcome>& outcome);
  void initSettingsOssel();
  void recoverSettings(std::function<void()> next);
  void recoverSerial();
  void constructSettings(const FactorySeeding::Outcome& outcome);
  void answerAccount(const std::optional<Value>& packedAccount);
  void processDone(bool ready, const std::string& failure = FAILURE_UNAVAILABLE);

  WorkerDataManager* _store = nullptr;
  std::optional<AccountAnswer> _accountAnswer;
  // The account's answer when it was ready before startUpUserDatabase arrived.
  std::optional<std::optional<Value>> _accountResult;
  bool _accountAnswered = false;
  std::optional<DatabaseAnswer> _databaseAnswer;
  bool _done = false;
  // Completions that arrive after the start-up is gone find this expired.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
