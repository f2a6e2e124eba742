/*
 * Gives access, without an instance, to compile-time constants and to state that is filled at run
 * time. Since a thread starts from the initialisers written here, it has to run the setters
 * itself: setStoragePaths before it reads the paths, retrieveSettingCount before it reads or
 * raises a count, setTrayAreas and setAddPixels before it uses that geometry. The seeding counts
 * are private so that a raise also reaches the settings, while the other state is public and
 * assigned directly. The tutorial table joins ids to the settings keys that isTutorialDue is asked
 * about.
 */
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "mvc/model/vODataObject.h"
#include "platform/Point.h"
#include "platform/Value.h"
#include "platform/display/Rectangle.h"

namespace ossel {

// The application's own constants, the geometry start-up derives from the layout
// files, the run-time state that components share and the worker's seeding state.
// Every member that changes is per thread: a value set on one thread is not seen
// on the other.
class OsselConfig {
 public:
  // One row of TUTORIAL_LIST. The pointers refer to string literals, so a row can be copied freely
  // and owns nothing.
  struct TutorialEntry {
    std::int32_t id;
    const char* source;  // the tooltip texture
    const char* name;    // the tutorial's settings key and request message
  };
  // Ties a domain's number to its built-in name; the number is what isSettings and the import
  // compare.
  struct SeededDomain {
    std::int32_t domainId;
    const char* name;
  };

  // The reference size. setAddPixels expresses its results in these units, not in stage pixels, so
  // code that applies them has to scale them like other reference lengths.
  static constexpr double APP_DEFAULT_WIDTH = 1080;
  static constexpr double APP_DEFAULT_HEIGHT = 1920;

  // Store, folders and paths. The paths are filled by start-up.
  static constexpr const char* DEFAULT_SO = "osselV1.0.0";
  // The relative paths below spell this folder out again, so a change here alone does not move the
  // database or the other folders.
  static constexpr const char* DEFAULT_DIRECTORY = "ossel";
  // Relative on purpose: setStoragePaths joins it to the storage root, and an absolute path here
  // would replace the root instead of extending it.
  static constexpr const char* DATABASE_FILE = "ossel/Ossel.db";
  static constexpr const char* XMLSOURCE_FOLDER = "ossel/ossel_data";
  static constexpr const char* IMAGES_FOLDER = "ossel/images";
  static constexpr const char* JOTTEXTURES_FOLDER = "ossel/jot_textures";
  // Empty on a thread until setStoragePaths has run there; the same holds for the next three.
  static inline thread_local std::string URL_DATABASE;
  static inline thread_local std::string URL_XMLSOURCE;
  static inline thread_local std::string URL_IMAGES;
  static inline thread_local std::string URL_JOTTEXTURES;
  // Not one of the paths that setStoragePaths fills; it stays empty until it is assigned
  // separately.
  static inline thread_local std::string XML_DEFAULT_NAME;
  // Fills the four paths with the native paths of the folders under the storage root.
  static void setStoragePaths(const std::filesystem::path& storageRoot);

  // The device account's password: a setting whose default is built in. Never log it.
  static constexpr const char* DEVICE_ACCOUNT_PASSWORD = "52817";
  static std::string deviceAccountPassword();

  // Domains and Settings rows.
  static constexpr std::int32_t SETTINGS_DOMAIN = 5;
  static constexpr const char* DEFAULT_TAB_LABEL = "Type...";
  // The ids run from 1 to 10 without a gap, and id 5 has to stay the Settings row that
  // SETTINGS_DOMAIN names. The import in OsselUtils.cpp keeps its own copies of both limits, so a
  // new or renumbered domain has to be changed there too.
  static constexpr std::array<SeededDomain, 10> SEEDED_DOMAINS{{{1, "Calendar"},
                                                                {2, "Home"},
                                                                {3, "Shopping"},
                                                                {4, "Finances"},
                                                                {5, "Settings"},
                                                                {6, "School"},
                                                                {7, "Travel"},
                                                                {8, "Vehicles"},
                                                                {9, "Leisure"},
                                                                {10, "Family"}}};
  // Compares the number alone, so a renamed Settings domain is still recognised.
  static bool isSettings(std::int32_t domainId) { return domainId == SETTINGS_DOMAIN; }

