/*
 * Makes players through the installed factory, or desktop players when there is none, and only
 * notes the playback mode.
 */
#include "platform/SoundPlayer.h"

#include "platform/DesktopSoundPlayer.h"
#include "platform/DiagnosticOutput.h"

namespace ossel {

namespace {

// Each thread has its own factory, so one installed on another thread has no effect here.
thread_local SoundPlayer::Factory installedFactory;

}  // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::create(const std::filesystem::path& file) {
  if (installedFactory) return installedFactory(file);
  return std::make_unique<DesktopSoundPlayer>(file);
}

void SoundPlayer::setFactory(Factory factory) { installedFactory = std::move(factory); }

void SoundPlayer::setPlaybackMode(const std::string& mode) {
  DiagnosticOutput::note("sound: playback mode " + mode);
}

}  // namespace ossel
