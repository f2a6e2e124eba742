/*
 * Runs one jot from touch to stored row: a tap opens the edit field at the touched character, a
 * long swipe to the left slides the jot out and deletes it, and the loss of focus saves the text
 * or deletes a jot left empty. Saves and deletes go through _link, whose answers arrive later in
 * onSaved() or deleteJot(). _touchAttached blocks touches during an edit begun by a tap,
 * _inTransition during a slide or a pending delete. Callbacks hold a weak copy of _alive, which
 * forgetUse() replaces, and must check it before touching the jot.
 */
#include "mvc/controller/JotComponentOsselController.h"

#include <cmath>
#include <utility>

#include "classes/CustomTextFieldTextEditor.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "mvc/model/IModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextCharacters.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

bool isPlaceholder(const std::string& text) { return Utils::isEmptyName(text, JotComponentOssel::EMPTY_TEXT); }

}  // namespace

JotComponentOsselController::JotComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(model), _link(model) {}

JotComponentOsselController::~JotComponentOsselController() = default;

JotComponentOssel* JotComponentOsselController::jot() const { return dynamic_cast<JotComponentOssel*>(view()); }

std::shared_ptr<vODataObject> JotComponentOsselController::record() const {
  const auto* view = jot();
  return view != nullptr ? view->data() : nullptr;
}

void JotComponentOsselController::initialize() {
  auto* view = jot();
  // A second run would attach every listener twice, and each event would be handled two times.
  if (view == nullptr || _initialized) return;
  _initialized = true;
  _homePt = {view->x(), view->y()};
  view->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  const auto& field = view->editField();
  field->addEventListener(TextEditor::FOCUS_IN, [this](Event&) { onFocusIn(); });
  field->addEventListener(TextEditor::FOCUS_OUT, [this](Event&) { onFocusOut(); });
  field->addEventListener(Event::CHANGE, [this](Event&) { onTextChange(); });
  field->addEventListener(TextEditor::SOFT_KEYBOARD_ACTIVATE, [this](Event&) { onKeyboardShown(); });
  field->addEventListener(TextEditor::SOFT_KEYBOARD_DEACTIVATE, [this](Event&) { _lift.keyboardHidden(model()); });
}

// ---- touches ----

void JotComponentOsselController::onTouch(TouchEvent& event) {
  auto* view = jot();
  // Touches are off from the tap that opens the edit until onFocusOut() or forgetUse().
  if (view == nullptr || !_touchAttached || !record()) return;
  if (OsselConfig::hasTriggeredTutorial || view->readScroller()->isScrolling()) return;
  const Touch* touch = event.getTouch(*view);
  if (touch == nullptr || _inTransition) return;
  const Point stagePoint{touch->globalX, touch->globalY};
  switch (touch->phase) {
    case TouchPhase::Began:
      _startPt = stagePoint;
      _moveX = stagePoint.x;
      _swipeShowedTutorial = false;
      break;
    case TouchPhase::Moved:
      onMove(event, stagePoint);
      break;
    case TouchPhase::Ended:
      onEnd(stagePoint);
      break;
    default:
      break;
  }
}

void JotComponentOsselController::onMove(TouchEvent& event, const Point& stagePoint) {
  _moveX = stagePoint.x;
  const double travel = _startPt.x - _moveX;
  // Only a move to the left counts: from x 200 to 80 the travel is 120, while a move to the right
  // gives a negative value and leaves here.
  if (travel < MAX_MOVE || travel <= SWIPE_SHARE * jot()->width()) return;
  event.stopPropagation();
  if (_swipeShowedTutorial) return;
  // A swipe that gets false here is used up; the flag holds for its further moves until the next
  // touch begins.
  if (!jot()->hasDeleteTutorial()) {
    _swipeShowedTutorial = true;
    return;
  }
  slideOut();
}

void JotComponentOsselController::onEnd(const Point& stagePoint) {
  if (std::abs(stagePoint.x - _startPt.x) <= TAP_SLOP && std::abs(stagePoint.y - _startPt.y) <= TAP_SLOP) {
    startEditAt(stagePoint);
    return;
  }
  if (jot()->x() != _homePt.x) slideBack(RETURN_SECONDS);
}

void JotComponentOsselController::startEditAt(const Point& stagePoint) {
  auto* view = jot();
  _touchAttached = false;
  // The read text may be scrolled; the edit field starts at its top.
  Point local = view->textEditor()->globalToLocal(stagePoint);
  local.y += view->readScroller()->verticalScrollPosition();
  // Set before setFocus(), because onFocusIn() reads it for the selection. A negative index
  // becomes 0.
  _startIndex = std::max(0, view->textEditor()->getIndexOnCoordinates(local.x, local.y));
  view->showReading(false);
  view->editField()->setEditable(true);
  view->editField()->setFocus();
}

void JotComponentOsselController::slideOut() {
  auto* view = jot();
  _inTransition = true;
  // Keeps reset() from ending the transition while the slide or the delete runs.
  _deleting = true;
  const std::weak_ptr<int> alive = _alive;
  QuorAnimator::justTween(view, {{"x", -0.5 * view->width()}, {"alpha", 0.0}}, SLIDE_SECONDS, "easeOut",
                          [this, alive](DisplayObject*) {
                            if (!alive.expired()) deleteJot(true);
                          });
}

void JotComponentOsselController::slideBack(double seconds) {
  _inTransition = true;
  const std::weak_ptr<int> alive = _alive;
  // x goes home and y keeps its present value; touches stay blocked until the tween ends.
  QuorAnimator::tween(jot(), {_homePt.x, jot()->y()}, seconds, 1, 1, "easeOut", {}, std::nullopt,
                      [this, alive](DisplayObject*) {
                        if (!alive.expired()) _inTransition = false;
                      });
}

