/*
 * Runs one layer of trays: stacks them in a scroll list, keeps one selection, adds trays and items
 * from the button bar, and leads a search hit down to its tray. A tap reaches onTraySelected,
 * which closes the other trays and asks the worker for the children; showChildren then opens a
 * sub-layer or fills the tray. Answers arrive late, so each request captures the layer's
 * generation, and a children request also the selection serial and the tray's generation; a
 * mismatch drops the answer. Search mode lives in OsselConfig and is shared by the layers, so a
 * descent that stops has to pass through endDescent. Picture requests are gated by _pixiePressed
 * until the picture is stored, cancelled or refused.
 */
#include "mvc/controller/LayerComponentOsselController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/OsselPoolManager.h"
#include "manager/SingletonMediator.h"
#include "mvc/controller/MessagePicture.h"
#include "mvc/controller/PictureRequestMessage.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/MessageCodec.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr const char* DATA_QUERY = "dataQuery";
constexpr const char* GET_PARENT_LIST = "getParentList";
// The tray under an open tray overlaps it by this many stage pixels.
constexpr double OPEN_TRAY_OVERLAP = 4;

// Uses the measured tray area once it is set, and until then 70.5 scaled by the width factor; with
// a scaleWidth of 2 that is 141.
double trayBodyHeight() {
  return OsselConfig::actualTrayArea ? OsselConfig::actualTrayArea->height : 70.5 * Config::scaleWidth;
}

// The byte array a reply carries as its first value, read back; none for null.
std::optional<Value> replyObject(const Value& values) {
  // A non-empty array is unwrapped to its first element, and anything else is taken as the payload
  // itself. So [bytes] and bytes read the same, while [null] and null both give none.
  const Value& payload = values.is_array() && !values.empty() ? values.front() : values;
  if (payload.is_null()) return std::nullopt;
  return MessageCodec::fromByteArray(payload);
}

// Keeps the order of the reply and gives each entry a record of its own; an empty list gives an
// empty result, which showChildren takes as "nothing of this kind".
UnitList recordsOf(const Value& list) {
  UnitList records;
  records.reserve(list.size());
  for (const Value& entry : list) records.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(entry)));
  return records;
}

// Turns the event's raw target into a shared owner, so the tray stays alive while its handler
// removes it from the layer. Gives null when the target is missing or is not a tray.
std::shared_ptr<TrayComponent> trayOf(Event& event) {
  auto* target = event.target();
  if (target == nullptr) return nullptr;
  return std::dynamic_pointer_cast<TrayComponent>(target->shared_from_this());
}

}  // namespace

LayerComponentOsselController::LayerComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

LayerComponentOsselController::~LayerComponentOsselController() = default;

// Null when the view is missing or of another type, which is why the handlers test the result
// before they use it.
LayerComponentOssel* LayerComponentOsselController::layer() const {
  return dynamic_cast<LayerComponentOssel*>(view());
}

std::shared_ptr<WorkerManager> LayerComponentOsselController::worker() const {
  const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model());
  return osselModel ? osselModel->workerManager() : nullptr;
}

// ---- lifecycle ----

void LayerComponentOsselController::initialize() {
  // The order of sleeping and initializing does not matter: a controller that starts asleep skips
  // the add buttons and the pictures here, and setSleep(false) attaches them later.
  hookScrollEvents();
  configureButtons();
  hookPictureModules();
  if (!sleep()) addListeners();
}

void LayerComponentOsselController::hookScrollEvents() {
  auto* owner = layer();
  // Hooks the list only once; without the flag a second initialize would report each scroll twice.
  if (owner == nullptr || !owner->scrollContainer() || _scrollHooked) return;
  const auto& list = owner->scrollContainer();
  list->addEventListener(ScrollContainer::SCROLL_START, [this](Event&) { onScrolling(true); });
  // A position the app sets (placing a tray, clamping a shorter list) is no scroll.
  list->addEventListener(ScrollContainer::SCROLL, [this, list = list.get()](Event&) {
    // Plain scroll steps are passed on only while no tutorial is showing; start and completion are
    // passed on regardless, so a scroll that has begun is still reported as ended.
    if (!OsselConfig::hasTriggeredTutorial) onScrolling(list->isScrolling());
  });
  list->addEventListener(ScrollContainer::SCROLL_COMPLETE, [this](Event&) { onScrolling(false); });
  _scrollHooked = true;
}

void LayerComponentOsselController::addListeners() {
  auto* const owner = layer();
  // Both initialize and setSleep(false) may come here, and the flag keeps a button from getting
  // its handler twice and adding two items for one tap.
  if (owner == nullptr || _buttonsAttached) return;
  const auto& buttons = owner->addButtons();
  const std::array<void (LayerComponentOsselController::*)(), HOOKED_BUTTONS> handlers = {
      &LayerComponentOsselController::onAddTray, &LayerComponentOsselController::onAddSnippet,
      &LayerComponentOsselController::onAddNugget};
  for (std::size_t index = 0; index < handlers.size(); ++index) {
    if (!buttons.at(index)) continue;
    // The member pointer is copied into the listener because the handlers array is gone when this
    // method returns, long before the button is tapped.
    const auto handler = handlers.at(index);
    _buttonListeners.at(index) =
        buttons.at(index)->addEventListener(Event::TRIGGERED, [this, handler](Event&) { (this->*handler)(); });
  }
  _buttonsAttached = true;
}

void LayerComponentOsselController::removeListeners() {
  auto* const owner = layer();
  if (owner == nullptr || !_buttonsAttached) return;
  const auto& buttons = owner->addButtons();
  for (std::size_t index = 0; index < _buttonListeners.size(); ++index) {
    // Removes by the stored listener id, so other listeners for the same event on the button stay
    // attached.
    if (buttons.at(index)) buttons.at(index)->removeEventListener(Event::TRIGGERED, _buttonListeners.at(index));
  }
  _buttonsAttached = false;
}

