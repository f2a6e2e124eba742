#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/MailComposer.h"

namespace ossel {

// A mail composer for tests: an outbox folder that receives one message file per
// composer (an RFC 5322 message with its attachment, see MailMessageFile), numbered
// in order. Tests script whether a composer exists, whether mail can be sent, and
// how the user ends each composer: at once with the scripted result (posted), or
// held open until the test finishes it.
class ScriptedMailComposer : public MailComposer {
 public:
  explicit ScriptedMailComposer(std::filesystem::path outbox);
  ~ScriptedMailComposer() override;

  [[nodiscard]] bool isSupported() const override { return _supported; }
  [[nodiscard]] bool canSendMail() const override { return _canSendMail; }
  void compose(const MailMessage& message, Done done) override;

  void setSupported(bool supported) { _supported = supported; }
  void setCanSendMail(bool can) { _canSendMail = can; }
  // How the user ends each composer that is not held.
  void setAnswer(Result answer) { _answer = answer; }
  // Held composers stay open until finish().
  void holdAnswers(bool hold) { _hold = hold; }
  // The user ends the oldest open composer (posted); false when none is open.
  bool finish(Result result);

  [[nodiscard]] std::size_t openCount() const { return _open.size(); }
  // When the last composer was asked for (before its message file was written).
  [[nodiscard]] std::chrono::steady_clock::time_point lastComposeTime() const { return _lastCompose; }
  [[nodiscard]] const std::filesystem::path& outbox() const { return _outbox; }
  // The message files in the order they were written.
  [[nodiscard]] const std::vector<std::filesystem::path>& messageFiles() const { return _files; }
  // The message read back from its file.
  [[nodiscard]] static std::optional<MailMessage> readMessage(const std::filesystem::path& file);

  ScriptedMailComposer(const ScriptedMailComposer&) = delete;
  ScriptedMailComposer& operator=(const ScriptedMailComposer&) = delete;

 private:
  void answerLater(Done done, Result result);

  std::filesystem::path _outbox;
  bool _supported = true;
  bool _canSendMail = true;
  bool _hold = false;
  Result _answer = Result::Sent;
  std::deque<Done> _open;
  std::vector<std::filesystem::path> _files;
  std::chrono::steady_clock::time_point _lastCompose;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
