/*
 * Keeps a registry of sounds by name and plays them under the switch and volume of a type. The
 * type derived from a sound's name decides which later volume changes reach it, while the type
 * passed to play() picks the switch and the starting volume; the two may differ. State is static
 * but per thread, so another thread would see an empty registry and default settings.
 */
#include "utils/SoundUtility.h"

#include "configurations/SettingsManager.h"
#include "platform/SoundPlayer.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

constexpr double DEFAULT_EFFECT_VOLUME = 0.5;

// A stored value of the wrong kind counts as on, the same as a missing one.
bool readSwitch(const char* key) {
  const Value stored = SettingsManager::getInstance().getProperty(key, true);
  return stored.is_boolean() ? stored.get<bool>() : true;
}

double readVolume(const char* key) {
  const Value stored = SettingsManager::getInstance().getProperty(key, DEFAULT_EFFECT_VOLUME);
  return stored.is_number() ? stored.get<double>() : DEFAULT_EFFECT_VOLUME;
}

}  // namespace

void SoundUtility::initialize(const SoundList& sounds) {
  SoundPlayer::setPlaybackMode("ambient");
  _sounds.clear();
  for (const auto& [name, file] : sounds) {
    if (!name.starts_with(SOUND_PREFIX)) continue;
    // When a name occurs twice in the list, the later file replaces the earlier sound.
    _sounds[name] = std::make_unique<vOSound>(file, typeOfName(name));
  }
  DebugLog::log("sound: " + std::to_string(_sounds.size()) + " sounds registered");
}

// The first match wins, so "audiobg" outranks the effect types. SOUND_CLICK matches none of the
// three and becomes TYPE_SFX.
std::string SoundUtility::typeOfName(const std::string& name) {
  if (name.find("audiobg") != std::string::npos) return TYPE_BGX;
  if (name.find(TYPE_ROULETTE) != std::string::npos) return TYPE_ROULETTE;
  if (name.find(TYPE_SEARCH) != std::string::npos) return TYPE_SEARCH;
  return TYPE_SFX;
}

SoundUtility::TypeSetting SoundUtility::settingOf(const std::string& type) {
  if (type == TYPE_SFX) return {_sfxIsOn, _sfxVolume};
  if (type == TYPE_ROULETTE) return {_sfxRouletteIsOn, _sfxRouletteVolume};
  if (type == TYPE_SEARCH) return {_sfxSearchIsOn, _sfxSearchVolume};
  return {_bgmIsOn, _bgmVolume};
}

void SoundUtility::play(const std::string& name, const std::string& type, int loop) {
  const auto found = _sounds.find(name);
  if (found == _sounds.end()) return;
  const TypeSetting setting = settingOf(type);
  // The switch is read only when a sound starts; turning it off does not stop one that is playing.
  if (!setting.isOn) return;
  found->second->play(setting.volume, 0, loop);
}

// The volumes go through the setters so that playing sounds follow at once. The background switch
// and volume are not read here.
void SoundUtility::readSettings() {
  _sfxIsOn = readSwitch(SettingsManager::KEY_SFX_IS_ON);
  _sfxRouletteIsOn = readSwitch(SettingsManager::KEY_SFX_ROULETTE_IS_ON);
  _sfxSearchIsOn = readSwitch(SettingsManager::KEY_SFX_SEARCH_IS_ON);
  setSfxVolume(readVolume(SettingsManager::KEY_SFX_VOLUME));
  setSfxRouletteVolume(readVolume(SettingsManager::KEY_SFX_ROULETTE_VOLUME));
  setSfxSearchVolume(readVolume(SettingsManager::KEY_SFX_SEARCH_VOLUME));
}

// The registry owns the sound, so the pointer is valid only until initialize() or reset() clears
// it.
const vOSound* SoundUtility::sound(const std::string& name) {
  const auto found = _sounds.find(name);
  return found == _sounds.end() ? nullptr : found->second.get();
}

std::size_t SoundUtility::soundCount() { return _sounds.size(); }

void SoundUtility::reset() {
  _sounds.clear();
  _sfxIsOn = _sfxRouletteIsOn = _sfxSearchIsOn = _bgmIsOn = true;
  _sfxVolume = _sfxRouletteVolume = _sfxSearchVolume = _bgmVolume = 0;
}

// Matches the type from the sound's name: an "audiobg" sound played as TYPE_SFX starts at the
// effect volume but follows setBgmVolume(). Idle sounds are skipped because play() passes the
// current volume.
void SoundUtility::applyVolume(const std::string& type, double volume) {
  for (auto& [name, sound] : _sounds) {
    if (sound->type() == type && sound->isPlaying()) sound->setVolume(volume);
  }
}

void SoundUtility::setSfxVolume(double volume) {
  _sfxVolume = volume;
  applyVolume(TYPE_SFX, volume);
}

void SoundUtility::setSfxRouletteVolume(double volume) {
  _sfxRouletteVolume = volume;
  applyVolume(TYPE_ROULETTE, volume);
}

void SoundUtility::setSfxSearchVolume(double volume) {
  _sfxSearchVolume = volume;
  applyVolume(TYPE_SEARCH, volume);
}

void SoundUtility::setBgmVolume(double volume) {
  _bgmVolume = volume;
  applyVolume(TYPE_BGX, volume);
}

}  // namespace ossel
