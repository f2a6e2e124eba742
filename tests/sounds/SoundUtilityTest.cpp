/*
 * Checks how sounds are registered, typed, switched and given their volume, using scripted players
 * that record each playback by file. The utility is static, so the fixture resets it around each
 * test and registers the same sounds anew. A play call looks up the sound by name but takes the
 * switch and the volume from the type that the caller passes. The last part builds a small WAV in
 * memory and runs the desktop player on it, with or without an audio output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TempFolder.h"
#include "manager/SettingsManager.h"
#include "platform/DesktopSoundPlayer.h"
#include "platform/FileSystem.h"
#include "platform/ScriptedSoundPlayer.h"
#include "platform/StorageDirectory.h"
#include "utils/SoundUtility.h"

namespace ossel {
namespace {

const std::string CLICK = SoundUtility::SOUND_CLICK;
// The part after "audio_" decides the type at registration: roulette for this name, search for the
// next.
const std::string SPIN = "audio_sfxroulette_spin";
const std::string SEARCH = "audio_sfxsearch_hit";

// The sound utility over scripted players, with three sounds registered.
class SoundUtilityTest : public ::testing::Test {
 protected:
  // The scripted players are installed before the sounds are registered, so the registered sounds
  // get them. The fourth name does not begin with "audio" and must be left out.
  void SetUp() override {
    ScriptedSoundPlayer::install();
    SoundUtility::reset();
    SoundUtility::initialize({{CLICK, "/sounds/click.wav"},
                              {SPIN, "/sounds/spin.wav"},
                              {SEARCH, "/sounds/search.wav"},
                              {"music_theme", "/sounds/theme.wav"}});
  }
  void TearDown() override {
    // The utility lets go of its sounds before the factory that made their players is cleared.
    SoundUtility::reset();
    SoundPlayer::setFactory({});
  }

  // Finds the player made for a file, so the path has to belong to a registered sound.
  static ScriptedSoundPlayer& channel(const std::string& file) {
    ScriptedSoundPlayer* player = ScriptedSoundPlayer::forFile(file);
    EXPECT_NE(player, nullptr) << file;
    return *player;
  }
};

TEST(SoundUtilityTypeTest, ANameGivesItsType) {
  struct Case {
    std::string name;
    std::string type;
  };
  // The rules are tried in order. The first name holds both the background and the search mark and
  // counts as background; the second holds roulette and search and counts as roulette. A name
  // without a known mark falls back to the general type.
  const std::vector<Case> cases = {
      {"audiobg_sfxsearch_theme", SoundUtility::TYPE_BGX},  // the first rule wins
      {"audio_sfxroulette_sfxsearch", SoundUtility::TYPE_ROULETTE},
      {"audio_sfxsearch_hit", SoundUtility::TYPE_SEARCH},
      {"audio_sfxgeneral_WindowsInformationBar", SoundUtility::TYPE_SFX},
      {"audio_anything", SoundUtility::TYPE_SFX},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundUtility::typeOfName(c.name), c.type) << c.name;
}

TEST_F(SoundUtilityTest, OnlyAudioSoundsAreRegisteredUnderTheirTypes) {
  EXPECT_EQ(SoundUtility::soundCount(), 3u);
  EXPECT_EQ(SoundUtility::sound("music_theme"), nullptr);
  ASSERT_NE(SoundUtility::sound(SPIN), nullptr);
  EXPECT_EQ(SoundUtility::sound(SPIN)->type(), SoundUtility::TYPE_ROULETTE);
  EXPECT_FALSE(SoundUtility::sound(SPIN)->isPlaying());
}

TEST_F(SoundUtilityTest, PlayingUsesTheSwitchAndVolumeOfTheNamedType) {
  // Three different volumes, so the recorded value reveals which type was used: 0.5 general, 0.8
  // search, 0.1 background.
  SoundUtility::setSfxVolume(0.5);
  SoundUtility::setSfxSearchVolume(0.8);
  SoundUtility::setBgmVolume(0.1);

  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  SoundUtility::play(SEARCH, SoundUtility::TYPE_SFX);  // the caller's type decides
  SoundUtility::play(SPIN, "anything else", 2);        // the background type
  ASSERT_EQ(channel("/sounds/click.wav").plays().size(), 1u);
  EXPECT_DOUBLE_EQ(channel("/sounds/click.wav").plays()[0].volume, 0.5);
  EXPECT_EQ(channel("/sounds/click.wav").plays()[0].loops, 0);
  // Search was registered as a search sound but plays at 0.5, not 0.8. The unknown type used for
  // the spin sound falls to the background volume of 0.1.
  EXPECT_DOUBLE_EQ(channel("/sounds/search.wav").plays().at(0).volume, 0.5);
  EXPECT_DOUBLE_EQ(channel("/sounds/spin.wav").plays().at(0).volume, 0.1);
  EXPECT_EQ(channel("/sounds/spin.wav").plays().at(0).loops, 2);

  // With the general type off, the first of the next two calls is dropped. The second passes as a
  // search sound, so the list grows from 1 to 2 and the new entry has 0.8.
  SoundUtility::setSfxIsOn(false);
  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  SoundUtility::play(CLICK, SoundUtility::TYPE_SEARCH);  // the search type is still on
  ASSERT_EQ(channel("/sounds/click.wav").plays().size(), 2u);
  EXPECT_DOUBLE_EQ(channel("/sounds/click.wav").plays()[1].volume, 0.8);
}

TEST_F(SoundUtilityTest, AReplayCutsTheEarlierPlaybackAndACompletionEndsIt) {
  SoundUtility::setSfxVolume(0.5);
  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  ScriptedSoundPlayer& click = channel("/sounds/click.wav");
  EXPECT_EQ(click.plays().size(), 2u);
  // Two plays and one stop: the second call ended the first playback before starting its own.
  EXPECT_EQ(click.stopCount(), 1);
  EXPECT_TRUE(SoundUtility::sound(CLICK)->isPlaying());
  // Plays the part of a sound running out; the utility has to hear of it and mark the sound as not
  // playing.
  click.finish();
  EXPECT_FALSE(SoundUtility::sound(CLICK)->isPlaying());
}

// Both sounds play at 0.5, then the general volume drops to 0.2. The click follows at once, while
// the spin keeps 0.5 because it was started under the roulette type.
TEST_F(SoundUtilityTest, AVolumeChangeReachesThePlayingSoundsOfItsTypeOnly) {
  SoundUtility::setSfxVolume(0.5);
  SoundUtility::setSfxRouletteVolume(0.5);
  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  SoundUtility::play(SPIN, SoundUtility::TYPE_ROULETTE);
  SoundUtility::setSfxVolume(0.2);
  EXPECT_DOUBLE_EQ(channel("/sounds/click.wav").volume(), 0.2);
  EXPECT_DOUBLE_EQ(channel("/sounds/spin.wav").volume(), 0.5);
}

TEST_F(SoundUtilityTest, UnknownNamesRefusedChannelsAndAnEmptyRegistryPlayNothing) {
  SoundUtility::play("audio_missing", SoundUtility::TYPE_SFX);
  // The player now refuses to start. The utility must not mark the sound as playing, and nothing
  // may be recorded.
  channel("/sounds/click.wav").setGrantsChannel(false);
  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  EXPECT_FALSE(SoundUtility::sound(CLICK)->isPlaying());
  EXPECT_TRUE(channel("/sounds/click.wav").plays().empty());
  // A new registration replaces the old one, so an empty list leaves no sounds and the click is
  // now unknown.
  SoundUtility::initialize({});
  SoundUtility::play(CLICK, SoundUtility::TYPE_SFX);
  EXPECT_EQ(SoundUtility::soundCount(), 0u);
}

TEST_F(SoundUtilityTest, SwitchesAndVolumesComeFromTheSettings) {
  const test::TempFolder storage;
  // Root first, then the reset, so the settings saved below go into the temporary folder.
  StorageDirectory::setRoot(storage.path());
  SettingsManager::resetInstance();
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_SFX_IS_ON, false);
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_SFX_SEARCH_VOLUME, 0.25);
  // Text where a boolean belongs; reading has to ignore it and use the default.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_SFX_ROULETTE_IS_ON, "no");

  SoundUtility::readSettings();
  EXPECT_FALSE(SoundUtility::sfxIsOn());
  EXPECT_TRUE(SoundUtility::sfxRouletteIsOn());  // not a switch: the default
  EXPECT_TRUE(SoundUtility::sfxSearchIsOn());
  EXPECT_DOUBLE_EQ(SoundUtility::sfxVolume(), 0.5);
  EXPECT_DOUBLE_EQ(SoundUtility::sfxSearchVolume(), 0.25);
  EXPECT_TRUE(SoundUtility::bgmIsOn());
  EXPECT_DOUBLE_EQ(SoundUtility::bgmVolume(), 0);
  // The fallback of 1 does not come back, so reading the settings also stored the default volume
  // of 0.5.
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_SFX_VOLUME, 1), 0.5);
  // Drops the settings store before its temporary folder is removed at the end of the scope.
  SettingsManager::resetInstance();
}

// A mono 16-bit WAV of a few milliseconds of silence.
Bytes silentWav() {
  // 441 samples at 44,100 per second last 10 ms; at 2 bytes each they take 882 bytes.
  const std::uint32_t samples = 441;
  const std::uint32_t dataSize = samples * 2;
  Bytes wav;
  const auto text = [&wav](const std::string& s) {
    for (const char c : s) wav.push_back(static_cast<std::uint8_t>(c));
  };
  // Writes the lowest byte first, as WAV requires: 44100 is 0xAC44 and becomes 44 AC 00 00.
  const auto word = [&wav](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  text("RIFF");
  // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the data
  // chunk's header make 36, plus 882 of data gives 918.
  word(36 + dataSize, 4);
  text("WAVE");
  text("fmt ");
  word(16, 4);
  word(1, 2);      // PCM
  word(1, 2);      // mono
  word(44100, 4);  // sample rate
  // 44,100 samples times 2 bytes.
  word(88200, 4);  // byte rate
  word(2, 2);      // block align
  word(16, 2);     // bits per sample
  text("data");
  word(dataSize, 4);
  // Zero samples are silence. The file is now 44 + 882 = 926 bytes long.
  wav.resize(wav.size() + dataSize, 0);
  return wav;
}

TEST(DesktopSoundPlayerTest, AMissingFileOrAMachineWithoutAudioPlaysNothingAndDoesNotFail) {
  DesktopSoundPlayer missing("/no/such/sound.wav");
  EXPECT_FALSE(missing.play(0.5, 0));
  EXPECT_FALSE(missing.isPlaying());

  // Declared before the player, so the player is destroyed before the folder with its file goes.
  const test::TempFolder folder;
  const auto file = folder.path() / "silence.wav";
  ASSERT_TRUE(FileSystem::writeFileAtomically(file, silentWav()));
  DesktopSoundPlayer player(file);
  const bool started = player.play(0.5, 0);  // false without an audio output
  // The result depends on the machine, so the test asks for agreement between the two answers and
  // not for a fixed one.
  EXPECT_EQ(player.isPlaying(), started);
  // Both calls are also made when play() returned false, so they have to cope with a player that
  // never started.
  player.setVolume(0.1);
  player.stop();
  EXPECT_FALSE(player.isPlaying());
}

}  // namespace
}  // namespace ossel