// Makes the two picture buttons visible and touchable on each call, also from reset, but hooks
// them only the first time. Their listeners stay on during sleep, unlike those of the add buttons,
// so startPictureRequest tests sleep() itself.
void LayerComponentOsselController::configureButtons() {
  auto* const owner = layer();
  if (owner == nullptr) return;
  const auto& buttons = owner->addButtons();
  for (const int index : {LayerComponentOssel::GALLERY_BUTTON, LayerComponentOssel::GALLERY_BUTTON + 1}) {
    const auto& button = buttons.at(static_cast<std::size_t>(index));
    if (!button) continue;
    button->setAlpha(1);
    button->setTouchable(true);
  }
  if (_pictureButtonsHooked) return;
  _pictureListeners.at(0) = buttons.at(LayerComponentOssel::GALLERY_BUTTON)
                                ->addEventListener(Event::TRIGGERED, [this](Event&) { onAddPixieStorage(); });
  _pictureListeners.at(1) = buttons.at(LayerComponentOssel::GALLERY_BUTTON + 1)
                                ->addEventListener(Event::TRIGGERED, [this](Event&) { onAddPixieCamera(); });
  _pictureButtonsHooked = true;
}

void LayerComponentOsselController::setSleep(bool sleep) {
  // The base class takes the new state first, because hookPictureModules asks sleep() to decide
  // whether to listen for pictures.
  BaseComponentController::setSleep(sleep);
  if (sleep) {
    removeListeners();
    unhookPictures();
  } else {
    addListeners();
    hookPictureModules();
  }
}

