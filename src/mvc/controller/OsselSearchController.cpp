/*
 * Drives the keyword field from focus to search result. Focus starts an edit, and losing it
 * outside a touch on the field either restores the resting text or sends the keyword to the
 * worker. The answer ends in a hit, which fills the shared search state before it is announced, or
 * in a miss, which finishes after a delay. A new search or a hit withdraws a miss that is still
 * pending.
 */
#include "mvc/controller/OsselSearchController.h"

#include <utility>

#include "configurations/EventConfig.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "platform/MessageCodec.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

// A byte that continues a UTF-8 sequence rather than starting a character.
bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

OsselSearchController::OsselSearchController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

// Worker answers and the delayed miss hold copies of this flag, so it outlives the controller and
// its false value tells them not to use the captured pointer.
OsselSearchController::~OsselSearchController() { *_alive = false; }

OsselSearchComponent* OsselSearchController::searchView() const { return dynamic_cast<OsselSearchComponent*>(view()); }

void OsselSearchController::initialize() {
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model())) {
    _workerManager = osselModel->workerManager();
  }
  const auto* bar = searchView();
  // Without a field nothing is hooked, and the methods that use the field check for null.
  if (bar == nullptr || !bar->textInput()) return;
  _field = bar->textInput();
  _field->addEventListener(TextEditor::FOCUS_IN, [this](Event&) { onFocusIn(); });
  _field->addEventListener(TextEditor::FOCUS_OUT, [this](Event&) { onFocusOut(); });
  _field->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touches = event.as<TouchEvent>()) onTouch(*touches);
  });
  // The keyboard's return key ends the edit and so starts the search.
  _field->addEventListener(TextEditor::ENTER, [this](Event&) {
    if (_field) _field->clearFocus();
  });
}

void OsselSearchController::autoFocus() {
  if (_field) _field->setFocus();
}

void OsselSearchController::onTouch(TouchEvent& event) {
  if (OsselConfig::hasTriggeredTutorial || !_field) return;
  // The flag spans the touch from press to release, which lets onFocusOut ignore a focus loss that
  // happens in between.
  if (event.getTouch(*_field, TouchPhase::Began) != nullptr) _insideTouch = true;
  if (event.getTouch(*_field, TouchPhase::Ended) != nullptr) _insideTouch = false;
}

void OsselSearchController::onFocusIn() {
  // An ignored focus loss leaves _hasFocus set, so the focus coming back continues the same edit
  // and does not wipe the typed text.
  if (_hasFocus || !_field) return;
  _hasFocus = true;
  _field->setText(OsselSearchComponent::RESTING_TEXT);
  if (auto* bar = searchView()) bar->setNotFoundText("");
  // With the resting text selected, the first typed character replaces it.
  _field->selectAll();
}

void OsselSearchController::onFocusOut() {
  // A touch on the field itself does not end the edit.
  if (_insideTouch || !_field) return;
  _hasFocus = false;
  auto* bar = searchView();
  const std::string keyword = _field->text();
  // An untouched or empty field counts as no keyword: the bar returns to rest and no search is
  // sent.
  if (Utils::isEmptyName(keyword, OsselSearchComponent::RESTING_TEXT)) {
    _field->setText(OsselSearchComponent::RESTING_TEXT);
    if (bar != nullptr) bar->setNotFoundText("");
    return;
  }
  if (bar != nullptr) bar->setNotFoundText("");
  sendSearch(keyword);
}

void OsselSearchController::sendSearch(const std::string& keyword) {
  // A miss still waiting to end would otherwise clear the search mode of this search.
  cancelSearchFail();
  // The checks run left to right, so the command is issued only to an existing, running worker; a
  // refused command counts as not sent as well.
  const bool sent = _workerManager && _workerManager->isRunning() &&
                    _workerManager->command(
                        OsselWorker::SEARCH, [](const Value&) {},
                        [this, keyword, alive = _alive](const Value& values) {
                          if (*alive) onSearchAnswer(values, keyword);
                        },
                        keyword);
  // Without the worker nothing can be found: the user sees a miss, not a silent bar.
  if (!sent) onMiss();
}

void OsselSearchController::onSearchAnswer(const Value& values, const std::string& keyword) {
  // The reply may come wrapped in an array or bare; both forms are reduced to one value before
  // decoding.
  const Value& reply = values.is_array() && !values.empty() ? values.front() : values;
  const auto answer = MessageCodec::fromByteArray(reply);
  // Only the first record of the list is used, and each shape check guards the access after it, so
  // a malformed answer falls through to the miss.
  if (answer && answer->is_object() && answer->contains("list") && (*answer)["list"].is_array() &&
      !(*answer)["list"].empty() && (*answer)["list"].front().is_object()) {
    return onHit(vODataObject::fromValue((*answer)["list"].front()), keyword);
  }
  // A null reply is an ordinary miss and is not logged; anything else that gets here was expected
  // to hold a record.
  if (!reply.is_null()) DebugLog::log("OsselSearchController: the search answer holds no record");
  onMiss();
}

void OsselSearchController::onHit(const vODataObject& hit, const std::string& keyword) {
  cancelSearchFail();
  // The shared state and the model's copy are set before the broadcast, so its listeners already
  // find the hit in place.
  OsselConfig::searchMode = true;
  OsselConfig::searchKeyword = keyword;
  OsselConfig::searchObject = hit;
  if (model()) {
    model()->setSearchObject(std::make_shared<vODataObject>(hit.clone()));
    model()->broadcastAction(EventConfig::SEARCH_RESULT, keyword, hit.domainId);
  }
  if (auto* bar = searchView()) bar->clearAnimations();
}

void OsselSearchController::onMiss() {
  OsselConfig::searchMode = false;
  if (_field) _field->setText(shortenedKeyword(_field->text()));
  if (auto* bar = searchView()) bar->setNotFoundText(OsselSearchComponent::NOT_FOUND_TEXT);
  // The fixed call name is what lets cancelSearchFail withdraw the pending end without keeping a
  // handle.
  QuorAnimator::delayedCall(
      SEARCH_FAIL_CALL,
      [this, alive = _alive] {
        if (*alive) onSearchFail();
      },
      SEARCH_FAIL_SECONDS);
}

void OsselSearchController::onSearchFail() {
  cancelSearchFail();
  if (auto* bar = searchView()) bar->searchFail();
}

void OsselSearchController::cancelSearchFail() { QuorAnimator::deleteDelayedCall(SEARCH_FAIL_CALL); }

// Counts characters by skipping UTF-8 continuation bytes. With the limit of 10, "photographs" has
// an eleventh character at index 10 and becomes "photograph...", while "cat" runs through the loop
// and becomes "cat...".
std::string OsselSearchController::shortenedKeyword(const std::string& keyword) {
  std::size_t characters = 0;
  for (std::size_t index = 0; index < keyword.size(); ++index) {
    if (continuesCharacter(keyword[index])) continue;
    // The cut falls on the first byte of the next character, so a multi-byte character is not
    // split.
    if (characters == MISS_KEEP_CHARACTERS) return keyword.substr(0, index) + MISS_ELLIPSIS;
    ++characters;
  }
  return keyword + MISS_ELLIPSIS;
}

}  // namespace ossel
