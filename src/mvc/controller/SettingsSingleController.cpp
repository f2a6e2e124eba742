/*
 * Turns a tap on a Settings row into what the row does: a popup, a scene change, a mail or a
 * changed setting. The record id and type are looked up in the seeded rows, the seeded name then
 * picks an Action from a table, and run() carries it out. Popups and scene changes leave as
 * broadcasts through the model and are dropped while there is none. Sound and tutorial switches
 * store the choice and also set the value in use, which switchedSetting reads back.
 */
#include "mvc/controller/SettingsSingleController.h"

#include <array>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/LocalNotificationManager.h"
#include "manager/MailComposerManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "manager/SettingsManager.h"
#include "manager/SingletonMediator.h"
#include "mvc/model/IModel.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "mvc/view/popups/PopupRequest.h"
#include "utils/DebugLog.h"
#include "utils/SoundUtility.h"
#include "workers/FactoryTable.h"

namespace ossel {

namespace {

using Action = SettingsSingleController::Action;
using C = OsselConfig;

constexpr std::int32_t TRAY = 0;
constexpr std::int32_t SNIPPET = 2;
constexpr int TUTORIAL_UNSEEN = 0;
constexpr int TUTORIAL_SEEN = 1;

// The seeded rows that act, by their seeded name and type. "Help", "Infobase",
// "Sounds", "Notifications" and "Delete" open their rows as sub-layers and act here
// in no other way.
struct Route {
  std::int32_t typeId;
  // Compared with the name in the seeded table, not with the record's current name, so renaming a
  // row cannot change its route.
  const char* seededName;
  Action action;
};

// Type and name must both match. The count has to follow the list: too many entries do not
// compile, and a count set too high leaves value-initialized routes whose seededName is null.
constexpr std::array<Route, 18> ROUTES{{
    {TRAY, C::SETTINGS_LABEL_INFOBASE_EMAIL, Action::EmailInfobase},
    {TRAY, C::SETTINGS_LABEL_INFOBASE_EXPORT, Action::ExportInfobase},
    {TRAY, C::SETTINGS_LABEL_INFOBASE_IMPORT, Action::ImportInfobase},
    {TRAY, C::SETTINGS_LABEL_INFOBASE_RESTORE, Action::RestoreInfobase},
    {TRAY, C::SETTINGS_LABEL_ABOUT, Action::ShowAbout},
    {TRAY, C::SETTINGS_LABEL_EMAIL_US, Action::FeedbackMail},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_DOMAINS, Action::DeleteSlices},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_TABS, Action::DeleteTabs},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_SUBTABS, Action::DeleteSubTabs},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_SNIPPETS, Action::DeleteSnippets},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_JOTS, Action::DeleteJots},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_PIXIES, Action::DeletePixies},
    {SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_EVERYTHING, Action::DeleteEverything},
    {SNIPPET, C::SETTINGS_LABEL_SOUNDS_SEARCH, Action::SoundSearch},
    {SNIPPET, C::SETTINGS_LABEL_SOUNDS_RURARUD, Action::SoundRurarud},
    {SNIPPET, C::SETTINGS_LABEL_SOUNDS_CLICK, Action::SoundClicks},
    {SNIPPET, C::SETTINGS_LABEL_NOTIFICATIONS_ACCEPT, Action::Notifications},
    {SNIPPET, C::SETTINGS_LABEL_HELP_TUTORIAL, Action::Tutorial},
}};

// The delete dialog's type for each delete row.
struct DeleteRow {
  Action action;
  int type;
};

// A delete action without an entry here makes requestDelete end without showing a dialog.
constexpr std::array<DeleteRow, 7> DELETE_ROWS{{
    {Action::DeleteSlices, DiririzPopup::TYPE_DELETION_DOMAINS},
    {Action::DeleteTabs, DiririzPopup::TYPE_DELETION_TABS},
    {Action::DeleteSubTabs, DiririzPopup::TYPE_DELETION_SUBTABS},
    {Action::DeleteSnippets, DiririzPopup::TYPE_DELETION_SNIPPETS},
    {Action::DeleteJots, DiririzPopup::TYPE_DELETION_JOTS},
    {Action::DeletePixies, DiririzPopup::TYPE_DELETION_PIXIE},
    {Action::DeleteEverything, DiririzPopup::TYPE_DELETION},
}};

