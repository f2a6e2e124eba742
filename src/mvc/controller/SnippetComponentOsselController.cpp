/*
 * Handles the gestures, edits and saves of one snippet row. Touches land on a cover above the two
 * input fields and are sorted into a tap (on/off), a double tap (edit), a long press (quantity)
 * and a swipe to the left (delete). An edit hides the cover; losing focus brings it back, moves
 * the typed value into the record and, if accepted, saves it through the worker link, whose answer
 * ends in onSaved. Delayed callbacks hold a weak reference to _alive and do nothing once
 * forgetUse() has replaced it.
 */
#include "mvc/controller/SnippetComponentOsselController.h"

#include <cmath>
#include <utility>

#include "classes/CustomTextFieldTextEditor.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "mvc/controller/MessagePicture.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/model/IModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/Timer.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/TextInput.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

constexpr double SHOWN_ALPHA = 1;
constexpr double DIMMED_ALPHA = 0.3;

bool isPlaceholder(const std::string& text) { return Utils::isEmptyName(text, SnippetComponentOssel::EMPTY_TEXT); }

}  // namespace

SnippetComponentOsselController::SnippetComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(model), _link(model) {}

SnippetComponentOsselController::~SnippetComponentOsselController() = default;

// Null both without a view and with a view of another type, so callers that can run in either
// state must check.
SnippetComponentOssel* SnippetComponentOsselController::snippet() const {
  return dynamic_cast<SnippetComponentOssel*>(view());
}

// The record belongs to the view and is asked for anew each time, because view->setData() can
// replace it.
std::shared_ptr<vODataObject> SnippetComponentOsselController::record() const {
  const auto* view = snippet();
  return view != nullptr ? view->data() : nullptr;
}

// Takes effect once. Without a fitting view it returns before setting _initialized, so a later
// call can still do the work; until then the field pointers and the cover are not set.
void SnippetComponentOsselController::initialize() {
  auto* view = snippet();
  if (view == nullptr || _initialized) return;
  _initialized = true;
  _snippetInput = view->snippetInput();
  _priceInput = view->priceInput();
  _hiderTop = view->hiderTop();
  _snipEditor = view->snipTextRenderer();
  _priceEditor = view->priceTextRenderer();
  _snipEditor->setName("snippetinput");
  _priceEditor->setName("priceinput");
  _priceEditor->setSoftKeyboardType("number");
  _homePt = {view->x(), view->y()};

  _hiderTop->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onCoverTouch(*touch);
  });
  listenTo(_snippetInput, true);
  listenTo(_priceInput, false);
}

void SnippetComponentOsselController::listenTo(const std::shared_ptr<TextInput>& field, bool isTextField) {
  // The listeners stored in the field capture this raw pointer. Capturing the shared_ptr would
  // make the field own itself through its listeners and never be freed.
  TextInput* input = field.get();
  field->addEventListener(TextEditor::FOCUS_IN, [this, isTextField](Event&) {
    isTextField ? onTextFocusIn() : onPriceFocusIn();
  });
  field->addEventListener(TextEditor::FOCUS_OUT, [this, isTextField](Event&) {
    isTextField ? onTextFocusOut() : onPriceFocusOut();
  });
  field->addEventListener(TextEditor::SOFT_KEYBOARD_ACTIVATE, [this, input](Event&) { onKeyboardShown(*input); });
  field->addEventListener(TextEditor::SOFT_KEYBOARD_DEACTIVATE, [this](Event&) { _lift.keyboardHidden(model()); });
  // Return ends a one-line edit, as the phone's "done" key does.
  field->addEventListener(TextEditor::ENTER, [input](Event&) { input->clearFocus(); });
  if (!isTextField) return;
  field->addEventListener(Event::CHANGE, [this](Event&) { onTextChange(); });
  field->addEventListener(Event::TOUCH, [this, input](Event& event) {
    const auto* touch = event.as<TouchEvent>();
    const Touch* mine = touch != nullptr ? touch->getTouch(*input) : nullptr;
    if (mine == nullptr) return;
    // Marks a finger held down inside the text field. The focus-out handlers ignore an event that
    // comes in this time while their field still has focus.
    if (mine->phase == TouchPhase::Began) _insideFocus = true;
    if (mine->phase == TouchPhase::Ended) _insideFocus = false;
  });
}

