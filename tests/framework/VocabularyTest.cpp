/*
 * Checks that the event and action constants of four headers keep their exact texts. The first
 * three tests each pair constants with the literals expected for them in a table and compare the
 * two row by row. The last test gathers the model actions, with a few constants of other headers,
 * and checks that no two share a text. The tests share no state, so they can run in any order. A
 * changed text must be changed in its row too, and a new constant is covered only once it gets a
 * row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "configurations/ComponentEvents.h"
#include "configurations/EventConfig.h"
#include "configurations/ModelEvents.h"
#include "configurations/TutorialEvents.h"

namespace ossel {
namespace {

using TextTable = std::vector<std::pair<std::string, std::string>>;

// The texts are what senders and listeners compare, so each is pinned here.
TEST(Vocabulary, ModelActionsCarryTheirTexts) {
  // The constant comes first and the literal second. The literal is typed out and not derived from
  // the constant's name, since the two can differ: GLOBAL_FIRST_CLICK is "firstClick" and
  // LAYER_CLOSE is "closeLayer".
  const TextTable table = {
      {ModelEvents::POPUPEVENT_SHOW_POPUP, "popupEventShowPopup"},
      {ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP, "popupEventCloseAllPopups"},
      {ModelEvents::GLOBAL_SHOW_TUTORIAL, "showTutorial"},
      {ModelEvents::GLOBAL_ACTIVATE_TUTORIAL, "activateTutorial"},
      {ModelEvents::GLOBAL_DEACTIVATE_TUTORIAL, "deactivateTutorial"},
      {TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL, "showAddTabTutorial"},
      {ModelEvents::GLOBAL_CHANGE_SCENE, "globalChangeScene"},
      {ModelEvents::GLOBAL_LIFT_YPOS_SCENE, "globalLiftYScene"},
      {ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE, "globalNormalizeYScene"},
      {ModelEvents::GLOBAL_UPDATE_DOMAINS, "globalUpdateDomains"},
      {EventConfig::SEARCH_RESULT, "searchResult"},
      {ModelEvents::RURARUD_WHEEL_ACTIVATED, "wheelActivated"},
      {ModelEvents::RURARUD_SELECTED, "rurarudSelected"},
      {ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN, "updateRurarudSliceFocusIn"},
      {ModelEvents::GLOBAL_FIRST_CLICK, "firstClick"},
      {ModelEvents::TRAY_TO_SORT, "trayToSort"},
      {ModelEvents::LAYER_CLOSE, "closeLayer"},
      {ModelEvents::LAYER_ADD_SUB_LAYER, "addSubLayer"},
      {ModelEvents::LAYER_CLOSE_SUB_LAYER, "closeSubLayer"},
      {ModelEvents::TRAY_SELECTED, "traySelected"},
      {ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER, "focusBelowAppCenter"},
      {ComponentEvents::COMPONENT_SAVED, "componentSaved"},
      {ModelEvents::EYE_READY_ANIMATION, "eyeReady"},
      {ModelEvents::EYE_SHOW_ONRURARUD, "eyeShowOnRurarud"},
      {ModelEvents::EYE_IN_ROULETTE_INPLACE, "eyeOnRurarudInPlace"},
      {ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED, "pixieAsyncThumbLoaded"},
      {ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "pixieLargePhotoLoaded"},
      {ModelEvents::PIXIE_LARGE_PROCESS_LOADING, "pixieLargeProcessLoading"},
      {ModelEvents::PIXIE_UPDATE, "pixieUpdate"},
      {ModelEvents::LOADER_DATA_UPDATE, "loaderDataUpdate"},
  };
  // EXPECT_EQ records a mismatch and goes on, so one run shows every wrong row. The message prints
  // both texts but not the constant's name; look the expected text up in the table to find it.
  for (const auto& [constant, text] : table) EXPECT_EQ(constant, text);
}

TEST(Vocabulary, ComponentEventsCarryTheirTexts) {
  // COMPONENT_SAVED also stands in the table of the first test, so a new text for it has to be
  // entered in both.
  const TextTable table = {
      {ComponentEvents::COMPONENT_DELETE, "componentDelete"},
      {ComponentEvents::COMPONENT_VERTICAL_CHANGE, "componentVerticalChange"},
      {ComponentEvents::COMPONENT_SAVED, "componentSaved"},
      {ComponentEvents::COMPONENT_SAVED_PRICE, "componentSavedPrice"},
      {ComponentEvents::COMPONENT_SNIP_SELECTION, "snipSelection"},
      {ComponentEvents::COMPONENT_SELECTED, "selected"},
      {ComponentEvents::COMPONENT_IMAGE_LOADED, "imageLoaded"},
      {ComponentEvents::COMPONENT_IMAGE_LOAD_ERROR, "imageLoadedError"},
      {ComponentEvents::LAYER_VERTICAL_CHANGE, "layerVerticalChange"},
  };
  for (const auto& [constant, text] : table) EXPECT_EQ(constant, text);
}

TEST(Vocabulary, DataActionsAndDatabaseSignalsCarryTheirTexts) {
  // GLOBAL_IMPORT_DATA and DATA_IMPORT both carry "importData", so a listener that compares texts
  // cannot tell them apart. A check that all texts differ would fail on this table.
  const TextTable table = {
      {ModelEvents::DATA_REQUEST_DOMAINLIST, "requestDomainList"},
      {ModelEvents::DATA_REQUEST_TRAYLIST, "requestTrayList"},
      {ModelEvents::DATA_REQUEST_CHILDREN_AS_SUBTRAYS, "childrenSubTrays"},
      {ModelEvents::DATA_REQUEST_ADD_TRAY, "addTray"},
      {ModelEvents::DATA_REQUEST_ADD_UNIT, "addUnit"},
      {ModelEvents::DATA_REQUEST_UPDATE_UNIT, "requestUpdateUnit"},
      {ModelEvents::DATA_REQUEST_UPDATE_CHILDTYPE, "requestUpdateChildType"},
      {ModelEvents::DATA_REQUEST_DELETE_UNIT, "requestDeleteUnit"},
      {ModelEvents::DATA_REQUEST_ALL, "allData"},
      {ModelEvents::GLOBAL_DELETE_ALL_DOMAINS, "globalDeleteAllDomains"},
      {ModelEvents::GLOBAL_DELETE_ALL_TABS, "globalDeleteAllTabs"},
      {ModelEvents::GLOBAL_DELETE_ALL_SUBTABS, "globalDeleteAllSubTabs"},
      {ModelEvents::GLOBAL_DELETE_ALL_SNIPPETS, "globalDeleteAllSnippets"},
      {ModelEvents::GLOBAL_DELETE_ALL_JOTS, "globalDeleteAllJots"},
      {ModelEvents::GLOBAL_DELETE_ALL_PIXIES, "globalDeleteAllPixies"},
      {ModelEvents::GLOBAL_DELETE_EVERYTHING, "globalDeleteAllEverything"},
      {ModelEvents::GLOBAL_RESTORE_DATA, "restoreData"},
      {ModelEvents::GLOBAL_IMPORT_DATA, "importData"},
      {EventConfig::DATA_IMPORT, "importData"},
      {EventConfig::SQL_CONNECTED, "sqlconnected"},
      {EventConfig::SQL_ERROR_DATABASE_CREATION, "sqldatabaseerrorcreation"},
      {EventConfig::SQL_ERROR_DATABASE_INITIALIZATION, "sqldatabaseerrorinitialization"},
      {EventConfig::SQL_ERROR_CONNECTION, "connectionError"},
      {EventConfig::SQL_TABLECREATION_ERROR, "tableCreationError"},
      {EventConfig::SQL_TABLECREATION_COMPLETE, "tableCreationComplete"},
  };
  for (const auto& [constant, text] : table) EXPECT_EQ(constant, text);
}

// A lifted layer list can only come back if the action that puts it back is told
// apart from the one that lifts it.
TEST(Vocabulary, FocusNormalizeDiffersFromEveryOtherModelAction) {
  // These are the constants of the first test's table plus GLOBAL_FOCUS_NORMALIZE, whose text only
  // has to differ from the others here and is not fixed to a literal. A new model action has to be
  // added to this list to be part of the check.
  const std::vector<std::string> modelActions = {
      ModelEvents::POPUPEVENT_SHOW_POPUP,      ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP,
      ModelEvents::GLOBAL_SHOW_TUTORIAL,       ModelEvents::GLOBAL_ACTIVATE_TUTORIAL,
      ModelEvents::GLOBAL_DEACTIVATE_TUTORIAL, ModelEvents::GLOBAL_CHANGE_SCENE,
      ModelEvents::GLOBAL_LIFT_YPOS_SCENE,     ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE,
      ModelEvents::GLOBAL_UPDATE_DOMAINS,      ModelEvents::RURARUD_WHEEL_ACTIVATED,
      ModelEvents::RURARUD_SELECTED,           ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN,
      ModelEvents::GLOBAL_FIRST_CLICK,         ModelEvents::TRAY_TO_SORT,
      ModelEvents::LAYER_CLOSE,                ModelEvents::LAYER_ADD_SUB_LAYER,
      ModelEvents::LAYER_CLOSE_SUB_LAYER,      ModelEvents::TRAY_SELECTED,
      ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER, ModelEvents::GLOBAL_FOCUS_NORMALIZE,
      ModelEvents::EYE_READY_ANIMATION,        ModelEvents::EYE_SHOW_ONRURARUD,
      ModelEvents::EYE_IN_ROULETTE_INPLACE,    ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED,
      ModelEvents::PIXIE_LARGE_PHOTO_LOADED,   ModelEvents::PIXIE_LARGE_PROCESS_LOADING,
      ModelEvents::PIXIE_UPDATE,               ModelEvents::LOADER_DATA_UPDATE,
      EventConfig::SEARCH_RESULT,              TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL,
      ComponentEvents::COMPONENT_SAVED,
  };
  // A set drops duplicates, so its size falls below the list's as soon as two constants share a
  // text. With the 31 names here, one shared pair leaves 30 entries and the check fails. Listing
  // the same constant twice would fail it just as well.
  const std::set<std::string> distinct(modelActions.begin(), modelActions.end());
  EXPECT_EQ(distinct.size(), modelActions.size());
  // The size check already covers this pair but cannot tell which texts collided; this one shows
  // it directly. The std::string on one side makes it a comparison of characters even if the
  // constants are plain pointers.
  EXPECT_NE(std::string(ModelEvents::GLOBAL_FOCUS_NORMALIZE), ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER);
}

}  // namespace
}  // namespace ossel