void LayerComponentOsselController::reset() {
  // Makes the answers still due stale: requestChildren and requestParent captured the old number
  // and compare it when the worker replies.
  ++_generation;
  // A drag or throw of the closing list ends here, and with it every tray's scroll.
  if (auto* const owner = layer(); owner != nullptr && owner->scrollContainer()) {
    owner->scrollContainer()->stopScrolling();
  }
  if (_scrollingTray) _scrollingTray->setScrolling(false);
  _scrollingTray = nullptr;
  // A children answer from an earlier generation is dropped without ending the descent, so a
  // hand-over still waiting has to end here or search mode would stay on.
  if (_awaitingSubLayer) endDescent();
  _inDescent = false;
  _selectedTray = nullptr;
  _selectedRecordId = -1;
  _selectedIndex = 0;
  _pixiePressed = false;
  _pixieTrayId = -1;
  configureButtons();
  auto* const owner = layer();
  if (owner == nullptr || !owner->childContainer()) return;
  // The trays are collected first, because removeFromParent changes the child list that this loop
  // walks.
  std::vector<std::shared_ptr<TrayComponent>> trays;
  for (const auto& child : owner->childContainer()->children()) {
    if (auto tray = std::dynamic_pointer_cast<TrayComponent>(child)) trays.push_back(std::move(tray));
  }
  for (const auto& tray : trays) {
    // The listeners go before the tray is reset and pooled. Events from its reset then reach no
    // handler here, and the next layer's addTray, which skips events that already have a listener,
    // does not find this layer's handlers still in place.
    tray->removeEventListeners(ComponentEvents::COMPONENT_DELETE);
    tray->removeEventListeners(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
    tray->removeEventListeners(ComponentEvents::COMPONENT_SELECTED);
    tray->removeFromParent();
    tray->setSleep(true);
    tray->reset();
    OsselPoolManager::getInstance().returnTray(tray);
  }
  owner->trayDisplayList().clear();
}

void LayerComponentOsselController::onUpdate() {
  if (_selectedTray) _selectedTray->onUpdate();
}

// ---- trays ----

void LayerComponentOsselController::addTray(const std::shared_ptr<TrayComponent>& tray) {
  if (!tray) return;
  // Each event is hooked only when the tray has no listener for it, so passing the same tray twice
  // does not double its handlers.
  if (!tray->hasEventListener(ComponentEvents::COMPONENT_DELETE)) {
    tray->addEventListener(ComponentEvents::COMPONENT_DELETE, [this](Event& event) {
      // Delete and selected events count only when the tray itself sent them; one that bubbles up
      // from something inside it has another target and is ignored. A vertical change has no such
      // test and rearranges the list whoever sent it.
      if (auto target = trayOf(event); target && event.currentTarget() == target.get()) onTrayDeleted(target);
    });
  }
  if (!tray->hasEventListener(ComponentEvents::COMPONENT_SELECTED)) {
    tray->addEventListener(ComponentEvents::COMPONENT_SELECTED, [this](Event& event) {
      if (auto target = trayOf(event); target && event.currentTarget() == target.get()) onTraySelected(target);
    });
  }
  if (!tray->hasEventListener(ComponentEvents::COMPONENT_VERTICAL_CHANGE)) {
    tray->addEventListener(ComponentEvents::COMPONENT_VERTICAL_CHANGE, [this](Event&) { arrangeVertical(); });
  }
  arrangeVertical();
}

// Bundles layout work: while held, arrangeVertical only notes that it is due, so three calls
// during a hold cost one arrangement at the release, and none runs if nothing asked for it.
void LayerComponentOsselController::holdArrangement(bool hold) {
  _arrangementHeld = hold;
  if (hold || !_arrangementDue) return;
  _arrangementDue = false;
  arrangeVertical();
}

// Lays out the whole list anew from the display list's order: positions, shadows, stacking, then
// the height of the list and its background. It may be called at any time, and the two parameters
// have no effect.
void LayerComponentOsselController::arrangeVertical(double /*scrollStep*/, const std::string& /*action*/) {
  auto* const owner = layer();
  if (owner == nullptr || !owner->scrollContainer()) return;
  if (_arrangementHeld) {
    _arrangementDue = true;
    return;
  }
  const auto& list = owner->scrollContainer();
  const auto& trays = owner->trayDisplayList();
  list->invalidate();
  double offset = 0;
  const TrayComponent* above = nullptr;
  const int count = static_cast<int>(trays.size());
  for (int index = 0; index < count; ++index) {
    const auto& tray = trays[static_cast<std::size_t>(index)];
    tray->setPosition(0, offset);
    tray->setTrayArrayIndex(index);
    tray->configureShadows(above);
    const double height = tray->getMinimalHeight();
    // A tray below an open one moves up by the overlap, and so do the trays after it. With the
    // open tray ending at 300, this one starts at 296 and the next at 296 plus this one's height.
    if (tray->isPreviousTabOpen(above)) {
      offset -= OPEN_TRAY_OVERLAP;
      tray->setY(offset);
    }
    offset += height;
    // Stacking runs against the list order: of three trays the first gets child index 2 and the
    // last 0. A tray not yet hung in the container is placed but not stacked.
    if (tray->parent() == owner->childContainer().get()) {
      owner->childContainer()->setChildIndex(tray.get(), std::max(0, count - 1 - index));
    }
    above = tray.get();
  }
  // The content ends with an empty tail, a share of one tray body, which counts towards the
  // decision whether the list has to scroll.
  const double contentHeight = offset + LayerComponentOssel::LIST_TAIL_SHARE * trayBodyHeight();
  const auto& background = owner->scrollBg();
  background->setSize(background->quadWidth(), contentHeight);
  // The list may fill the space above the gallery buttons. With a limit of 600, a content of 640
  // gives a list of 600 that scrolls, while a content of 600 or less gives a list of its own
  // height that stands still.
  const double limit = owner->maxContainerHeight() - owner->galleryButtonHeight();
  if (contentHeight > limit) {
    list->setVerticalScrollPolicy(ScrollPolicy::On);
    list->setHeight(limit);
    background->setSize(background->quadWidth(), limit);
  } else {
    list->readjustLayout();
    list->setHeight(contentHeight);
    list->setVerticalScrollPolicy(ScrollPolicy::Off);
  }
  // The list is validated before the band is set, since bandSelectedTray reads its scroll position
  // and view height.
  list->validate();
  owner->updateGlobalSpecs();
  bandSelectedTray();
}

// ---- selection ----

void LayerComponentOsselController::setSelectedTray(std::shared_ptr<TrayComponent> tray) {
  // The id is read before the tray is moved from. This sets the selection silently, with no
  // broadcast and no request to the worker; a tray without a record counts as -1.
  _selectedRecordId = tray && tray->data() ? tray->data()->id : -1;
  _selectedTray = std::move(tray);
}

// Handles a tap, a selection from matchId and the repeat once a tray is stored. A second tap on
// the selected tray closes it; otherwise the tray becomes the selection, the others close and its
// children are requested.
void LayerComponentOsselController::onTraySelected(const std::shared_ptr<TrayComponent>& tray) {
  auto* const owner = layer();
  if (owner == nullptr) return;
  if (!_inDescent && _awaitingSubLayer) endDescent();  // the user chose a tray: the search hand-over is off
  // A tray selected before it was stored selects itself again once stored: that is
  // its selection under its stored id, not a second tap.
  const bool storedSince = tray->data() && tray->data()->id != _selectedRecordId;
  // A tray selected with id -1 and then stored as 12 has 12 against the remembered -1, so it goes
  // on below and asks for its children instead of closing.
  if (_selectedTray == tray && !_inDescent && !storedSince) {
    if (tray->isSelected()) tray->setSelected(false);
    tray->normalizeSubTabButton();
    // Raising the serial makes a children answer still on its way fail its check, so it cannot
    // fill a tray the user has just closed.
    ++_selectionSerial;
    if (!tray->asSubTray()) model()->broadcastAction(ModelEvents::LAYER_CLOSE_SUB_LAYER);
    arrangeVertical();
    _selectedTray = nullptr;
    return;
  }
  // The sub-layer belongs to the main tray selected before, so it closes when another main tray
  // takes over. Choosing another sub-tray leaves it open, as the chosen tray lies inside it.
  if (_selectedTray && _selectedTray != tray && !tray->asSubTray()) {
    model()->broadcastAction(ModelEvents::LAYER_CLOSE_SUB_LAYER);
  }
  _selectedTray = tray;
  ++_selectionSerial;
  const auto& record = tray->data();
  _selectedRecordId = record ? record->id : -1;
  // The first layer clears the sub-tray's id and name, while a deeper layer leaves currentTrayName
  // alone. That way firstPictureRecord can join both names for a picture in a sub-tray.
  if (owner->layerIndex() <= 0) {
    OsselConfig::currentSubTrayId = -1;
    OsselConfig::currentSubTrayName.clear();
    OsselConfig::currentTrayName = record ? record->name : "";
  } else {
    OsselConfig::currentSubTrayId = record ? record->id : -1;
    OsselConfig::currentSubTrayName = record ? record->name : "";
  }
  // Works on a copy of the list, because setSelected and the broadcast run other handlers that may
  // change the layer's own list during the loop.
  const auto trays = owner->trayDisplayList();
  for (std::size_t index = 0; index < trays.size(); ++index) {
    const auto& other = trays[index];
    if (other != tray) {
      if (other->isSelected()) other->setSelected(false);
    } else {
      _selectedIndex = static_cast<int>(index);
      model()->broadcastAction(ModelEvents::TRAY_SELECTED, "", Value{{"layerIndex", owner->layerIndex()}});
    }
    other->normalizeSubTabButton();
  }
  arrangeVertical();
  requestChildren(tray);
}

// Asks the worker for the tray's sub-trays and items. When nothing can be asked, a search waiting
// for the sub-layer ends here, since no answer will come to end it.
void LayerComponentOsselController::requestChildren(const std::shared_ptr<TrayComponent>& tray) {
  const auto handle = worker();
  if (!handle || !handle->isRunning() || !tray->data()) {
    if (_awaitingSubLayer) endDescent();
    return;
  }
  // The weak pointer does not keep the tray alive for the answer, and the generation catches a
  // tray that is alive but was pooled and handed out again since.
  const std::weak_ptr<TrayComponent> weak = tray;
  const std::uint64_t trayUse = tray->generation();
  const std::uint64_t layerUse = _generation;
  const std::uint64_t selection = _selectionSerial;
  const std::weak_ptr<DisplayObject> alive = view()->weak_from_this();
  handle->command(
      DATA_QUERY, [](const Value&) {},
      [this, alive, weak, trayUse, layerUse, selection](const Value& values) {
        // This test has to come first: the handler holds a bare this, and no member may be touched
        // once the view is gone.
        if (alive.expired()) return;
        auto asked = weak.lock();
        const bool current = asked && asked->generation() == trayUse && _generation == layerUse &&
                             _selectionSerial == selection && _selectedTray == asked && asked->isSelected();
        if (!current) {
          // The tray was deselected, replaced or returned to the pool since it asked.
          if (_awaitingSubLayer && _generation == layerUse && _selectionSerial == selection) endDescent();
          return;
        }
        showChildren(asked, values);
      },
      ModelEvents::DATA_REQUEST_CHILDREN_AS_SUBTRAYS, MessageCodec::toByteArray(tray->data()->toValue()));
}

// Takes the worker's answer in two parts: sub-trays go to a sub-layer, children into the tray
// itself. An answer without both arrays adds nothing, but still arranges the list and ends a
// waiting search.
void LayerComponentOsselController::showChildren(const std::shared_ptr<TrayComponent>& tray, const Value& values) {
  auto* const owner = layer();
  // The flag is taken and cleared before the broadcast below, as the sub-layer may open and carry
  // on the search while it runs; only the local copy then tells whether this call was the one
  // waiting.
  const bool awaiting = _awaitingSubLayer;
  _awaitingSubLayer = false;
  const auto answer = replyObject(values);
  if (!answer || !answer->is_object() || !answer->contains("subTabs") || !answer->contains("childOfTab") ||
      !(*answer)["subTabs"].is_array() || !(*answer)["childOfTab"].is_array()) {
    if (awaiting) endDescent();
    arrangeVertical();
    return;
  }
  const UnitList subTrays = recordsOf((*answer)["subTabs"]);
  const UnitList children = recordsOf((*answer)["childOfTab"]);
  if (!subTrays.empty()) {
    // The sub-trays are put in their slot before the broadcast, so they are there for whoever
    // answers it.
    model()->conceptList()[1] = subTrays;
    // Each selectOnSearchMode raises this count. If it is the same after the broadcast, no layer
    // took the search over, and search mode has to be ended here.
    const std::uint64_t before = descentsBegun;
    model()->broadcastAction(ModelEvents::LAYER_ADD_SUB_LAYER, "",
                             std::make_shared<vODataObject>(tray->data()->clone()));
    if (awaiting && descentsBegun == before) endDescent();  // the sub-layer did not open
  } else if (awaiting) {
    endDescent();
  }
  // The sub-layer's opening may have closed this layer meanwhile.
  if (owner == nullptr || _selectedTray != tray) return;
  if (!children.empty()) {
    if (tray->hasChildrenOfTypes()) tray->showChildrenTypes();
    tray->addChildrenList(children);
  }
  arrangeVertical();
  // Scrolls only after the arrangement, when the positions take the new children into account.
  owner->scrollToTray(_selectedIndex);
}

// ---- deletion ----

void LayerComponentOsselController::onTrayDeleted(const std::shared_ptr<TrayComponent>& tray) {
  auto* const owner = layer();
  if (owner == nullptr) return;
  auto& trays = owner->trayDisplayList();
  const auto found = std::find(trays.begin(), trays.end(), tray);
  // A tray no longer on the list was dealt with before, so a repeated delete event does not return
  // it to the pool twice.
  if (found == trays.end()) return;
  if (_selectedTray == tray) {
    if (!tray->asSubTray()) model()->broadcastAction(ModelEvents::LAYER_CLOSE_SUB_LAYER);
    _selectedTray = nullptr;
    ++_selectionSerial;
  }
  tray->removeEventListeners(ComponentEvents::COMPONENT_DELETE);
  tray->removeEventListeners(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
  tray->removeEventListeners(ComponentEvents::COMPONENT_SELECTED);
  tray->setSleep(true);
  tray->reset();
  tray->removeFromParent();
  const auto& list = owner->scrollContainer();
  // Moves the list back by two tray bodies, as the content has become shorter: with a body of 70,
  // position 300 becomes 160.
  list->scrollToPosition(0, list->verticalScrollPosition() - 2 * trayBodyHeight());
  // Searched for again instead of using the iterator from above, since the broadcast and the
  // tray's reset run other code that could have changed the list.
  trays.erase(std::find(trays.begin(), trays.end(), tray));
  OsselPoolManager::getInstance().returnTray(tray);
  if (trays.empty()) {
    // The id of the layer's record is sent before the close broadcast, after which the layer may
    // already have been reset.
    if (owner->asSubLayer() && owner->data()) {
      model()->broadcastAction(ComponentEvents::COMPONENT_SUBTRAYS_GONE, "", std::int32_t{owner->data()->id});
    }
    model()->broadcastAction(owner->asSubLayer() ? ModelEvents::LAYER_CLOSE_SUB_LAYER : ModelEvents::LAYER_CLOSE);
    return;
  }
  dropHiddenSelection();
  arrangeVertical();
}

// Ends a selection whose tray is no longer shown as selected, as onAddTray leaves it when the new
// tray is given up. The raised serial drops a children answer still due for it.
void LayerComponentOsselController::dropHiddenSelection() {
  if (!_selectedTray || _selectedTray->isSelected()) return;
  // Its sub-trays belong to a selection that is over.
  if (!_selectedTray->asSubTray()) model()->broadcastAction(ModelEvents::LAYER_CLOSE_SUB_LAYER);
  _selectedTray = nullptr;
  ++_selectionSerial;
}

// ---- search descent ----

bool LayerComponentOsselController::matchId(std::int32_t id) {
  // Selects the tray with this id and tells whether there was one. On a miss the trays that have a
  // record end up deselected, so a caller that tries a second id starts from a closed list.
  auto* const owner = layer();
  if (owner == nullptr) return false;
  const auto trays = owner->trayDisplayList();
  for (std::size_t index = 0; index < trays.size(); ++index) {
    const auto& tray = trays[index];
    if (tray->data() && tray->data()->id == id) {
      // The flag marks the selection as the search's own. Without it onTraySelected would take a
      // hit on the selected tray for a second tap and close it, and would call off a hand-over
      // that is waiting.
      _inDescent = true;
      tray->setSelected(true);
      _inDescent = false;
      _selectedIndex = static_cast<int>(index);
      return true;
    }
    if (tray->data()) tray->setSelected(false);
  }
  return false;
}

// Starts this layer's part of a search. It ends at once when a tray here matches or nothing is
// sought; only an item whose tray is not on this layer goes on to the worker through
// requestParent.
void LayerComponentOsselController::selectOnSearchMode() {
  ++descentsBegun;
  _awaitingSubLayer = false;
  if (!OsselConfig::searchObject) {
    endDescent();
    return;
  }
  // A copy, because selecting a tray runs handlers that may replace the shared search object while
  // the hit is still needed.
  const vODataObject hit = *OsselConfig::searchObject;
  switch (hit.typeId) {
    case Config::UNIT_TYPE_CONCEPT:
      // A concept is a tray itself, so its own id is tried first; if it is a sub-tray, its parent
      // may be on this layer. The search ends either way.
      if (!matchId(hit.id)) matchId(hit.parentId);
      endDescent();
      return;
    case Config::UNIT_TYPE_NUGGET:
    case Config::UNIT_TYPE_SNIPPET:
    case Config::UNIT_TYPE_PIX:
      if (matchId(hit.id) || matchId(hit.parentId)) {
        endDescent();
        return;
      }
      requestParent(hit);
      return;
    default:
      endDescent();
      return;
  }
}

void LayerComponentOsselController::requestParent(const vODataObject& hit) {
  const auto handle = worker();
  if (!handle || !handle->isRunning()) {
    endDescent();
    return;
  }
  const std::uint64_t layerUse = _generation;
  const std::weak_ptr<DisplayObject> alive = view()->weak_from_this();
  const bool sent = handle->command(
      GET_PARENT_LIST, [](const Value&) {},
      [this, alive, layerUse](const Value& values) {
        if (alive.expired()) return;
        // Unlike a stale children answer, a stale parent answer does end the descent, since
        // nothing else is left to switch search mode off.
        if (_generation != layerUse) {
          endDescent();  // the layer was closed while the parent was looked up
          return;
        }
        onParent(values);
      },
      MessageCodec::toByteArray(hit.toValue()));
  // A command that was not sent brings no answer, so the descent has to end here.
  if (!sent) endDescent();
}

void LayerComponentOsselController::onParent(const Value& values) {
  const auto answer = replyObject(values);
  if (!answer || !answer->is_object()) {
    endDescent();
    return;
  }
  const vODataObject parent = vODataObject::fromValue(*answer);
  if (matchId(parent.id)) {
    endDescent();
    return;
  }
  auto* const owner = layer();
  // The hit lies in a sub-tray of this layer's tray: the sub-layer carries the descent on.
  _awaitingSubLayer = owner != nullptr && !owner->asSubLayer();
  // For a hit in sub-tray 31 of tray 7, the parent has id 31 and parentId 7: 31 is not on the main
  // layer, so 7 is selected and its children answer opens the sub-layer. The flag is set before
  // matchId, because the selection requests the children at once and clears the flag if it cannot.
  if (!matchId(parent.parentId) || !_awaitingSubLayer) endDescent();
}

void LayerComponentOsselController::endDescent() {
  _awaitingSubLayer = false;
  OsselConfig::searchMode = false;
}

void LayerComponentOsselController::cancelSearchDescent() {
  if (_awaitingSubLayer || OsselConfig::searchMode) endDescent();
}

// ---- scrolling ----

void LayerComponentOsselController::onScrolling(bool scrolling) {
  // A tray told of a scroll and no longer selected is told the scroll is over.
  if (_scrollingTray && _scrollingTray != _selectedTray) _scrollingTray->setScrolling(false);
  // Remembers which tray was told of the scroll, so that if the selection changes before the
  // scroll ends, the old tray still hears that it is over.
  _scrollingTray = scrolling ? _selectedTray : nullptr;
  if (_selectedTray) _selectedTray->setScrolling(scrolling);
  bandSelectedTray();
}

void LayerComponentOsselController::bandSelectedTray() {
  auto* const owner = layer();
  if (owner == nullptr || !_selectedTray || !_selectedTray->childrenShown()) return;
  const auto& list = owner->scrollContainer();
  // Converts the list's view into the tray's own item space, below its header. At position 300
  // with the tray at 210 and a header of 70, the top is 20, and a view of 400 gives the band 20 to
  // 420; a negative top means the view starts above the items.
  const double top = list->verticalScrollPosition() - _selectedTray->y() - _selectedTray->trayHeight();
  _selectedTray->setVisibleBand(top, top + list->viewHeight());
}

// ---- the add bar ----

std::shared_ptr<TrayComponent> LayerComponentOsselController::visibleSelectedTray() const {
  return _selectedTray && _selectedTray->isSelected() ? _selectedTray : nullptr;
}

std::shared_ptr<TrayComponent> LayerComponentOsselController::trayToAddTo() const {
  const auto tray = visibleSelectedTray();
  // Items need a stored tray, since its id becomes their parentId; a new tray still at -1 is
  // refused with the same message as no open tray.
  if (tray && tray->data() && tray->data()->id >= 0) return tray;
  showMessage(OPEN_TRAY_FIRST_MESSAGE, OPEN_TRAY_FIRST_TEXTURE);
  return nullptr;
}

void LayerComponentOsselController::hookPictureModules() {
  const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model());
  if (!osselModel) return;
  const auto gallery = osselModel->cameraRoll();
  const auto camera = osselModel->camera();
  // Events are heard even while asleep, so a cancel or an error can still open the gate; pictures
  // are taken only while awake.
  _gallery.listenForEvents(gallery, [this](const std::string& event) { onPictureModuleEvent(event); });
  _camera.listenForEvents(camera, [this](const std::string& event) { onPictureModuleEvent(event); });
  if (sleep()) return;
  _gallery.listenForPictures(gallery, [this](const CameraObject& picture) { onURLSignal(picture); });
  _camera.listenForPictures(camera, [this](const CameraObject& picture) { onCameraUISignal(picture); });
}

void LayerComponentOsselController::unhookPictures() {
  _gallery.stopPictures();
  _camera.stopPictures();
}

// Returns true when the tutorial was asked for, and the tap then ends there. False lets the action
// go on: the tutorial is not due, the layer shows settings, or the button is not on the stage and
// has no box to point at.
bool LayerComponentOsselController::requestButtonTutorial(int button, std::int32_t tutorialId) {
  const auto* entry = OsselConfig::getTutorialDataById(tutorialId);
  if (entry == nullptr || !OsselConfig::isTutorialDue(entry->name) || !model()) return false;
  auto* const owner = layer();
  if (owner == nullptr || (owner->data() && OsselConfig::isSettings(owner->data()->domainId))) return false;
  const auto& picture = owner->addButtons().at(static_cast<std::size_t>(button));
  if (!picture || picture->stage() == nullptr) return false;
  // The button's box on the stage, grown by half about its middle.
  const Rectangle box = picture->getBounds(nullptr);
  TutorialRequest request;
  request.id = tutorialId;
  // A button of 40 by 40 at (100, 200) gives a frame of 60 by 60 at (90, 190).
  request.rectangle = {box.x - 0.25 * box.width, box.y - 0.25 * box.height, 1.5 * box.width, 1.5 * box.height};
  request.texturename = entry->source;
  model()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, entry->name, request);
  return true;
}

