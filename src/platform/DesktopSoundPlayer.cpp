/*
 * Plays one sound file through a QSoundEffect that makeEffect() creates on demand. The `started`
 * flag, not the effect's own state, is what isPlaying() reports, and it decides whether completed
 * is dispatched. play() sets it and stop() clears it, so completed follows a natural end or an
 * error but not a stop.
 */
#include "platform/DesktopSoundPlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

#include "platform/DiagnosticOutput.h"
#include "platform/FileSystem.h"

namespace ossel {

struct DesktopSoundPlayer::Impl {
  std::filesystem::path file;
  std::unique_ptr<QSoundEffect> effect;
  double volume = 1;
  bool started = false;  // a play was asked for and has not ended yet
};

namespace {

// 1.5 becomes 1 and -0.2 becomes 0.
float clampedVolume(double volume) { return static_cast<float>(std::clamp(volume, 0.0, 1.0)); }

}  // namespace

DesktopSoundPlayer::DesktopSoundPlayer(std::filesystem::path file)
    : _impl(std::make_unique<Impl>()) {
  _impl->file = std::move(file);
}

DesktopSoundPlayer::~DesktopSoundPlayer() {
  // Without an application object the effect is given up undeleted, so that its destructor does
  // not run after Qt has shut down.
  if (QCoreApplication::instance() == nullptr) static_cast<void>(_impl->effect.release());
}

// A failed attempt leaves the effect empty, so the next play() checks again and can succeed once
// an output or the file has appeared.
bool DesktopSoundPlayer::makeEffect() {
  if (_impl->effect) return true;
  if (QMediaDevices::audioOutputs().isEmpty()) {
    DiagnosticOutput::note("sound: no audio output, " + _impl->file.filename().string() + " stays silent");
    return false;
  }
  if (!FileSystem::exists(_impl->file)) {
    DiagnosticOutput::note("sound: missing file " + _impl->file.string());
    return false;
  }
  _impl->effect = std::make_unique<QSoundEffect>();
  QSoundEffect* effect = _impl->effect.get();
  // The signal comes at the start of playback as well as at its end, hence the isPlaying() test.
  // The flag is cleared before the dispatch, so a listener may call play() again and keep the flag
  // that call sets.
  QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect] {
    if (effect->isPlaying() || !_impl->started) return;
    _impl->started = false;
    completed.dispatch();
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, effect, [this, effect] {
    if (effect->status() != QSoundEffect::Error) return;
    DiagnosticOutput::note("sound: cannot play " + _impl->file.filename().string());
    if (!_impl->started) return;
    _impl->started = false;
    completed.dispatch();
  });
  // The source is set after both connections, so a status change during loading is not missed.
  effect->setSource(QUrl::fromLocalFile(QString::fromStdString(_impl->file.string())));
  return true;
}

bool DesktopSoundPlayer::play(double volume, int loops) {
  if (!makeEffect()) return false;
  QSoundEffect* effect = _impl->effect.get();
  if (effect->status() == QSoundEffect::Error) return false;
  _impl->started = false;  // the stop below ends the old playback, not the new one
  effect->stop();
  _impl->volume = volume;
  effect->setVolume(clampedVolume(volume));
  // `loops` counts repeats, Qt counts plays: 0 gives 1, 2 gives 3, and a negative value gives 1.
  effect->setLoopCount(std::max(0, loops) + 1);
  _impl->started = true;
  // Plays at once when loaded, else as soon as the file has loaded.
  effect->play();
  return true;
}

void DesktopSoundPlayer::stop() {
  // Cleared before the effect stops, or the playingChanged handler would take the stop for a
  // natural end.
  _impl->started = false;
  if (_impl->effect) _impl->effect->stop();
}

void DesktopSoundPlayer::setVolume(double volume) {
  _impl->volume = volume;
  if (_impl->effect) _impl->effect->setVolume(clampedVolume(volume));
}

bool DesktopSoundPlayer::isPlaying() const { return _impl->started; }

}  // namespace ossel
