#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Signal.h"

namespace ossel {

// The playback channel of one sound file. Main thread only. A machine that cannot
// play sounds plays nothing; nothing here fails or blocks.
class SoundPlayer {
 public:
  using Factory = std::function<std::unique_ptr<SoundPlayer>(const std::filesystem::path&)>;

  virtual ~SoundPlayer() = default;

  // Stops a playback that is going and starts the sound from its beginning, played
  // once and then `loops` times more, at the volume (0 silent to 1 full). False when
  // no channel is granted: then nothing plays.
  virtual bool play(double volume, int loops) = 0;
  virtual void stop() = 0;
  virtual void setVolume(double volume) = 0;
  [[nodiscard]] virtual bool isPlaying() const = 0;

  Signal<> completed;  // a playback ended by itself

  // A player of the file: the desktop player unless a factory was installed.
  static std::unique_ptr<SoundPlayer> create(const std::filesystem::path& file);
  // Installs the factory of later players (tests install scripted ones); an empty
  // factory restores the desktop player.
  static void setFactory(Factory factory);
  // The audio mode of the application; "ambient" mixes with other audio and follows
  // the silent switch on a phone, which a desktop has nothing to do for.
  static void setPlaybackMode(const std::string& mode);
};

}  // namespace ossel