// A main tray is its own region, while a sub-tray passes on the region it was given, so items at
// both depths carry the main tray's id.
std::int32_t LayerComponentOsselController::regionFor(const TrayComponent& tray) {
  if (tray.asSubTray()) return tray.regionId();
  return tray.data() ? tray.data()->id : -1;
}

std::shared_ptr<vODataObject> LayerComponentOsselController::newTrayRecord() const {
  // The layer must have a record, which onAddTray tests before it calls. The copy keeps the
  // parent's remaining fields, such as the domain, and the lines below replace what belongs to one
  // tray alone.
  const auto& parent = layer()->data();
  auto record = std::make_shared<vODataObject>(parent->clone());
  record->id = -1;
  record->typeId = Config::UNIT_TYPE_CONCEPT;
  record->name = TrayComponent::EMPTY_NAME;
  // Fresh objects instead of the cloned ones, so the new tray starts without child types or
  // pictures.
  record->childTypes = std::make_shared<Value>(Value::array());
  record->pixieObject = std::make_shared<PixieObject>();
  record->price = 0;
  record->path.clear();
  record->isSelected = false;
  if (layer()->asSubLayer()) {
    record->parentId = parent->id;
    record->region = parent->id;
  }
  return record;
}

std::shared_ptr<vODataObject> LayerComponentOsselController::newItemRecord(const TrayComponent& tray,
                                                                          std::int32_t type) const {
  // The tray must have a record; the callers get theirs from trayToAddTo or test it in onPicture.
  auto record = std::make_shared<vODataObject>();
  record->typeId = type;
  record->name = TrayComponent::EMPTY_NAME;
  if (type == Config::UNIT_TYPE_NUGGET) record->content = TrayComponent::EMPTY_NAME;
  record->domainId = tray.data()->domainId;
  record->parentId = tray.data()->id;
  record->region = regionFor(tray);
  record->price = 0;
  record->isEnabled = true;
  return record;
}