// ---- gestures ----

void SnippetComponentOsselController::onTouch(TouchEvent& event) { onCoverTouch(event); }

void SnippetComponentOsselController::onCoverTouch(TouchEvent& event) {
  auto* view = snippet();
  // The cover takes no gesture while an edit has hidden it, while a tutorial runs or while some
  // object holds the focus.
  if (view == nullptr || !_coverListening || !record()) return;
  if (OsselConfig::hasTriggeredTutorial || OsselConfig::hasCurrentObjectInFocus) return;
  const Touch* touch = event.getTouch(*_hiderTop);
  if (touch == nullptr) return;
  _tapCount = touch->tapCount;
  if (_inTransition) {
    event.stopPropagation();
    return;
  }
  const Point stagePoint{touch->globalX, touch->globalY};
  switch (touch->phase) {
    case TouchPhase::Began:
      onPress(stagePoint, view->globalToLocal(stagePoint));
      break;
    case TouchPhase::Moved:
      onMove(event, stagePoint);
      break;
    case TouchPhase::Ended:
      // Kept in stage coordinates because startEdit asks the editor which character lies under
      // this point.
      _releaseStagePt = stagePoint;
      onRelease(view->globalToLocal(stagePoint));
      break;
    default:
      break;
  }
}

void SnippetComponentOsselController::onPress(const Point& stagePoint, const Point& localPoint) {
  _startPt = stagePoint;
  _movedAway = false;
  _swipeShowedTutorial = false;
  const auto row = record();
  // The rest prepares the long press, which multiplies the price, so a Settings row or a row
  // without a price stops here, and a disabled row just resets.
  if (snippet()->asSettings() || !Utils::hasPrice(row->price)) return;
  if (!row->isEnabled) {
    reset();
    return;
  }
  // A second press before the release must not restart the running timer.
  if (_isPressed) return;
  _isPressed = true;
  _longPressPt = localPoint;
  startLongPressTimer();
}

void SnippetComponentOsselController::onMove(TouchEvent& event, const Point& stagePoint) {
  _movePt = stagePoint;
  const Stage* stage = snippet()->stage();
  const double tapDistance = stage != nullptr ? stage->tapDistance() : 40;
  // The flag stays set until the next press, so a finger that comes back is still no tap. With a
  // limit of 40, a move of 30 across and 40 down is 50 away and counts as travel.
  if (std::hypot(_movePt.x - _startPt.x, _movePt.y - _startPt.y) > tapDistance) _movedAway = true;
  if (snippet()->asSettings()) return;
  // Positive to the left. The swipe must reach both the fixed minimum and the share of the row's
  // width, so a wide row needs a longer one.
  const double travel = _startPt.x - _movePt.x;
  if (travel >= MAX_MOVE && travel > SWIPE_SHARE * snippet()->width()) {
    event.stopPropagation();
    if (!_swipeShowedTutorial) startSwipeDelete();
  }
}

void SnippetComponentOsselController::onRelease(const Point& localPoint) {
  _isPressed = false;
  _currPt = localPoint;
  applyReleaseRules();
  stopLongPressTimer();
}

// The order matters: the end of a price edit comes first, then travel rules out a tap, then the
// tap count decides. A count of three or more does nothing.
void SnippetComponentOsselController::applyReleaseRules() {
  if (_isEditingPrice) {
    // The first release after a price edit only keeps the snippet selected.
    _isEditingPrice = false;
    markEnabled();
    return;
  }
  // A finger that travelled (a scroll of the tray list) is no tap.
  if (_movedAway) return;
  auto* view = snippet();
  // The first release of a double tap has already run tap() and flipped the row, so markEnabled()
  // turns it on whatever it was. On a Settings row the second tap is ignored, so a quick pair
  // switches it once.
  if (_tapCount == 2) {
    if (view->asSettings()) return;
    markEnabled();
    if (view->textFieldArea().contains(_currPt)) {
      startEdit(_snippetInput, _snipEditor);
    } else if (view->priceFieldArea().contains(_currPt)) {
      _priceInput->setRestrict(NUMBER_CHARACTERS);
      startEdit(_priceInput, _priceEditor);
    }
    return;
  }
  if (_tapCount == 1) tap();
}

