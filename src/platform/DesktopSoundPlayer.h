#pragma once

#include <filesystem>
#include <memory>

#include "platform/SoundPlayer.h"

namespace ossel {

// A sound played with Qt Multimedia's sound effect. The effect is made at the first
// play, and only when the machine has an audio output; without one the play is
// logged and nothing sounds.
class DesktopSoundPlayer : public SoundPlayer {
 public:
  explicit DesktopSoundPlayer(std::filesystem::path file);
  ~DesktopSoundPlayer() override;

  bool play(double volume, int loops) override;
  void stop() override;
  void setVolume(double volume) override;
  [[nodiscard]] bool isPlaying() const override;

  DesktopSoundPlayer(const DesktopSoundPlayer&) = delete;
  DesktopSoundPlayer& operator=(const DesktopSoundPlayer&) = delete;

 private:
  struct Impl;
  bool makeEffect();
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