std::shared_ptr<vODataObject> LayerComponentOsselController::firstPictureRecord(const TrayComponent& tray) const {
  auto record = newItemRecord(tray, Config::UNIT_TYPE_PIX);
  const bool inSubLayer = layer() != nullptr && layer()->asSubLayer();
  // In a sub-layer the name joins both trays, such as "Food::Fruit"; on the main layer it is the
  // tray's name alone.
  record->name = inSubLayer ? OsselConfig::currentTrayName + "::" + OsselConfig::currentSubTrayName
                            : OsselConfig::currentTrayName;
  record->pixieObject = std::make_shared<PixieObject>();
  return record;
}

std::shared_ptr<vODataObject> LayerComponentOsselController::furtherPictureRecord(const TrayComponent& tray) {
  // A copy with lists of its own, so the group's record changes only with the worker's answer.
  auto record = std::make_shared<vODataObject>(*tray.getPixieData());
  record->parentId = tray.data()->id;
  record->region = regionFor(tray);
  if (!record->pixieObject) record->pixieObject = std::make_shared<PixieObject>();
  return record;
}

// Puts an unsaved tray at the end of the list and opens its name for editing. The data is set
// before the region, skin and applyData, and addTray arranges the list before it is scrolled,
// since only then does the greatest scroll position include the new tray.
void LayerComponentOsselController::onAddTray() {
  auto* const owner = layer();
  if (owner == nullptr || sleep() || !owner->data() || OsselConfig::isSettings(owner->data()->domainId)) return;
  if (OsselConfig::hasCurrentObjectInFocus || OsselConfig::hasTriggeredTutorial) return;
  if (requestButtonTutorial(LayerComponentOssel::PLUS_BUTTON, OsselConfig::TUTORIAL_ID_ADDTAB)) return;
  // The tray selected so far closes; it stays the selection until the new tray is
  // stored and selects itself, or is given up (dropHiddenSelection).
  if (_selectedTray && _selectedTray->isSelected()) {
    _selectedTray->setSelected(false);
    _selectedTray->normalizeSubTabButton();
  }
  const auto record = newTrayRecord();
  auto tray = OsselPoolManager::getInstance().getTray();
  tray->setPosition(0, 0);
  tray->setData(record);
  tray->setRegionId(record->region);
  if (owner->asSubLayer()) tray->setParentIdIfSubTray(record->parentId);
  tray->setBgSkin(TrayComponent::sliceTexture(TrayComponent::SKIN_PREFIX, record->domainId));
  tray->applyData();
  owner->childContainer()->addChild(tray);
  tray->setSaved(false);
  tray->setAsSettings(false);
  tray->setLayerIndex(owner->layerIndex());
  tray->setAsSubTray(owner->asSubLayer());
  tray->setSleep(false);
  tray->setStateToFakeSelection();
  auto& trays = owner->trayDisplayList();
  trays.push_back(tray);
  tray->setTrayArrayIndex(static_cast<int>(trays.size()) - 1);
  addTray(tray);
  // The new tray lies at the list's end: bring it into view before it is named.
  const auto& list = owner->scrollContainer();
  if (list->maxVerticalScrollPosition() > 0) list->scrollToPosition(0, list->maxVerticalScrollPosition(), 0);
  bandSelectedTray();
  tray->autoFocus();
  // While the tray tutorial is unseen the name waits for it: ask for it now, so that
  // the new tray opens its name as soon as the tutorial has been seen.
  if (!tray->textInput()->hasFocus()) tray->requestTrayTutorial();
}