// Changes the record and the view only; nothing is sent to the worker here.
void SnippetComponentOsselController::markEnabled() {
  const auto row = record();
  row->isEnabled = true;
  row->isSelected = true;
  if (snippet()->asSettings()) {
    snippet()->setSelected(true);
  } else {
    snippet()->forceUpdateStateChange(true);
  }
}

void SnippetComponentOsselController::tap() {
  const auto row = record();
  if (snippet()->asSettings()) {
    tapSettingsRow(*row);
    return;
  }
  row->isEnabled = !row->isEnabled;
  row->isSelected = row->isEnabled;
  if (_snippetInput->visible()) {
    _snippetInput->setAlpha(row->isEnabled ? SHOWN_ALPHA : DIMMED_ALPHA);
    _priceInput->setAlpha(row->isEnabled && Utils::hasPrice(row->price) ? SHOWN_ALPHA : DIMMED_ALPHA);
  }
  saveToWorker(false);
}

// Only the on/off rows change and store their state; every other row just acts.
void SnippetComponentOsselController::tapSettingsRow(vODataObject& row) {
  auto& router = SettingsSingleController::getInstance();
  // A row that is no switch keeps its record unchanged and passes true on each tap.
  if (!snippet()->isToggle()) {
    router.executeWithParams(row.id, row.name, row.typeId, true);
    return;
  }
  row.isEnabled = !row.isEnabled;
  row.isSelected = row.isEnabled;
  // Set before saveToWorker(), which hands isSaved() to the link, so the row is saved as one
  // already stored and onSaved() does not treat it as a first save.
  snippet()->setSaved(true);
  snippet()->showSwitchState(row.isEnabled);
  _priceInput->setAlpha(0);
  router.executeWithParams(row.id, row.name, row.typeId, row.isEnabled);
  saveToWorker(false);
}

void SnippetComponentOsselController::startEdit(const std::shared_ptr<TextInput>& field,
                                                const std::shared_ptr<CustomTextFieldTextEditor>& editor) {
  // The row must be enabled before it gets focus: onPriceFocusIn() returns early for a disabled
  // row, and the focus-out handlers drop what was typed in one.
  markEnabled();
  setCoverListening(false);
  // Must be set before setFocus(), since onTextFocusIn() places the cursor there. A negative index
  // becomes 0.
  _estimateStart = std::max(0, editor->getIndexOnStagePoint(_releaseStagePt));
  field->setEditable(true);
  if (field == _snippetInput && !_multiplyMode) {
    editor->setSoftKeyboardType("default");
    editor->setRestrict(std::nullopt);
  }
  field->setFocus();
}

void SnippetComponentOsselController::setCoverListening(bool listening) {
  _coverListening = listening;
  _hiderTop->setVisible(listening);
}

void SnippetComponentOsselController::startLongPressTimer() {
  // Replacing the pointer destroys the timer of an earlier press; a repeat count of 1 makes this
  // one fire once.
  _longPressTimer = std::make_unique<Timer>(LONG_PRESS_MS, 1);
  _longPressTimer->onTimer.add([this] { onLongPress(); });
  _longPressTimer->start();
}

void SnippetComponentOsselController::stopLongPressTimer() {
  // Stops the timer but keeps the object, because onLongPress() calls this from inside the timer's
  // own callback.
  if (_longPressTimer) _longPressTimer->stop();
}

// Borrows the text field to ask for a quantity. The row's text is kept in _savedString until
// endQuantityEntry() puts it back. The finger is still down here, but its release is ignored
// because the cover no longer listens.
void SnippetComponentOsselController::onLongPress() {
  stopLongPressTimer();
  if (!_isPressed || _inTransition || !record()) return;
  _isPressed = false;
  setCoverListening(false);
  // Must be set before setFocus(), as onTextFocusIn() then selects the whole prompt and the first
  // key replaces it.
  _multiplyMode = true;
  _savedString = _snippetInput->text();
  _snippetInput->setText(QUANTITY_PROMPT);
  _snippetInput->setEditable(true);
  _snipEditor->setSoftKeyboardType("number");
  _snipEditor->setRestrict(NUMBER_CHARACTERS);
  _snippetInput->setFocus();
}

