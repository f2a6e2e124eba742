#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mvc/model/User.h"
#include "platform/SqlConnection.h"
#include "workers/WorkerBaseProcess.h"

namespace ossel {

// The device account's store over the tables userAccount and userProfile. One
// operation runs at a time: a later one waits until the one under way has answered.
// Every operation answers once, with the account or with nothing on any error.
class WorkerUserManager : public WorkerBaseProcess {
 public:
  using UserCallback = std::function<void(std::optional<User>)>;

  explicit WorkerUserManager(std::shared_ptr<SqlConnection> connection);

  // The device account with its profile; nothing when there is none.
  void getUserApp(UserCallback callback);
  // Stores the account and its profile in one transaction; answers the account with
  // the profile's id set to the new account id. When either insert fails neither row
  // stays and the answer is nothing.
  void addUser(const User& userInfo, UserCallback callback);
  // Gives every account without a profile row (an insert broken off before the two
  // were one transaction) its profile with the device id, then reads the account.
  void completeProfile(const std::string& deviceId, UserCallback callback);

 private:
  // Shared with the completions, so that an answer still arrives when the store is
  // destroyed while a statement runs.
  struct Queue {
    std::shared_ptr<SqlConnection> connection;
    std::deque<std::function<void()>> waiting;
    bool busy = false;
  };
  using Operation = std::function<void(const std::shared_ptr<Queue>&, std::function<void()> done)>;

  void enqueue(Operation operation);
  static void runNext(const std::shared_ptr<Queue>& queue);
  static void readAccount(const std::shared_ptr<Queue>& queue, const UserCallback& callback,
                          const std::function<void()>& done);
  static void insertAccount(const std::shared_ptr<Queue>& queue, const User& userInfo,
                            const UserCallback& callback, const std::function<void()>& done);
  static void completeProfiles(const std::shared_ptr<Queue>& queue, const std::string& deviceId,
                               const UserCallback& callback, const std::function<void()>& done);

  std::shared_ptr<Queue> _queue;
};

}  // namespace ossel
