/*
 * Reads, inserts and completes the device account, one operation at a time. The public methods
 * wrap their work as an operation and pass it to enqueue; runNext starts the front one when
 * nothing is running, and the operation's done call frees the queue and starts the next. Each
 * operation therefore has to call done exactly once, or those behind it never run. The queue is
 * shared with the running operation, so it can outlive the manager.
 */
#include "workers/WorkerUserManager.h"

#include <utility>

#include "configurations/RecordFields.h"
#include "utils/DebugLog.h"
#include "workers/SqlTransaction.h"

namespace ossel {

namespace {

// The left join keeps an account whose profile row is missing, with its profile columns null. A
// plain join would hide it, and the start-up would take the account for absent. With several
// accounts, the one with the lowest id is read.
constexpr const char* SELECT_ACCOUNT =
    "SELECT * FROM userAccount LEFT JOIN userProfile "
    "ON userAccount.nId = userProfile.nUserAccId ORDER BY userAccount.nId LIMIT 1";
constexpr const char* INSERT_ACCOUNT =
    "INSERT INTO userAccount (sUsername, sPassword) VALUES (:pusername, :ppassword)";
constexpr const char* INSERT_PROFILE =
    "INSERT INTO userProfile (nUserAccId, sFname, sLname, sMname, sEmail, sDeviceId) "
    "VALUES (:puserId, :pfname, :plname, :pmname, :pemail, :pdeviceId)";
// Touches only accounts without a profile, so running it again adds nothing.
constexpr const char* COMPLETE_PROFILES =
    "INSERT INTO userProfile (nUserAccId, sDeviceId) SELECT nId, :pdeviceId FROM userAccount "
    "WHERE nId NOT IN (SELECT nUserAccId FROM userProfile)";

User accountFromRow(const Value& row) {
  User user(RecordFields::readText(row, "sUsername", ""),
            RecordFields::readText(row, "sPassword", ""));
  user.setDeviceId(RecordFields::readOptionalText(row, "sDeviceId"));
  Profile profile;
  // The id comes from the profile's link to its account, not from a row id of its own. Without a
  // profile row it is 0, which is how the start-up recognises an incomplete account.
  profile.setId(RecordFields::readInt(row, "nUserAccId", 0));
  profile.setFirstName(RecordFields::readOptionalText(row, "sFname"));
  profile.setLastName(RecordFields::readOptionalText(row, "sLname"));
  profile.setMiddleName(RecordFields::readOptionalText(row, "sMname"));
  profile.setEmail(RecordFields::readOptionalText(row, "sEmail"));
  profile.setDeviceId(RecordFields::readOptionalText(row, "sDeviceId"));
  user.setProfileInfo(profile);
  return user;
}

}  // namespace

WorkerUserManager::WorkerUserManager(std::shared_ptr<SqlConnection> connection)
    : WorkerBaseProcess(connection), _queue(std::make_shared<Queue>()) {
  // The base class was given a copy first; only now may the parameter be moved from.
  _queue->connection = std::move(connection);
}

void WorkerUserManager::getUserApp(UserCallback callback) {
  enqueue([callback = std::move(callback)](const std::shared_ptr<Queue>& queue,
                                           std::function<void()> done) {
    readAccount(queue, callback, done);
  });
}

void WorkerUserManager::addUser(const User& userInfo, UserCallback callback) {
  enqueue([userInfo, callback = std::move(callback)](const std::shared_ptr<Queue>& queue,
                                                     std::function<void()> done) {
    insertAccount(queue, userInfo, callback, done);
  });
}

void WorkerUserManager::enqueue(Operation operation) {
  // Statements go to the connection this store holds now.
  _queue->connection = _sqlConnection;
  // The queue owns the waiting closures, so a strong pointer in them would form a cycle and keep
  // the queue alive for ever.
  std::weak_ptr<Queue> weak = _queue;
  _queue->waiting.push_back([weak, operation = std::move(operation)] {
    const auto queue = weak.lock();
    if (!queue) return;
    // The done function holds the queue strongly. While a statement runs, the queue and the
    // operations waiting in it survive the manager.
    operation(queue, [queue] {
      queue->busy = false;
      runNext(queue);
    });
  });
  runNext(_queue);
}

void WorkerUserManager::runNext(const std::shared_ptr<Queue>& queue) {
  if (queue->busy || queue->waiting.empty()) return;
  // Marked busy and popped before the call, because an operation may finish at once and come back
  // into runNext through done; it must not find itself still at the front.
  queue->busy = true;
  auto next = std::move(queue->waiting.front());
  queue->waiting.pop_front();
  next();
}

void WorkerUserManager::readAccount(const std::shared_ptr<Queue>& queue,
                                    const UserCallback& callback,
                                    const std::function<void()>& done) {
  queue->connection->execute(SELECT_ACCOUNT, Value::object(),
                             [callback, done](const SqlResult& result) {
                               if (!result.ok) DebugLog::log("account read failed: " + result.error);
                               // A failed read and an empty table give the same empty answer; only
                               // the log tells them apart.
                               std::optional<User> account;
                               if (result.ok && !result.rows.empty()) {
                                 account = accountFromRow(result.rows.front());
                               }
                               // Frees the queue before the caller is told, so an operation that
                               // was already waiting starts ahead of one the callback adds.
                               done();
                               callback(std::move(account));
                             });
}

void WorkerUserManager::completeProfile(const std::string& deviceId, UserCallback callback) {
  enqueue([deviceId, callback = std::move(callback)](const std::shared_ptr<Queue>& queue,
                                                     std::function<void()> done) {
    completeProfiles(queue, deviceId, callback, done);
  });
}

void WorkerUserManager::insertAccount(const std::shared_ptr<Queue>& queue, const User& userInfo,
                                      const UserCallback& callback,
                                      const std::function<void()>& done) {
  // A shared copy, because the transaction step writes the new id into it and the final step hands
  // it out.
  auto account = std::make_shared<User>(userInfo);
  SqlTransaction::run(
      queue->connection,
      [account](const std::shared_ptr<SqlTransaction>& transaction) {
        const Value parameters{{":pusername", account->Username()}, {":ppassword", account->Password()}};
        transaction->execute(INSERT_ACCOUNT, parameters, [transaction, account](const SqlResult& inserted) {
          Profile profile = account->ProfileInfo().value_or(Profile{});
          // The new account id has to be taken from this first result, as the profile insert needs
          // it as its link. An account stored as row 1 gives profile id 1 and :puserId 1.
          profile.setId(static_cast<std::int32_t>(inserted.lastInsertRowId));
          account->setProfileInfo(profile);
          const Value profileParameters{{":puserId", profile.Id()},
                                        {":pfname", RecordFields::optionalTextValue(profile.FirstName())},
                                        {":plname", RecordFields::optionalTextValue(profile.LastName())},
                                        {":pmname", RecordFields::optionalTextValue(profile.MiddleName())},
                                        {":pemail", RecordFields::optionalTextValue(profile.Email())},
                                        {":pdeviceId", RecordFields::optionalTextValue(profile.DeviceId())}};
          // Nested in the first insert's completion, so the commit is asked for only after both
          // statements.
          transaction->execute(INSERT_PROFILE, profileParameters,
                               [transaction](const SqlResult&) { transaction->commit(); });
        });
      },
      [account, callback, done](bool committed) {
        // The outcome of both inserts is learnt here, from the one committed flag.
        if (!committed) DebugLog::log("the device account could not be stored; nothing of it is kept");
        done();
        callback(committed ? std::optional<User>(*account) : std::nullopt);
      });
}

void WorkerUserManager::completeProfiles(const std::shared_ptr<Queue>& queue, const std::string& deviceId,
                                         const UserCallback& callback, const std::function<void()>& done) {
  queue->connection->execute(COMPLETE_PROFILES, Value{{":pdeviceId", deviceId}},
                             [queue, callback, done](const SqlResult& result) {
                               if (!result.ok) DebugLog::log("profile completion failed: " + result.error);
                               // The account is read even when the insert failed, so the caller
                               // still gets it as it stands, with profile id 0. done is passed on
                               // rather than called, which keeps other operations from running
                               // between the insert and the read.
                               readAccount(queue, callback, done);
                             });
}

}  // namespace ossel
