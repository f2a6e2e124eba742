/*
 * Records plays and stops without any sound, and lists the live players of each thread so that
 * forFile() can find one.
 */
#include "platform/ScriptedSoundPlayer.h"

#include <algorithm>

namespace ossel {

namespace {

thread_local std::vector<ScriptedSoundPlayer*> livePlayers;

}  // namespace

ScriptedSoundPlayer::ScriptedSoundPlayer(std::filesystem::path file) : _file(std::move(file)) {
  livePlayers.push_back(this);
}

ScriptedSoundPlayer::~ScriptedSoundPlayer() { std::erase(livePlayers, this); }

void ScriptedSoundPlayer::install() {
  setFactory([](const std::filesystem::path& file) {
    return std::make_unique<ScriptedSoundPlayer>(file);
  });
}

ScriptedSoundPlayer* ScriptedSoundPlayer::forFile(const std::filesystem::path& file) {
  // Searched from the back, so of two live players with one file the newer is found.
  const auto found = std::find_if(livePlayers.rbegin(), livePlayers.rend(),
                                  [&file](const auto* player) { return player->file() == file; });
  return found == livePlayers.rend() ? nullptr : *found;
}

bool ScriptedSoundPlayer::play(double volume, int loops) {
  // A refused play still ends the one before and adds nothing to plays().
  _playing = false;
  if (!_grantsChannel) return false;
  _plays.push_back({volume, loops});
  _volume = volume;
  _playing = true;
  return true;
}

void ScriptedSoundPlayer::stop() {
  ++_stops;
  _playing = false;
}

void ScriptedSoundPlayer::finish() {
  if (!_playing) return;
  // Cleared first, so a completed handler can call play() again and the player stays playing.
  _playing = false;
  completed.dispatch();
}

}  // namespace ossel