  static constexpr const char* SETTINGS_LABEL_HELP = "Help";
  static constexpr const char* SETTINGS_LABEL_HELP_TUTORIAL = "Tutorial";
  static constexpr const char* SETTINGS_LABEL_INFOBASE = "Infobase";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_EXPORT = "Export";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_IMPORT = "Import";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_EMAIL = "Email";
  // DEFAULT_SETTINGS4 has the same text, so code that compares labels cannot tell these two apart.
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE = "Delete";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_RESTORE = "Restore to Factory";
  // The label says Slice where the constant says domains; both mean the entries of SEEDED_DOMAINS.
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_DOMAINS = "Slice";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_TABS = "Tabs";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_SUBTABS = "SubTabs";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_SNIPPETS = "Snips";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_JOTS = "Jots";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_PIXIES = "Pix";
  static constexpr const char* SETTINGS_LABEL_INFOBASE_DELETE_EVERYTHING = "Everything";
  static constexpr const char* SETTINGS_LABEL_SOUNDS = "Sounds";
  static constexpr const char* SETTINGS_LABEL_SOUNDS_SEARCH = "Search";
  static constexpr const char* SETTINGS_LABEL_SOUNDS_RURARUD = "Rurarud";
  static constexpr const char* SETTINGS_LABEL_SOUNDS_CLICK = "Clicks";
  static constexpr const char* SETTINGS_LABEL_NOTIFICATIONS = "Notifications";
  static constexpr const char* SETTINGS_LABEL_NOTIFICATIONS_ACCEPT = "Accept Notifications";
  static constexpr const char* SETTINGS_LABEL_EMAIL_US = "Ossel Feedback";
  static constexpr const char* SETTINGS_LABEL_ABOUT = "About";
  static constexpr const char* DEFAULT_SETTINGS4 = "Delete";

  // Tutorials.
  static constexpr std::int32_t TUTORIAL_ID_WHEEL = 0;
  // The ids from 0 to 16 each have one row in TUTORIAL_LIST. A new id needs a row there as well,
  // or getTutorialDataById returns null for it.
  static constexpr std::int32_t TUTORIAL_ID_DOMAIN = 1;
  static constexpr std::int32_t TUTORIAL_ID_ADDTAB = 2;
  static constexpr std::int32_t TUTORIAL_ID_ADDNUGGET = 3;
  static constexpr std::int32_t TUTORIAL_ID_ADDSNIPPET = 4;
  static constexpr std::int32_t TUTORIAL_ID_ADDPIXIE_STORAGE = 5;
  static constexpr std::int32_t TUTORIAL_ID_EDITTAB = 6;
  static constexpr std::int32_t TUTORIAL_ID_ACTIVETAB = 7;
  static constexpr std::int32_t TUTORIAL_ID_SEARCH = 8;
  static constexpr std::int32_t TUTORIAL_ID_TABDOT = 9;
  static constexpr std::int32_t TUTORIAL_ID_ENTRYDOT = 10;
  static constexpr std::int32_t TUTORIAL_ID_TALLY = 11;
  static constexpr std::int32_t TUTORIAL_ID_DELETEHELP = 12;
  static constexpr std::int32_t TUTORIAL_ID_SETTINGS = 13;
  static constexpr std::int32_t TUTORIAL_ID_INFOBASE = 14;
  static constexpr std::int32_t TUTORIAL_ID_ADDPIXIE_CAMERA = 15;
  static constexpr std::int32_t TUTORIAL_ID_QUICKHELP = 16;
  // The size is written out and has to grow with the rows: too many rows do not compile, but too
  // few leave trailing entries with id 0 and null texts. The lookup compares ids and returns the
  // first match, so the order is free, while a repeated id would hide the later row.
  static constexpr std::array<TutorialEntry, 17> TUTORIAL_LIST{{
      {TUTORIAL_ID_WHEEL, "Help/rurarud", "wheelTutorial"},
      {TUTORIAL_ID_DOMAIN, "Help/slice", "domainTutorial"},
      {TUTORIAL_ID_ADDTAB, "Help/add_tray", "newTabTutorial"},
      {TUTORIAL_ID_ADDNUGGET, "Help/add_jot", "newJotTutorial"},
      {TUTORIAL_ID_ADDSNIPPET, "Help/add_snip", "newSnippetTutorial"},
      {TUTORIAL_ID_ADDPIXIE_STORAGE, "Help/pix", "newPixieTutorialStorage"},
      {TUTORIAL_ID_EDITTAB, "Help/tray", "helpTabTutorial"},
      {TUTORIAL_ID_ACTIVETAB, "Help/active_tray", "helpActiveTabTutorial"},
      {TUTORIAL_ID_SEARCH, "Help/brivet", "searchTutorial"},
      {TUTORIAL_ID_TABDOT, "Help/tray_dot", "subTabDotTutorial"},
      {TUTORIAL_ID_ENTRYDOT, "Help/entrydot", "nuggetDotTutorial"},
      {TUTORIAL_ID_TALLY, "Help/tally", "tallyTutorial"},
      {TUTORIAL_ID_DELETEHELP, "Help/delete", "deleteHelp"},
      {TUTORIAL_ID_SETTINGS, "Help/settings", "settingsTutorial"},
      {TUTORIAL_ID_INFOBASE, "Help/infobase", "infobaseTutorial"},
      {TUTORIAL_ID_ADDPIXIE_CAMERA, "Help/camera", "newPixieTutorialCamera"},
      {TUTORIAL_ID_QUICKHELP, "Help/quick_help", "quickHelp"},
  }};
  // The entry of that id, or null when there is none.
  static const TutorialEntry* getTutorialDataById(std::int32_t id);
  // Tutorials are on and the tutorial's setting (default 0) still reads 0: not seen.
  static bool isTutorialDue(const std::string& key);

