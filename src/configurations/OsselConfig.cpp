/*
 * Fills and reads the changing members of the configuration. Paths, tray areas and extra pixels
 * are worked out from arguments and kept in per-thread members, so a call serves just the thread
 * that makes it. The seeding counts are a running copy of stored settings: retrieveSettingCount
 * loads them, and the add methods raise the copy and save the new total at once. The password and
 * the tutorial state are read from the settings at the time of the call.
 */
#include "configurations/OsselConfig.h"

#include "configurations/SettingsManager.h"
#include "configurations/TrayPartEntry.h"
#include "platform/IntegerFit.h"

namespace ossel {

namespace {

// A stored count that is negative, not a number or past 32 bits counts 0.
unsigned asCount(const Value& value) { return IntegerFit::of<unsigned>(value).value_or(0U); }

// Saves the new total, not the amount added, so the member must already hold the stored count:
// with 4 stored and loaded, adding 3 saves 7, but without retrieveSettingCount on this thread it
// would save 3.
void addCount(unsigned& count, unsigned val, const char* key) {
  count += val;
  SettingsManager::getInstance().saveProperty(key, count);
}

// The first value wins: an area already set stays as it is, and a missing part leaves it unset, so
// a later call can still fill it.
void setAreaOnce(std::optional<Rectangle>& area, const Value& trayConfig, const char* part,
                 double width, double height) {
  if (area || !trayConfig.is_object() || !trayConfig.contains(part)) return;
  area = TrayPartEntry::fromValue(trayConfig[part]).appliedTo(width, height);
}

}  // namespace

std::string OsselConfig::deviceAccountPassword() {
  // A stored value that is not text falls back to the same default as a missing one.
  const Value stored = SettingsManager::getInstance().getProperty(
      SettingsManager::KEY_DEVICE_ACCOUNT_PASSWORD, DEVICE_ACCOUNT_PASSWORD);
  return stored.is_string() ? stored.get<std::string>() : std::string(DEVICE_ACCOUNT_PASSWORD);
}

void OsselConfig::setStoragePaths(const std::filesystem::path& storageRoot) {
  URL_DATABASE = (storageRoot / DATABASE_FILE).string();
  URL_XMLSOURCE = (storageRoot / XMLSOURCE_FOLDER).string();
  URL_IMAGES = (storageRoot / IMAGES_FOLDER).string();
  URL_JOTTEXTURES = (storageRoot / JOTTEXTURES_FOLDER).string();
}

const OsselConfig::TutorialEntry* OsselConfig::getTutorialDataById(std::int32_t id) {
  for (const TutorialEntry& entry : TUTORIAL_LIST) {
    if (entry.id == id) return &entry;
  }
  // The pointers returned above lead into a static table, so they stay valid and must not be
  // freed.
  return nullptr;
}

// A stored value that is not a number counts as seen, and with tutorials off the setting is not
// read at all.
bool OsselConfig::isTutorialDue(const std::string& key) {
  if (!hasTutorial) return false;
  const Value seen = SettingsManager::getInstance().getProperty(key, 0);
  return seen.is_number() && seen.get<double>() == 0;
}

void OsselConfig::addSettingDefaultTab(unsigned val) {
  addCount(_countDefaultTab, val, SettingsManager::KEY_COUNT_DEFAULT_TAB);
}

void OsselConfig::addSettingDefaultSubTab(unsigned val) {
  addCount(_countDefaultSubTabs, val, SettingsManager::KEY_COUNT_DEFAULT_SUBTABS);
}

void OsselConfig::addSettingDefaultSnippet(unsigned val) {
  addCount(_countDefaultSnippets, val, SettingsManager::KEY_COUNT_DEFAULT_SNIPPETS);
}

void OsselConfig::retrieveSettingCount() {
  SettingsManager& settings = SettingsManager::getInstance();
  _countDefaultTab = asCount(settings.getProperty(SettingsManager::KEY_COUNT_DEFAULT_TAB, 0));
  _countDefaultSubTabs =
      asCount(settings.getProperty(SettingsManager::KEY_COUNT_DEFAULT_SUBTABS, 0));
  _countDefaultSnippets =
      asCount(settings.getProperty(SettingsManager::KEY_COUNT_DEFAULT_SNIPPETS, 0));
}

void OsselConfig::setTrayAreas(const Value& trayConfig, double trayImageWidth,
                               double trayImageHeight) {
  // Kept from the first call that brings a value; later calls leave it alone even while they fill
  // areas still unset.
  if (trayConfigObject.is_null()) trayConfigObject = trayConfig;
  setAreaOnce(actualTrayArea, trayConfig, "actualarea", trayImageWidth, trayImageHeight);
  setAreaOnce(trayTextAreaRegular, trayConfig, "textarea", trayImageWidth, trayImageHeight);
  setAreaOnce(trayTextAreaShort, trayConfig, "textareashorten", trayImageWidth, trayImageHeight);
  setAreaOnce(trayTextAreaPrice, trayConfig, "textareapricetray", trayImageWidth,
              trayImageHeight);
}

// Both sides are scaled by the width's factor. A 1440 by 2960 stage with a 1080 by 1920 background
// at 4/3 gives a scaled 1440 by 2560, so the width adds 0 and the height adds 1920 * 400 / 2560 =
// 300. A stage smaller than the background gives a negative number.
void OsselConfig::setAddPixels(double stageWidth, double stageHeight, double backgroundWidth,
                               double backgroundHeight, double scaleWidth) {
  const double scaledWidth = backgroundWidth * scaleWidth;
  const double scaledHeight = backgroundHeight * scaleWidth;
  addPixelsWidth =
      scaledWidth > 0 ? APP_DEFAULT_WIDTH * (stageWidth - scaledWidth) / scaledWidth : 0;
  addPixelsHeight =
      scaledHeight > 0 ? APP_DEFAULT_HEIGHT * (stageHeight - scaledHeight) / scaledHeight : 0;
}

}  // namespace ossel
