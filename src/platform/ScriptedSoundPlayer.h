#pragma once

#include <filesystem>
#include <vector>

#include "platform/SoundPlayer.h"

namespace ossel {

// A player that plays nothing and records what it was asked to do, for tests. Every
// scripted player alive on this thread is listed, so a test finds the channel of a
// sound by its file.
class ScriptedSoundPlayer : public SoundPlayer {
 public:
  struct Play {
    double volume;
    int loops;
  };

  explicit ScriptedSoundPlayer(std::filesystem::path file);
  ~ScriptedSoundPlayer() override;

  bool play(double volume, int loops) override;
  void stop() override;
  void setVolume(double volume) override { _volume = volume; }
  [[nodiscard]] bool isPlaying() const override { return _playing; }

  // Makes SoundPlayer::create() build scripted players (an empty factory undoes it).
  static void install();
  // The live scripted player of that file, or null.
  static ScriptedSoundPlayer* forFile(const std::filesystem::path& file);

  // Whether later plays get a channel.
  void setGrantsChannel(bool grants) { _grantsChannel = grants; }
  // The playback reaches its end.
  void finish();

  [[nodiscard]] const std::filesystem::path& file() const { return _file; }
  [[nodiscard]] const std::vector<Play>& plays() const { return _plays; }
  [[nodiscard]] double volume() const { return _volume; }
  [[nodiscard]] int stopCount() const { return _stops; }

  ScriptedSoundPlayer(const ScriptedSoundPlayer&) = delete;
  ScriptedSoundPlayer& operator=(const ScriptedSoundPlayer&) = delete;

 private:
  std::filesystem::path _file;
  std::vector<Play> _plays;
  double _volume = 1;
  bool _playing = false;
  bool _grantsChannel = true;
  int _stops = 0;
};

}  // namespace ossel