// Returns null for an id that was not seeded. The pointer refers into the table that
// settingsRows() gives, so it must not be kept beyond that table's life.
const FactoryRow* seededRow(std::int32_t id) {
  for (const FactoryRow& row : FactoryTable::settingsRows()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

SettingsSingleController& SettingsSingleController::getInstance() {
  static SettingsSingleController instance;
  return instance;
}

// The id finds the seeded row and the type must agree with it, so the id of a seeded snippet (type
// 2) passed with type 0 gives None. A seeded row without a route, such as one that just opens a
// sub-layer, also ends at None.
Action SettingsSingleController::actionOf(std::int32_t id, std::int32_t typeId) {
  const FactoryRow* row = seededRow(id);
  if (row == nullptr || row->typeId != typeId) return Action::None;
  for (const Route& route : ROUTES) {
    if (route.typeId == typeId && row->name == route.seededName) return route.action;
  }
  return Action::None;
}

// The answer has two levels: nullopt means the row is no switch, while an optional holding false
// means a switch that is off. Callers must test for a value before reading it as on or off.
std::optional<bool> SettingsSingleController::switchedSetting(std::int32_t id, std::int32_t typeId) {
  switch (actionOf(id, typeId)) {
    case Action::SoundSearch:
      return SoundUtility::sfxSearchIsOn();
    case Action::SoundRurarud:
      return SoundUtility::sfxRouletteIsOn();
    case Action::SoundClicks:
      return SoundUtility::sfxIsOn();
    case Action::Notifications:
      return LocalNotificationManager::notificationsWanted();
    case Action::Tutorial:
      return OsselConfig::hasTutorial;
    default:
      return std::nullopt;
  }
}

void SettingsSingleController::executeWithParams(std::int32_t id, const std::string& name, std::int32_t typeId,
                                                 bool flag) {
  DebugLog::log("SettingsSingleController: executeWithParams " + std::to_string(id) + " \"" + name + "\" " +
                std::to_string(typeId) + " " + (flag ? "true" : "false"));
  const Action action = actionOf(id, typeId);
  if (action == Action::None) DebugLog::log("SettingsSingleController: not a seeded Settings row; nothing to do");
  run(action, flag);
}

// The flag matters only to the sound, notification and tutorial rows. There is no default label,
// so a compiler that warns about unhandled enum values points at an Action added without a case.
void SettingsSingleController::run(Action action, bool flag) {
  switch (action) {
    case Action::None:
      return;
    case Action::EmailInfobase:
      // Email and export ask for the same popup name and type; directEmail, true here and false
      // below, is what tells them apart.
      return requestPopup(PopupManagerOsselPortrait::POPUPNAME_EXPORT_INFOBASE, DiririzPopup::TYPE_EXPORT_INFOBASE,
                          nullptr, true);
    case Action::ExportInfobase:
      return requestPopup(PopupManagerOsselPortrait::POPUPNAME_EXPORT_INFOBASE, DiririzPopup::TYPE_EXPORT_INFOBASE,
                          nullptr, false);
    case Action::ImportInfobase:
      return requestPopup(PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE, DiririzPopup::TYPE_IMPORT_INFOBASE);
    case Action::RestoreInfobase:
      return requestPopup(PopupManagerOsselPortrait::POPUPNAME_RESTORE_INFOBASE, DiririzPopup::TYPE_RESTORE_INFOBASE,
                          "Messages/message_kill_all");
    case Action::ShowAbout:
      if (model()) model()->broadcastAction(ModelEvents::GLOBAL_CHANGE_SCENE, "", std::string(Config::PAGE_ABOUT_US));
      return;
    case Action::FeedbackMail:
      return sendFeedback();
    case Action::SoundSearch:
    case Action::SoundRurarud:
    case Action::SoundClicks:
      return switchSound(action, flag);
    case Action::Notifications:
      if (flag) return SingletonMediator::getInstance().turnOnNotifications();
      return SingletonMediator::getInstance().turnOffNotifications();
    case Action::Tutorial:
      return switchTutorials(flag);
    case Action::DeleteSlices:
    case Action::DeleteTabs:
    case Action::DeleteSubTabs:
    case Action::DeleteSnippets:
    case Action::DeleteJots:
    case Action::DeletePixies:
    case Action::DeleteEverything:
      return requestDelete(action);
  }
}

void SettingsSingleController::requestDelete(Action action) const {
  for (const DeleteRow& row : DELETE_ROWS) {
    if (row.action == action) return requestPopup(PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE, row.type);
  }
}

void SettingsSingleController::requestPopup(const std::string& popupName, int type, const char* textureName,
                                            std::optional<bool> directEmail) const {
  if (!model()) return;
  PopupRequest request;
  request.name = popupName;
  request.type = type;
  // A null texture name leaves the request's own default in place.
  if (textureName != nullptr) request.textureName = textureName;
  request.directEmail = directEmail;
  model()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", request);
}

void SettingsSingleController::sendFeedback() const {
  // The answer can come after the model is gone. A weak pointer lets the callback notice that
  // without keeping the model alive until then.
  const std::weak_ptr<IModel> weakModel = model();
  MailComposerManager::getInstance().sendEmail(
      MailComposerManager::FEEDBACK_BODY, [weakModel](const Value& result) {
        // Only a mail that could not open answers; the user is told why nothing opened.
        const auto model = weakModel.lock();
        if (!model) return;
        DebugLog::log("settings: the feedback mail could not open: " + result.dump());
        PopupRequest request;
        request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
        request.textureName = PICTURE_NO_MAIL;
        model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, TEXT_NO_MAIL, request);
      });
}

// Both steps are needed: saveChoice stores the setting, and the SoundUtility value is what
// switchedSetting reports. The last branch takes any action other than the first two, so callers
// must pass sound actions only, as run() does.
void SettingsSingleController::switchSound(Action action, bool on) const {
  auto& settings = SettingsManager::getInstance();
  if (action == Action::SoundSearch) {
    settings.saveChoice(SettingsManager::KEY_SFX_SEARCH_IS_ON, on);
    SoundUtility::setSfxSearchIsOn(on);
  } else if (action == Action::SoundRurarud) {
    settings.saveChoice(SettingsManager::KEY_SFX_ROULETTE_IS_ON, on);
    SoundUtility::setSfxRouletteIsOn(on);
  } else {
    settings.saveChoice(SettingsManager::KEY_SFX_IS_ON, on);
    SoundUtility::setSfxIsOn(on);
  }
}

// The flag and the per-tutorial entries are written before the broadcast, so a listener that reads
// them during it finds the new state. Without a model the settings are still stored; only the
// tutorial state and the broadcast are left out.
void SettingsSingleController::switchTutorials(bool on) const {
  auto& settings = SettingsManager::getInstance();
  OsselConfig::hasTutorial = on;
  settings.saveChoice(SettingsManager::KEY_TUTORIAL, on);
  if (!on && model()) model()->setTutorialState(-1);
  // Every tutorial shows again from the start when switched on, none when off.
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveChoice(entry.name, on ? TUTORIAL_UNSEEN : TUTORIAL_SEEN);
  if (model()) {
    model()->broadcastAction(on ? ModelEvents::GLOBAL_ACTIVATE_TUTORIAL : ModelEvents::GLOBAL_DEACTIVATE_TUTORIAL);
  }
  // Read from the flag after the broadcast, so this stores what hasTutorial holds by then, not the
  // argument.
  settings.saveChoice(SettingsManager::KEY_INFOBASE_HELP, OsselConfig::hasTutorial);
}

}  // namespace ossel