void LayerComponentOsselController::onAddSnippet() {
  if (sleep() || OsselConfig::hasCurrentObjectInFocus || OsselConfig::hasTriggeredTutorial) return;
  // The tray is looked for before the tutorial, so without an open tray the user gets the message
  // and the tutorial is kept for a tap that can work.
  const auto tray = trayToAddTo();
  if (!tray) return;
  if (requestButtonTutorial(LayerComponentOssel::PLUS_BUTTON + 1, OsselConfig::TUTORIAL_ID_ADDSNIPPET)) return;
  tray->addSnippet(newItemRecord(*tray, Config::UNIT_TYPE_SNIPPET));
  showNewItem(*tray, Config::UNIT_TYPE_SNIPPET);
}

void LayerComponentOsselController::onAddNugget() {
  if (sleep() || OsselConfig::hasCurrentObjectInFocus || OsselConfig::hasTriggeredTutorial) return;
  const auto tray = trayToAddTo();
  if (!tray) return;
  if (requestButtonTutorial(LayerComponentOssel::PLUS_BUTTON + 2, OsselConfig::TUTORIAL_ID_ADDNUGGET)) return;
  tray->addJot(newItemRecord(*tray, Config::UNIT_TYPE_NUGGET));
  showNewItem(*tray, Config::UNIT_TYPE_NUGGET);
}