void JotComponentOsselController::reset() {
  if (!_deleting) _inTransition = false;
  if (const auto* view = jot()) _homePt = {view->x(), view->y()};
}

void JotComponentOsselController::forgetUse() {
  // The link and _alive are renewed first, so a late answer or tween end from the previous use
  // changes nothing in the state set below.
  _link.forget();
  _alive = std::make_shared<int>(0);
  if (auto* view = jot()) QuorAnimator::removeTween(view);
  _deleting = false;
  _inTransition = false;
  _touchAttached = true;
  _hiddenByLimit = false;
  _lift.forget();
  _startIndex = 0;
  if (auto* view = jot(); view != nullptr && view->editField()) view->editField()->setEditable(false);
}

// Opens the edit without a touch point, so onFocusIn() takes the _startIndex already set, which is
// 0 after forgetUse().
void JotComponentOsselController::autoFocus() {
  auto* view = jot();
  if (view == nullptr || !view->editField()) return;
  view->showReading(false);
  view->editField()->setEditable(true);
  view->editField()->setFocus();
}

// ---- the edit ----

void JotComponentOsselController::onFocusIn() {
  const auto& field = jot()->editField();
  // The placeholder is selected whole, so the first key typed replaces it; other text gets one
  // character selected, at index 5 the range 5 to 6.
  if (field->text() == JotComponentOssel::EMPTY_TEXT) {
    field->selectAll();
  } else {
    field->selectRange(_startIndex, _startIndex + 1);
  }
  OsselConfig::hasCurrentObjectInFocus = true;
}

// Past 500 characters the user is told, the card goes bare and the text is cut back.
void JotComponentOsselController::onTextChange() {
  auto* view = jot();
  if (view == nullptr || !view->editField() || !view->editField()->hasFocus()) return;
  const int length = view->textEditor()->characterCount();
  if (view->allowType(length)) return;
  _hiddenByLimit = true;
  view->editField()->setVisible(false);
  view->editField()->setText(TextCharacters::left(view->editField()->text(), JotComponentOssel::MAX_LENGTH));
}

void JotComponentOsselController::onFocusOut() {
  auto* view = jot();
  const auto row = record();
  if (view == nullptr || !row) return;
  _hiddenByLimit = false;
  _touchAttached = true;
  const std::string text = view->editField()->text();
  view->editField()->setEditable(false);
  view->readText()->setText(text);
  view->fitReadText();
  view->showReading(true);
  _lift.undo(model());
  if (isPlaceholder(text)) {
    // No save follows here whose answer would release the gate set in onFocusIn().
    ItemWorkerLink::releaseEditGate();
    deleteJot(false);
    return;
  }
  // The record must hold the text before the save, which encodes it.
  ItemWorkerLink::takeText(*row, text, view->regionId());
  saveToWorker();
}

// ---- the scene lift ----

void JotComponentOsselController::onKeyboardShown() {
  if (const auto* view = jot()) _lift.keyboardShown(model(), *view, view->editField()->boxHeight());
}

// ---- saving and deleting ----

void JotComponentOsselController::saveToWorker() {
  const std::weak_ptr<int> alive = _alive;
  _link.saveOrReport(record(), jot()->isSaved(), [this, alive](std::shared_ptr<vODataObject> stored, bool final) {
    if (!alive.expired()) onSaved(stored, final);
  });
}

void JotComponentOsselController::onSaved(const std::shared_ptr<vODataObject>& stored, bool final) {
  auto* view = jot();
  const auto row = record();
  if (view == nullptr || !row) return;
  // The row keeps the typed text and isSaved() stays as it was, so a later edit tries again.
  if (!stored) {
    _link.reportSaveFailure();
    return;
  }
  // From here on saves go out as updates and deleteJot() asks the worker.
  view->setSaved(true);
  view->setId(stored->id);
  row->id = stored->id;
  if (!final) return;  // a later save of this jot is on its way and brings the latest record
  // While the note is edited again, or a later save is on its way, its text in memory is newer.
  if (!view->editField()->hasFocus() && _link.savesInFlight() == 0) view->setData(stored);
  view->savedData();
}

// The jot leaves its tray once its row is deleted (at once when it was never
// stored); otherwise it comes back as it was and the user is told.
void JotComponentOsselController::deleteJot(bool slidOut) {
  auto* view = jot();
  const auto row = record();
  if (view == nullptr || !row) return;
  // With an add pending the row may exist soon, so the delete must go through the link, which
  // waits for the id.
  if (!view->isSaved() && !_link.isAdding()) {
    _deleting = false;
    view->onDelete();
    return;
  }
  _deleting = true;
  _inTransition = true;
  const std::weak_ptr<int> alive = _alive;
  auto keep = [this, slidOut] {
    _deleting = false;
    _link.reportDeleteFailure();
    if (auto* own = jot(); own != nullptr && own->data()) own->setData(own->data());
    // The slide back clears _inTransition at its end; without a slide nothing else here would, so
    // it is cleared at once.
    if (slidOut) {
      slideBack(SLIDE_SECONDS);
    } else {
      _inTransition = false;
    }
  };
  const bool sent = _link.remove(row, [this, alive, keep](bool deleted) {
    // After forgetUse() the view may show another record, so the answer must not touch it.
    if (alive.expired()) return;
    if (!deleted) return keep();
    _deleting = false;
    jot()->onDelete();
  });
  // A delete that could not be sent gets no answer, so the jot is restored here.
  if (!sent) keep();
}

}  // namespace ossel
