/*
 * Drives one platform player: play() stops what is going, keeps the volume and starts again, and
 * the player's completed signal clears the playing flag.
 */
#include "utils/vOSound.h"

#include "utils/DebugLog.h"

namespace ossel {

vOSound::vOSound(std::filesystem::path sound, std::string type)
    : _sc(SoundPlayer::create(sound)), _s(std::move(sound)), _type(std::move(type)) {
  // The handler captures this, so the destructor must remove it before the members go.
  _completion = _sc->completed.add([this] { _isPlaying = false; });
}

vOSound::~vOSound() { _sc->completed.remove(_completion); }

void vOSound::play(double vol, int pos, int loops) {
  if (pos != 0) DebugLog::log("sound: a start position is not supported, playing from 0");
  if (_isPlaying) stop();
  _st = vol;
  _isPlaying = _sc->play(vol, loops);
}

void vOSound::stop() {
  _sc->stop();
  _isPlaying = false;
}

void vOSound::setVolume(double vol) {
  _st = vol;
  _sc->setVolume(vol);
}

}  // namespace ossel