void SnippetComponentOsselController::startSwipeDelete() {
  auto* view = snippet();
  _inTransition = true;
  _isPressed = false;
  stopLongPressTimer();
  // Without the view's consent nothing is deleted, and the flag keeps further moves of the same
  // press from asking again.
  if (!view->hasDeleteTutorial()) {
    _inTransition = false;
    _swipeShowedTutorial = true;
    return;
  }
  _deleting = true;
  const std::weak_ptr<int> alive = _alive;
  // The worker is asked only when the slide has ended. A row 600 wide slides to x = -300 while it
  // fades out.
  QuorAnimator::justTween(view, {{"x", -0.5 * view->width()}, {"alpha", 0.0}}, SLIDE_SECONDS, "easeOut",
                          [this, alive](DisplayObject*) {
                            if (!alive.expired()) deleteStored(true);
                          });
}

// The delete of a stored snippet (after a slide, or of an emptied text): it leaves its
// tray once the worker has deleted its row; otherwise it comes back as it was and the
// user is told.
void SnippetComponentOsselController::deleteStored(bool slidOut) {
  const auto row = record();
  if (snippet() == nullptr || !row) return;
  _deleting = true;
  _inTransition = true;
  const std::weak_ptr<int> alive = _alive;
  // Undoes a failed delete. A row that slid out slides back; an emptied one gets its text from the
  // record, which still has it because onTextFocusOut() turns to the delete before takeText().
  auto keep = [this, slidOut] {
    _deleting = false;
    _link.reportDeleteFailure();
    if (slidOut) {
      slideBack();
    } else {
      _inTransition = false;
      _snippetInput->setText(record()->name);
    }
  };
  const bool sent = _link.remove(row, [this, alive, keep](bool deleted) {
    // Checked before anything else is touched, as the view may by now serve another use.
    if (alive.expired()) return;
    if (!deleted) return keep();
    _deleting = false;
    snippet()->onDelete();
  });
  // When the link could not send the request, no answer is awaited and the row is restored here.
  if (!sent) keep();
}

void SnippetComponentOsselController::slideBack() {
  auto* view = snippet();
  _inTransition = true;
  const std::weak_ptr<int> alive = _alive;
  QuorAnimator::justTween(view, {{"x", _homePt.x}, {"alpha", 1.0}}, SLIDE_SECONDS, "easeOut",
                          [this, alive](DisplayObject*) {
                            if (!alive.expired()) _inTransition = false;
                          });
}

void SnippetComponentOsselController::reset() {
  _isPressed = false;
  _tapCount = 0;
  _movedAway = false;
  stopLongPressTimer();
  // A delete under way keeps its transition, so touches stay blocked until it has been answered.
  if (!_deleting) _inTransition = false;
  if (const auto* view = snippet()) _homePt = {view->x(), view->y()};
}

// Ends the present use of the controller so that it can serve again, and puts gestures, edit modes
// and field settings back to their start.
void SnippetComponentOsselController::forgetUse() {
  _link.forget();
  // Drops the old token, so callbacks of slides, saves and deletes begun before this find it
  // expired.
  _alive = std::make_shared<int>(0);
  if (auto* view = snippet()) QuorAnimator::removeTween(view);
  // Cleared before reset(), which would otherwise leave _inTransition set and the row deaf to
  // touches.
  _deleting = false;
  reset();
  _multiplyMode = false;
  _isEditingPrice = false;
  _asPriceUpdate = false;
  _lift.forget();
  _insideFocus = false;
  if (!_initialized) return;
  _snipEditor->setMaxChars(0);
  _snipEditor->setSoftKeyboardType("default");
  _snipEditor->setRestrict(std::nullopt);
  _priceInput->setRestrict(SnippetComponentOssel::PRICE_CHARACTERS);
  setCoverListening(true);
}

