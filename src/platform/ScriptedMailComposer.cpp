/*
 * Writes each composed message to a numbered file in the outbox, then either posts the scripted
 * answer to the run loop or, while answers are held, queues the callback until finish() ends the
 * oldest one.
 */
#include "platform/ScriptedMailComposer.h"

#include <string>

#include "platform/FileSystem.h"
#include "platform/MailMessageFile.h"
#include "platform/RunLoop.h"

namespace ossel {

ScriptedMailComposer::ScriptedMailComposer(std::filesystem::path outbox) : _outbox(std::move(outbox)) {}

ScriptedMailComposer::~ScriptedMailComposer() = default;

void ScriptedMailComposer::compose(const MailMessage& message, Done done) {
  _lastCompose = std::chrono::steady_clock::now();
  FileSystem::createFolders(_outbox);
  // The number counts the files this object wrote, not those in the folder: with none written yet
  // the name is message_1.eml, even if the folder already has one.
  const auto file = _outbox / ("message_" + std::to_string(_files.size() + 1) + ".eml");
  FileSystem::writeTextAtomically(file, MailMessageFile::write(message));
  _files.push_back(file);
  if (_hold) {
    _open.push_back(std::move(done));
    return;
  }
  answerLater(std::move(done), _answer);
}

bool ScriptedMailComposer::finish(Result result) {
  if (_open.empty()) return false;
  Done done = std::move(_open.front());
  _open.pop_front();
  answerLater(std::move(done), result);
  return true;
}

void ScriptedMailComposer::answerLater(Done done, Result result) {
  // Expires with the composer, so an answer posted but not yet run is dropped once the composer is
  // gone.
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([alive, done = std::move(done), result] {
    if (!alive.expired() && done) done(result);
  });
}

std::optional<MailMessage> ScriptedMailComposer::readMessage(const std::filesystem::path& file) {
  const auto text = FileSystem::readText(file);
  if (!text) return std::nullopt;
  return MailMessageFile::read(*text);
}

}  // namespace ossel
