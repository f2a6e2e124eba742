#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Value.h"

namespace ossel {

// The small values the system keeps between runs. Each thread has its own instance
// over the same store file ("osselV1.0.0" in the storage folder); a write changes
// only its own key and is durable at once, so neither thread's writes remove or roll
// back the other's. Neither instance is told of the other's writes. A value that
// cannot be stored (a full storage) is kept for the rest of the run and stored with
// the next write that succeeds; the file keeps what it held until then.
class SettingsManager {
 public:
  // Keys of the store. The tutorial flags are the names of the tutorial table.
  static constexpr const char* KEY_AS_FIRST_TUTORIAL = "asFirstTutorial";
  static constexpr const char* KEY_TUTORIAL = "tutorial";
  static constexpr const char* KEY_AS_FIRST_INSTALL = "asFirstInstall";
  static constexpr const char* KEY_INFOBASE_HELP = "infobaseHelp";
  static constexpr const char* KEY_AS_FIRST_MENU_RUN = "asFirstMenuRun";
  static constexpr const char* KEY_INITIAL_TOUCH = "initialTouch";
  static constexpr const char* KEY_SEARCH_TOGGLE = "searchToggle";
  static constexpr const char* KEY_TUTORIAL_STATE = "tutorialState";
  static constexpr const char* KEY_SFX_IS_ON = "sfxIsOn";
  static constexpr const char* KEY_SFX_ROULETTE_IS_ON = "sfxRouletteIsOn";
  static constexpr const char* KEY_SFX_SEARCH_IS_ON = "sfxSearchIsOn";
  static constexpr const char* KEY_SFX_VOLUME = "sfxVolume";
  static constexpr const char* KEY_SFX_ROULETTE_VOLUME = "sfxRouletteVolume";
  static constexpr const char* KEY_SFX_SEARCH_VOLUME = "sfxSearchVolume";
  static constexpr const char* KEY_NOTIFICATIONS = "notifications";
  static constexpr const char* KEY_APP_LAUNCH_COUNT = "appLaunchCount";
  static constexpr const char* KEY_CAM_USE_COUNT = "camUseCount";
  static constexpr const char* KEY_PIX_USE_COUNT = "pixUseCount";
  static constexpr const char* KEY_IS_NEVER_RATE = "isNeverRate";
  static constexpr const char* KEY_DEVICE_ID = "deviceid";
  static constexpr const char* KEY_XML_SERIAL = "xmlserial";
  static constexpr const char* KEY_DEFAULT_XML = "defaultXML";
  static constexpr const char* KEY_COUNT_DEFAULT_TAB = "countDefaultTab";
  static constexpr const char* KEY_COUNT_DEFAULT_SUBTABS = "countDefaultSubTabs";
  static constexpr const char* KEY_COUNT_DEFAULT_SNIPPETS = "countDefaultSnippets";
  static constexpr const char* KEY_SNIPPET_COUNT = "snippetCount";
  static constexpr const char* KEY_NUGGET_COUNT = "nuggetCount";
  static constexpr const char* KEY_CONCEPT_COUNT = "conceptCount";
  static constexpr const char* KEY_SUB_CONCEPT_COUNT = "subConceptCount";
  static constexpr const char* KEY_SOUND_SEARCH_SFX_SNIPPET_ID = "soundSearchSFXSnippetId";
  static constexpr const char* KEY_SOUND_ROULETTE_SFX_SNIPPET_ID = "soundRouletteSFXSnippetId";
  static constexpr const char* KEY_SOUND_GENERAL_SFX_SNIPPET_ID = "soundGeneralSFXSnippetId";
  static constexpr const char* KEY_ENABLE_DISABLE_SNIPPET_ID = "enableDisableSnippetId";
  static constexpr const char* KEY_NOTIFICATION_SNIPPET_ID = "notificationSnippetId";
  // The address the feedback mail goes to, and the project's web page that a rating
  // opens ("" by default: none).
  static constexpr const char* KEY_FEEDBACK_MAILBOX = "feedbackMailbox";
  static constexpr const char* KEY_PROJECT_PAGE = "projectPage";
  // The version the user rated in the desktop's rating prompt ("" until then).
  static constexpr const char* KEY_RATED_VERSION = "ratedVersion";
  // The host of the news endpoint ("" by default: no news request is sent).
  static constexpr const char* KEY_NEWS_HOST = "newsHost";
  // The device account's password (a secret; its default is built in).
  static constexpr const char* KEY_DEVICE_ACCOUNT_PASSWORD = "deviceAccountPassword";

  // The calling thread's instance, opened on first use over storeFile().
  static SettingsManager& getInstance();
  // Drops the calling thread's instance so that the next getInstance() opens the
  // store of the current storage folder (tests point the storage at new folders).
  static void resetInstance();
  // The store file: "osselV1.0.0" in the application storage directory.
  static std::filesystem::path storeFile();

  explicit SettingsManager(const std::filesystem::path& file);

  // The stored value; when the key is absent or null, stores the default first, so
  // the first reader's default is what stays. A stored value of another type than
  // the default comes back unchanged.
  Value getProperty(const std::string& name, const Value& val);
  // Stores the value durably at once; false when it could only be kept in memory.
  bool saveProperty(const std::string& name, const Value& val);
  // saveProperty for a value the user chose (a tutorial seen, a switch turned): when
  // it cannot be stored, the handler given to onChoiceNotSaved() hears whether the
  // storage had no room, so the user can be told.
  bool saveChoice(const std::string& name, const Value& val);
  using ChoiceNotSaved = std::function<void(bool storageFull)>;
  void onChoiceNotSaved(ChoiceNotSaved handler) { _choiceNotSaved = std::move(handler); }
  // Whether the calling thread has opened its instance.
  static bool hasInstance();
  // Whether the key holds a value (neither absent nor null); stores nothing.
  [[nodiscard]] bool isSet(const std::string& name) const;

  void addSnippetCount(std::int32_t val);
  std::int32_t getSnippetCount();
  std::int32_t getNuggetCount();
  std::int32_t getConceptCount();
  std::int32_t getSubConceptCount();

  SettingsManager(const SettingsManager&) = delete;
  SettingsManager& operator=(const SettingsManager&) = delete;

 private:
  [[nodiscard]] Value storedValue(const std::string& name) const;  // null when unset
  bool store(const std::string& name, const Value& val);
  bool persist(const std::string& name, const Value& val);
  // Stores the values kept in memory since a write failed, once writes work again.
  void persistUnsaved();
  std::int32_t counter(const std::string& name);

  std::unique_ptr<KeyValueStore> _store;  // null when the store could not be opened
  // Values the store refused to persist: kept for the rest of the run.
  std::map<std::string, Value> _unsaved;
  ChoiceNotSaved _choiceNotSaved;
};

}  // namespace ossel