// A new item stands after the stored ones of its kind, and a new picture last in the
// photo group, which in a long tray may lie out of the list's view: the list scrolls
// until it is in sight.
void LayerComponentOsselController::showNewItem(const TrayComponent& tray, std::int32_t type) {
  auto* const owner = layer();
  if (owner == nullptr) return;
  const auto& items = tray.items();
  // Searches from the end, so the newest match wins. A snippet or nugget counts as new while its
  // id is negative; a picture joins a group that may be stored already, so there the id is not
  // asked.
  const auto fresh = std::find_if(items.rbegin(), items.rend(), [type](const auto& item) {
    return item->type() == type && (type == Config::UNIT_TYPE_PIX || item->id() < 0);
  });
  if (fresh == items.rend()) return;
  const auto& list = owner->scrollContainer();
  const auto* group = type == Config::UNIT_TYPE_PIX ? tray.getPix().get() : nullptr;
  // The list measures only the items hung in its band, so a far item may take a few
  // steps: each brings more of the tray into the band.
  constexpr int MOST_STEPS = 8;
  for (int step = 0; step < MOST_STEPS; ++step) {
    list->validate();
    const double top = tray.y() + tray.trayHeight() + (*fresh)->y();
    // For a picture the lower edge is that of the whole group, because the new picture stands last
    // in it.
    const double bottom = top + (group != nullptr ? group->getBgHeight() : (*fresh)->height());
    const double position = list->verticalScrollPosition();
    double target = position;
    // Scrolls no further than needed: at position 100 with a view of 400, a lower edge of 620
    // gives 220, and an item above the view is brought to its top edge. One already in sight ends
    // the loop.
    if (bottom > position + list->viewHeight()) {
      target = bottom - list->viewHeight();
    } else if (top < position) {
      target = top;
    }
    if (target == position) break;
    list->scrollToPosition(0, target, 0);
    bandSelectedTray();
    // The list did not move, so it is at its end and further steps would change nothing.
    if (list->verticalScrollPosition() == position) break;
  }
  bandSelectedTray();
}