// Starts an edit without a touch. It does not enable the row, and onTextFocusOut() discards the
// text of a disabled one.
void SnippetComponentOsselController::autoFocus() {
  if (!_initialized) return;
  setCoverListening(false);
  _snippetInput->setEditable(true);
  _snippetInput->setFocus();
}

// ---- the text field ----

void SnippetComponentOsselController::onTextFocusIn() {
  const auto* view = snippet();
  // A prompt or the text of an unsaved snippet is selected whole, to be typed over; a stored text
  // gets the cursor where the finger was.
  if (_multiplyMode || (view != nullptr && !view->isSaved())) {
    _snippetInput->selectAll();
  } else {
    _snippetInput->selectRange(_estimateStart, _estimateStart);
  }
  OsselConfig::hasCurrentObjectInFocus = true;
}

void SnippetComponentOsselController::onTextChange() {
  if (!_initialized || !_snippetInput->hasFocus()) return;
  // Once the text is wider than its share of the box, the limit becomes one less than the present
  // count: 25 characters that are too wide give a limit of 24. It is never set below 1 here, and
  // focus-out sets it back to 0.
  if (_snipEditor->textWidth() > TYPING_WIDTH_SHARE * _snippetInput->boxWidth()) {
    _snipEditor->setMaxChars(std::max(1, _snipEditor->characterCount() - 1));
  }
  _snippetInput->validate();
}

void SnippetComponentOsselController::onTextFocusOut() {
  if (_insideFocus && _snippetInput->hasFocus()) return;
  const auto row = record();
  if (!row) return;
  setCoverListening(true);
  _snipEditor->setMaxChars(0);
  _lift.undo(model());
  if (_multiplyMode) {
    endQuantityEntry(*row);
  } else {
    if (!row->isEnabled) {
      // A path that ends without a save has to release the edit gate itself.
      ItemWorkerLink::releaseEditGate();
      return;
    }
    if (isPlaceholder(_snippetInput->text())) {
      deleteEmptied();
      return;
    }
  }
  // After a quantity entry the field holds the row's own text again, so the quantity is not taken
  // as the text.
  ItemWorkerLink::takeText(*row, _snippetInput->text(), snippet()->regionId());
  const bool asPriceSave = _asPriceUpdate;
  _asPriceUpdate = false;
  saveToWorker(asPriceSave);
}

// The quantity multiplies the price; an entry that is no number leaves it as it was
// and says so, and one left empty or as its prompt leaves it without a word.
void SnippetComponentOsselController::endQuantityEntry(vODataObject& row) {
  _multiplyMode = false;
  _snipEditor->setSoftKeyboardType("default");
  _snipEditor->setRestrict(std::nullopt);
  const std::string typed = _snippetInput->text();
  const bool nothingTyped = typed == QUANTITY_PROMPT || Utils::isBlank(typed);
  const std::optional<double> quantity = nothingTyped ? std::nullopt : Utils::readTypedAmount(typed);
  // The typed text is read above before this overwrites it.
  _snippetInput->setText(_savedString);
  if (!quantity) {
    if (!nothingTyped) tellNotANumber();
    return;
  }
  // A price of 2.5 and a quantity of 4 give 10. A product that overflows to infinity is dropped
  // and the old price stays.
  const double price = row.price * *quantity;
  if (!std::isfinite(price)) return;
  row.price = price;
  _asPriceUpdate = true;
}

// A text left empty or as "Type..." deletes the snippet: at once when it was never
// stored, else once the worker has deleted its row.
void SnippetComponentOsselController::deleteEmptied() {
  ItemWorkerLink::releaseEditGate();
  auto* view = snippet();
  // While the first add is still on its way, the view is not yet saved but the worker may already
  // have the row, so the delete goes through the worker.
  if (!view->isSaved() && !_link.isAdding()) {
    view->onDelete();
    return;
  }
  deleteStored(false);
}

// ---- the price field ----