  // Pictures.
  static constexpr int THUMB_SMALL = 229;
  // Twice THUMB_SMALL: 2 * 229 = 458. Nothing derives one from the other, so keep the ratio by
  // hand if either changes.
  static constexpr int THUMB_LARGE = 458;
  static constexpr const char* THUMB_SMALL_SUFFIX = "smallThumb";
  static constexpr const char* THUMB_LARGE_SUFFIX = "largeThumb";
  // The three picture indices count up from 0, from the smallest size to the full one.
  static constexpr int INDEX_PHOTO_SMALL = 0;
  static constexpr int INDEX_PHOTO_MEDIUM = 1;
  static constexpr int INDEX_PHOTO_FULL = 2;
  static constexpr const char* THUMB_DUMMY = "dummy";
  static constexpr const char* THUMB_DEFAULT_SMALL = "pix_error_small_blank";
  static constexpr const char* THUMB_DEFAULT_MEDIUM = "pix_error_big_blank";
  static constexpr const char* IMAGE_DEFAULT = "pix_loader";
  static constexpr const char* IMAGE_DEFAULT_SMALL_ERROR = "pix_error_small";
  static constexpr const char* IMAGE_DEFAULT_MEDIUM_ERROR = "pix_error_big";
  static constexpr const char* LOADER_ROTATING_LARGE = "loader_icon_display";
  static constexpr const char* LOADER_ROTATING_SMALL = "loader_icon_thumbnail";

  // Tray query kinds of the item-tree store.
  static constexpr std::int32_t TAB_TYPE_PRIMARY = 0;  // parent id 0: top-level trays
  static constexpr std::int32_t TAB_TYPE_SUBTAB = 1;   // parent id 1 or more: sub-trays
  // Negative, so it cannot be mistaken for either of the two kinds above.
  static constexpr std::int32_t TAB_TYPE_ALL = -1;     // both

  static constexpr const char* NO_NEWS_DATA_AVAILABLE = "no data available";

