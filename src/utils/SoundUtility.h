#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "utils/vOSound.h"

namespace ossel {

// The loaded sounds by name, each sorted into one of four types by its name, played
// under the on/off switch and at the volume of the type the caller names. Static,
// main thread only.
class SoundUtility {
 public:
  static constexpr const char* TYPE_SFX = "sfxgeneral";
  static constexpr const char* TYPE_ROULETTE = "sfxroulette";
  static constexpr const char* TYPE_SEARCH = "sfxsearch";
  static constexpr const char* TYPE_BGX = "bgx";
  // Only sounds whose names begin with this are registered.
  static constexpr const char* SOUND_PREFIX = "audio";
  static constexpr const char* SOUND_CLICK = "audio_sfxgeneral_WindowsInformationBar";

  // (name, file) of every sound the asset store loaded.
  using SoundList = std::vector<std::pair<std::string, std::filesystem::path>>;

  // Sets the ambient playback mode and registers every sound of the list whose name
  // begins with "audio", replacing what was registered before.
  static void initialize(const SoundList& sounds);
  // Plays the registered sound under the switch and volume of `type` (any text other
  // than the three effect types means the background type); an unknown name, a type
  // switched off or a channel the platform refuses plays nothing.
  static void play(const std::string& name, const std::string& type, int loop = 0);
  // The type a sound's name gives it.
  [[nodiscard]] static std::string typeOfName(const std::string& name);
  // Reads the six switches and volumes of the effect types from the settings.
  static void readSettings();

  // The registered sound of that name, or null.
  [[nodiscard]] static const vOSound* sound(const std::string& name);
  [[nodiscard]] static std::size_t soundCount();
  // Empties the registry and puts every switch on and every volume at 0, as before
  // start-up.
  static void reset();

  // Switches and volumes (0 to 1). Setting a volume also applies it at once to every
  // playing sound registered under that type.
  [[nodiscard]] static bool sfxIsOn() { return _sfxIsOn; }
  [[nodiscard]] static bool sfxRouletteIsOn() { return _sfxRouletteIsOn; }
  [[nodiscard]] static bool sfxSearchIsOn() { return _sfxSearchIsOn; }
  [[nodiscard]] static bool bgmIsOn() { return _bgmIsOn; }
  [[nodiscard]] static double sfxVolume() { return _sfxVolume; }
  [[nodiscard]] static double sfxRouletteVolume() { return _sfxRouletteVolume; }
  [[nodiscard]] static double sfxSearchVolume() { return _sfxSearchVolume; }
  [[nodiscard]] static double bgmVolume() { return _bgmVolume; }
  static void setSfxIsOn(bool on) { _sfxIsOn = on; }
  static void setSfxRouletteIsOn(bool on) { _sfxRouletteIsOn = on; }
  static void setSfxSearchIsOn(bool on) { _sfxSearchIsOn = on; }
  static void setBgmIsOn(bool on) { _bgmIsOn = on; }
  static void setSfxVolume(double volume);
  static void setSfxRouletteVolume(double volume);
  static void setSfxSearchVolume(double volume);
  static void setBgmVolume(double volume);

 private:
  struct TypeSetting {
    bool isOn;
    double volume;
  };
  [[nodiscard]] static TypeSetting settingOf(const std::string& type);
  static void applyVolume(const std::string& type, double volume);

  static inline thread_local std::map<std::string, std::unique_ptr<vOSound>> _sounds;
  static inline thread_local bool _sfxIsOn = true;
  static inline thread_local bool _sfxRouletteIsOn = true;
  static inline thread_local bool _sfxSearchIsOn = true;
  static inline thread_local bool _bgmIsOn = true;
  static inline thread_local double _sfxVolume = 0;
  static inline thread_local double _sfxRouletteVolume = 0;
  static inline thread_local double _sfxSearchVolume = 0;
  static inline thread_local double _bgmVolume = 0;
};

}  // namespace ossel
