#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Signal.h"
#include "platform/SoundPlayer.h"

namespace ossel {

// One registered sound with its own playback channel and volume. A replay cuts the
// playback that is going, so one copy of a sound sounds at a time.
class vOSound {
 public:
  vOSound(std::filesystem::path sound, std::string type);
  ~vOSound();

  // Stops this sound's playback if any, sets the volume and starts it with `loops`
  // repeats. A channel starts only at the beginning, so `pos` must be 0 (a later
  // start is logged and played from the beginning).
  void play(double vol, int pos = 0, int loops = 0);
  void stop();
  // Changes the volume of the current channel.
  void setVolume(double vol);

  [[nodiscard]] bool isPlaying() const { return _isPlaying; }
  [[nodiscard]] const std::string& type() const { return _type; }
  [[nodiscard]] double volume() const { return _st; }
  [[nodiscard]] const std::filesystem::path& sound() const { return _s; }

  vOSound(const vOSound&) = delete;
  vOSound& operator=(const vOSound&) = delete;

 private:
  std::unique_ptr<SoundPlayer> _sc;  // the playback channel
  double _st = 1;                    // the volume applied to the channel
  std::filesystem::path _s;          // the sound file
  bool _isPlaying = false;
  std::string _type;
  Signal<>::Connection _completion = 0;
};

}  // namespace ossel