  // Seeding counts, backed by the settings of the same names.
  static unsigned countDefaultTab() { return _countDefaultTab; }
  // Like the other two counts, this returns the thread's copy and does not read the settings; it
  // is 0 until retrieveSettingCount or an add has run on this thread.
  static unsigned countDefaultSubTabs() { return _countDefaultSubTabs; }
  static unsigned countDefaultSnippets() { return _countDefaultSnippets; }
  // Adds to the count and saves the total. The amount is unsigned, so a count cannot be lowered
  // this way, and a sum past the largest unsigned value wraps round to a small one.
  static void addSettingDefaultTab(unsigned val);
  static void addSettingDefaultSubTab(unsigned val);
  static void addSettingDefaultSnippet(unsigned val);
  // Replaces the three copies with the stored values. Run it before the first add on a thread,
  // because an add saves over whatever is stored.
  static void retrieveSettingCount();

  // Geometry derived at start-up.
  static inline thread_local Value trayConfigObject;  // the whole "data_trays"
  // Unset means that no layout part has supplied the area yet, which differs from an area of size
  // zero. Check each of the four before use, since a layout without that part leaves it unset.
  static inline thread_local std::optional<Rectangle> actualTrayArea;
  static inline thread_local std::optional<Rectangle> trayTextAreaRegular;
  static inline thread_local std::optional<Rectangle> trayTextAreaShort;
  static inline thread_local std::optional<Rectangle> trayTextAreaPrice;
  static inline thread_local Point centerPtRoulette;
  static inline thread_local double sliceWidth = 0;
  static inline thread_local double sliceHeight = 0;
  // The size at UI scale 1 until start-up sets another. OsselFormats::build copies it into the
  // shared formats, so call that again after a change.
  static inline thread_local double standardFontSize = 50;
  static inline thread_local int maxLayerHeight = 0;
  // Zero when the scaled background matches the stage, and also when the background has no size,
  // where the ratio could not be formed.
  static inline thread_local double addPixelsWidth = 0;
  static inline thread_local double addPixelsHeight = 0;
  // Fills the four tray areas from "data_trays" over the scaled "tray_0" image, each
  // only while still unset.
  static void setTrayAreas(const Value& trayConfig, double trayImageWidth, double trayImageHeight);
  // The reference pixels by which the stage exceeds the scaled background.
  static void setAddPixels(double stageWidth, double stageHeight, double backgroundWidth,
                           double backgroundHeight, double scaleWidth);

  // Shared run-time state of the main thread.
  static inline thread_local bool hasTutorial = true;
  // A flag of its own: isTutorialDue looks at hasTutorial and the setting, not at this one.
  static inline thread_local bool hasTriggeredTutorial = false;
  static inline thread_local bool hasCurrentObjectInFocus = false;
  static inline thread_local bool searchMode = false;
  static inline thread_local std::string searchKeyword;
  // Empty while no object is held; the object is stored by value, so it lives until it is replaced
  // or reset.
  static inline thread_local std::optional<vODataObject> searchObject;
  // Starts at -1, which is below the parent ids that the tray query kinds describe; the sub-tray
  // id starts the same way.
  static inline thread_local std::int32_t currentTrayId = -1;
  static inline thread_local std::string currentTrayName;
  static inline thread_local std::int32_t currentSubTrayId = -1;
  static inline thread_local std::string currentSubTrayName;

  // Seeding state of the worker thread.
  static inline thread_local std::int32_t infobaseId = -1;
  static inline thread_local std::int32_t globalConceptCount = 0;
  // This and the four ids after it start at -1 and hold a usable id once seeding has assigned one.
  // They belong to one thread, so reading them on another gives -1.
  static inline thread_local std::int32_t TUTORIAL_ENABLEDISABLE_SNIPPETID = -1;
  static inline thread_local std::int32_t NOTIFICATION_SNIPPETID = -1;
  static inline thread_local std::int32_t SOUND_SFX_SEARCH_SNIPPETID = -1;
  static inline thread_local std::int32_t SOUND_SFX_ROULETTE_SNIPPETID = -1;
  static inline thread_local std::int32_t SOUND_SFX_GENERAL_SNIPPETID = -1;

 private:
  // Changed through the add methods and retrieveSettingCount, which keeps these copies and the
  // stored settings in step.
  static inline thread_local unsigned _countDefaultTab = 0;
  static inline thread_local unsigned _countDefaultSubTabs = 0;
  static inline thread_local unsigned _countDefaultSnippets = 0;
};

}  // namespace ossel