void SnippetComponentOsselController::onPriceFocusIn() {
  const auto row = record();
  if (!row || !row->isEnabled) return;
  _isEditingPrice = true;
  OsselConfig::hasCurrentObjectInFocus = true;
  // The plain amount while editing, so that leaving untouched keeps the price.
  _priceEditText = Utils::hasPrice(row->price) ? Utils::plainPriceText(row->price) : Utils::NO_PRICE_TEXT;
  _priceInput->setText(_priceEditText);
  _priceInput->selectAll();
  markEnabled();
}

void SnippetComponentOsselController::onPriceFocusOut() {
  if (_insideFocus && _priceInput->hasFocus()) return;
  const auto row = record();
  if (!row) return;
  setCoverListening(true);
  _lift.undo(model());
  _priceInput->setRestrict(SnippetComponentOssel::PRICE_CHARACTERS);
  if (!row->isEnabled) {
    ItemWorkerLink::releaseEditGate();
    return;
  }
  const std::string typed = _priceInput->text();
  // An untouched price is taken from the record, not read back from its text, so rounding in the
  // text cannot alter it.
  const bool untouched = typed == _priceEditText && Utils::hasPrice(row->price);
  const std::optional<double> amount = untouched ? std::optional<double>(row->price) : Utils::readTypedAmount(typed);
  if (!amount) {
    // No number: the price stays as it was, shown as before the edit.
    _priceInput->setText(Utils::priceDisplayText(row->price));
    _priceInput->setAlpha(Utils::hasPrice(row->price) ? SHOWN_ALPHA : DIMMED_ALPHA);
    ItemWorkerLink::releaseEditGate();
    tellNotANumber();
    return;
  }
  if (*amount <= 0) {
    _priceInput->setText(Utils::NO_PRICE_TEXT);
    _priceInput->setAlpha(DIMMED_ALPHA);
    row->price = 0;
    ItemWorkerLink::releaseEditGate();
    return;
  }
  row->price = *amount;
  _priceInput->setAlpha(SHOWN_ALPHA);
  _priceInput->validate();
  saveToWorker(true);
}

void SnippetComponentOsselController::tellNotANumber() const {
  if (model()) showMessagePicture(*model(), NOT_A_NUMBER_MESSAGE, NOT_A_NUMBER_TEXTURE);
}

// ---- the scene lift ----

void SnippetComponentOsselController::onKeyboardShown(const TextInput& field) {
  if (const auto* view = snippet()) _lift.keyboardShown(model(), *view, field.boxHeight());
}

// ---- saving ----

void SnippetComponentOsselController::saveToWorker(bool asPriceSave) {
  auto* view = snippet();
  const auto row = record();
  if (view == nullptr || !row) return;
  const std::weak_ptr<int> alive = _alive;
  _link.saveOrReport(row, view->isSaved(),
                     [this, alive, asPriceSave](std::shared_ptr<vODataObject> stored, bool final) {
                       if (!alive.expired()) onSaved(stored, final, asPriceSave);
                     });
}

void SnippetComponentOsselController::onSaved(const std::shared_ptr<vODataObject>& stored, bool final,
                                              bool asPriceSave) {
  auto* view = snippet();
  const auto row = record();
  if (view == nullptr || !row) return;
  // No stored record means the save failed; the record in memory keeps the user's change.
  if (!stored) {
    _link.reportSaveFailure();
    return;
  }
  stored->isSelected = stored->isEnabled;
  // Read before setSaved(true), which would hide that this was the first save.
  const bool firstSave = !view->isSaved();
  view->setSaved(true);
  view->setId(stored->id);
  // The record in memory takes the stored id even when it is not replaced below, so a later save
  // carries that id.
  row->id = stored->id;
  if (!final) {
    // A later save of this snippet is on its way and reports for both.
    if (firstSave) view->savedData();
    return;
  }
  // While the user edits the snippet, or a later save is on its way, the record in
  // memory is newer than the one stored: it stays.
  const bool isEditing = _snippetInput->hasFocus() || _priceInput->hasFocus();
  if (!isEditing && _link.savesInFlight() == 0) view->setData(stored);
  if (asPriceSave) view->setPrice();
  // Asked for again, since setData() may have put the stored record in place of the one in row.
  view->setSelected(record()->isEnabled);
  if (firstSave) view->savedData();
  view->priceRecompute();
}

}  // namespace ossel