void LayerComponentOsselController::onAddPixieStorage() { startPictureRequest(false); }

void LayerComponentOsselController::onAddPixieCamera() { startPictureRequest(true); }

// Checks in order: the gate and other activity, an open stored tray, the module, the tutorial,
// then whether a source is available. The rating count and the gate come after these, so a refused
// tap neither counts nor blocks the next one.
void LayerComponentOsselController::startPictureRequest(bool camera) {
  if (sleep() || _pixiePressed || OsselConfig::hasCurrentObjectInFocus || OsselConfig::hasTriggeredTutorial) return;
  const auto tray = trayToAddTo();
  if (!tray) return;
  const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model());
  if (!osselModel) return;
  const CameraModule* module = camera ? static_cast<const CameraModule*>(osselModel->camera().get())
                                      : static_cast<const CameraModule*>(osselModel->cameraRoll().get());
  if (module == nullptr) return;
  const int button = LayerComponentOssel::GALLERY_BUTTON + (camera ? 1 : 0);
  if (requestButtonTutorial(button, camera ? OsselConfig::TUTORIAL_ID_ADDPIXIE_CAMERA
                                           : OsselConfig::TUTORIAL_ID_ADDPIXIE_STORAGE)) {
    return;
  }
  if (!camera && !module->isAvailable()) {
    // The gallery would never answer: nothing waits, and the user learns why.
    tellWhyNoPicture(PictureRequestMessage::Reason::NoPictureAccess);
    return;
  }
  if (camera && !osselModel->camera()->hasCamera()) {
    tellWhyNoPicture(PictureRequestMessage::Reason::NoCamera);
    return;
  }
  SingletonMediator::getInstance().callRatingPrompt(camera ? SingletonMediator::RULE_CAM_COUNT
                                                           : SingletonMediator::RULE_PIX_COUNT);
  hookPictureModules();
  const std::int32_t trayId = tray->data()->id;
  // The gate and the tray's id are set before the module is called, because an answer given within
  // that call would otherwise find the gate open and then see it closed for good.
  _pixiePressed = true;
  _pixieTrayId = trayId;
  if (camera) {
    // The camera asks for its permission when it lacks it, and answers a refusal or
    // a missing camera with "photoError", which opens the gate again.
    osselModel->camera()->takePicture(trayId, CameraModule::ORIGIN_REQUEST_TRAY);
  } else {
    osselModel->cameraRoll()->browseImage(trayId, CameraModule::ORIGIN_REQUEST_TRAY);
  }
}

void LayerComponentOsselController::onPicture(const CameraObject& picture) {
  if (picture.requestType != CameraModule::ORIGIN_REQUEST_TRAY) return;
  const auto tray = visibleSelectedTray();
  // The picture must belong to the tray now open. If this layer asked for it, the gate opens again
  // for the next request; a picture asked for elsewhere leaves the gate as it is.
  if (!tray || !tray->data() || tray->data()->id != picture.trayId) {
    if (_pixiePressed && picture.trayId == _pixieTrayId) {
      // This layer asked for it, but its tray is no longer the one the user sees open.
      DebugLog::log("LayerComponentOsselController: a picture for tray " + std::to_string(picture.trayId) +
                    " arrived after the tray was closed; it is not added");
      _pixiePressed = false;
    }
    return;
  }
  // The picture is handed to the tray before its record is added or amended below, so the tray
  // already holds it when the photo group is built.
  tray->setCameraData(picture);
  // A tray that shows its photo group adds to it; one without (also when its record
  // still lists a group the worker no longer has) starts one: the worker appends to
  // the group the tray has stored, if any, so no tray ever holds two.
  if (tray->getPixieData()) {
    tray->amendPixie(furtherPictureRecord(*tray));
  } else {
    tray->addPixies(firstPictureRecord(*tray));
  }
  showNewItem(*tray, Config::UNIT_TYPE_PIX);
  // The gate stays set until the stored record reaches the photo group ("loaderDataUpdate").
}

void LayerComponentOsselController::onPictureModuleEvent(const std::string& event) {
  if (event == CameraModule::PHOTO_CANCELLED) {
    _pixiePressed = false;
  } else if (event == CameraModule::PHOTO_ERROR || event == CameraModule::PHOTO_REFUSED) {
    // The event also reaches layers that asked for nothing; only the one with its gate set shows
    // the message, so the user is told once. A cancel opens the gate without a message.
    const bool asked = _pixiePressed;
    _pixiePressed = false;
    if (!asked) return;
    // A refused permission is not helped by trying again: the user learns where to allow it.
    tellWhyNoPicture(event == CameraModule::PHOTO_REFUSED ? PictureRequestMessage::Reason::NoCameraAccess
                                                          : PictureRequestMessage::Reason::Failed);
  }
}

void LayerComponentOsselController::tellWhyNoPicture(PictureRequestMessage::Reason reason) const {
  if (model()) PictureRequestMessage::show(*model(), reason);
}

void LayerComponentOsselController::showMessage(const char* message, const char* texture) const {
  if (model()) showMessagePicture(*model(), message, texture);
}

}  // namespace ossel
