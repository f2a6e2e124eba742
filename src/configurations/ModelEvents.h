#pragma once

namespace ossel {

// The names of the model actions and of the worker's data actions. Senders and
// listeners compare the texts, so the texts are the contract, not the constant names.
struct ModelEvents {
  // Popups
  static constexpr const char* POPUPEVENT_SHOW_POPUP = "popupEventShowPopup";
  static constexpr const char* POPUPEVENT_CLOSE_ALL_POPUP = "popupEventCloseAllPopups";

  // Tutorials
  static constexpr const char* GLOBAL_SHOW_TUTORIAL = "showTutorial";
  static constexpr const char* GLOBAL_ACTIVATE_TUTORIAL = "activateTutorial";
  static constexpr const char* GLOBAL_DEACTIVATE_TUTORIAL = "deactivateTutorial";

  // Scenes
  static constexpr const char* GLOBAL_CHANGE_SCENE = "globalChangeScene";
  static constexpr const char* GLOBAL_LIFT_YPOS_SCENE = "globalLiftYScene";
  static constexpr const char* GLOBAL_NORMALIZE_YPOS_SCENE = "globalNormalizeYScene";

  // Wheel and layers
  static constexpr const char* GLOBAL_UPDATE_DOMAINS = "globalUpdateDomains";
  static constexpr const char* RURARUD_WHEEL_ACTIVATED = "wheelActivated";
  static constexpr const char* RURARUD_SELECTED = "rurarudSelected";
  static constexpr const char* UPDATE_RURARUD_SLICE_FOCUS_IN = "updateRurarudSliceFocusIn";
  static constexpr const char* GLOBAL_FIRST_CLICK = "firstClick";
  static constexpr const char* TRAY_TO_SORT = "trayToSort";
  static constexpr const char* LAYER_CLOSE = "closeLayer";
  static constexpr const char* LAYER_ADD_SUB_LAYER = "addSubLayer";
  static constexpr const char* LAYER_CLOSE_SUB_LAYER = "closeSubLayer";
  static constexpr const char* TRAY_SELECTED = "traySelected";
  static constexpr const char* GLOBAL_FOCUS_BELOW_APPCENTER = "focusBelowAppCenter";
  // Puts the layer list back after a lift by GLOBAL_FOCUS_BELOW_APPCENTER; it needs a
  // text of its own so that listeners can tell the two apart.
  static constexpr const char* GLOBAL_FOCUS_NORMALIZE = "focusNormalize";

  // Intro animation
  static constexpr const char* EYE_READY_ANIMATION = "eyeReady";
  static constexpr const char* EYE_SHOW_ONRURARUD = "eyeShowOnRurarud";
  static constexpr const char* EYE_IN_ROULETTE_INPLACE = "eyeOnRurarudInPlace";

  // Pictures
  static constexpr const char* PIXIE_ASYNC_THUMBNAIL_LOADED = "pixieAsyncThumbLoaded";
  static constexpr const char* PIXIE_LARGE_PHOTO_LOADED = "pixieLargePhotoLoaded";
  static constexpr const char* PIXIE_LARGE_PROCESS_LOADING = "pixieLargeProcessLoading";
  static constexpr const char* PIXIE_UPDATE = "pixieUpdate";
  static constexpr const char* LOADER_DATA_UPDATE = "loaderDataUpdate";
  // A picture's store through the worker began, and it ended (data: PixieStoreNotice).
  static constexpr const char* PIXIE_STORE_STARTED = "pixieStoreStarted";
  static constexpr const char* PIXIE_STORED = "pixieStored";

  // Data actions: the first argument of the worker command dataQuery.
  static constexpr const char* DATA_REQUEST_DOMAINLIST = "requestDomainList";
  static constexpr const char* DATA_REQUEST_TRAYLIST = "requestTrayList";
  static constexpr const char* DATA_REQUEST_CHILDREN_AS_SUBTRAYS = "childrenSubTrays";
  static constexpr const char* DATA_REQUEST_ADD_TRAY = "addTray";
  static constexpr const char* DATA_REQUEST_ADD_UNIT = "addUnit";
  static constexpr const char* DATA_REQUEST_UPDATE_UNIT = "requestUpdateUnit";
  static constexpr const char* DATA_REQUEST_UPDATE_CHILDTYPE = "requestUpdateChildType";
  static constexpr const char* DATA_REQUEST_DELETE_UNIT = "requestDeleteUnit";
  static constexpr const char* DATA_REQUEST_ALL = "allData";
  static constexpr const char* GLOBAL_DELETE_ALL_DOMAINS = "globalDeleteAllDomains";
  static constexpr const char* GLOBAL_DELETE_ALL_TABS = "globalDeleteAllTabs";
  static constexpr const char* GLOBAL_DELETE_ALL_SUBTABS = "globalDeleteAllSubTabs";
  static constexpr const char* GLOBAL_DELETE_ALL_SNIPPETS = "globalDeleteAllSnippets";
  static constexpr const char* GLOBAL_DELETE_ALL_JOTS = "globalDeleteAllJots";
  static constexpr const char* GLOBAL_DELETE_ALL_PIXIES = "globalDeleteAllPixies";
  static constexpr const char* GLOBAL_DELETE_EVERYTHING = "globalDeleteAllEverything";
  static constexpr const char* GLOBAL_RESTORE_DATA = "restoreData";
  static constexpr const char* GLOBAL_IMPORT_DATA = "importData";
};

}  // namespace ossel
