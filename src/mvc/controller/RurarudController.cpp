/*
 * Turns touches on one area, together with a step on each update, into rotations of a wheel and
 * the selection of one of its slices. A drag sets the rotation directly; its lift goes to align at
 * once or, with speed left, lets flingStep run the wheel down first. Taps, aligns and pointed
 * turns set _hasProcess and meet in turnTo; the end of its tween leads through selectionDone to a
 * worker request, and onTrayList takes the answer. endSelection then frees the wheel for the next
 * selection. addRurarud has to run before touches arrive, since it supplies the wheel, its centre
 * and the distance limits.
 */
#include "mvc/controller/RurarudController.h"

#include <cmath>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/QuorAnimator.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/RurarudHitterController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "platform/MessageCodec.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TouchEvent.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "workers/WorkerManager.h"
#include "platform/IntegerFit.h"

namespace ossel {
namespace {

constexpr const char* KEY_WHEEL_TUTORIAL = "wheelTutorial";
constexpr const char* KEY_DOMAIN_TUTORIAL = "domainTutorial";
constexpr const char* KEY_SETTINGS_TUTORIAL = "settingsTutorial";

// A stored value that gives no int counts as 0. The tutorial checks read 0 as a tutorial still to
// be asked for.
int intSetting(const char* key) {
  const Value stored = SettingsManager::getInstance().getProperty(key, 0);
  return IntegerFit::of<int>(stored).value_or(0);
}

// A stored value of another type is not converted: a stored number 1 yields the fallback, not
// true.
bool boolSetting(const char* key, bool fallback) {
  const Value stored = SettingsManager::getInstance().getProperty(key, fallback);
  return stored.is_boolean() ? stored.get<bool>() : fallback;
}

// A finger's angle step, in degrees, as the short way round: crossing the line where
// the screen angle jumps from 180 to -180 is a step of a few degrees, not of 360.
double wrappedStep(double degrees) {
  // fmod keeps the sign of its input, so the step lies between -360 and 360 before the two
  // corrections bring it above -180 and up to 180. From 179 to -179 the raw step is -358, which
  // becomes 2.
  double step = std::fmod(degrees, 360.0);
  if (step > 180) step -= 360;
  if (step <= -180) step += 360;
  return step;
}

// Cuts toward zero in both directions: 2.9 becomes 2 and -2.9 becomes -2. A step smaller than one
// degree therefore counts as no speed, and a decaying speed reaches exactly 0 whichever way the
// wheel turns.
int wholeDegrees(double degrees) { return static_cast<int>(std::trunc(degrees)); }

}  // namespace

RurarudController::RurarudController(std::shared_ptr<IModel> model) : BaseComponentController(std::move(model)) {}

// Tween and worker callbacks may still be pending here. They share the _alive flag and test it
// before they use this object.
RurarudController::~RurarudController() {
  *_alive = false;
  // The area's listener captures this without testing the flag, so it has to be taken off. An id
  // of 0 means that none was added.
  if (_area && _areaListener != 0) _area->removeEventListener(Event::TOUCH, _areaListener);
}

void RurarudController::initialize() {
  // With a model of another type the worker handle stays null, and selectionDone then ends a
  // selection without a request.
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model())) {
    _workerManager = osselModel->workerManager();
  }
}

void RurarudController::addRurarud(const std::shared_ptr<DisplayObject>& area) {
  // A view of another type leaves _wheel null. The methods that turn or read the wheel test for
  // that.
  _wheel = dynamic_cast<RurarudComponent*>(view());
  if (_wheel != nullptr) {
    _center = _wheel->center();
    _radius = _wheel->radius();
  }
  // A wheel radius of 200 gives a touch limit of 166, so the outer rim does not react.
  _touchRadius = TOUCH_RADIUS_RATIO * _radius;
  // The distance that separates a tap from a drag, in whole units: a stage width of 640 gives 180.
  _fingerMax = std::trunc(FINGER_MAX_RATIO * Config::appBounds.width);
  // A repeated call must drop the earlier listener first, or a touch on the same area would be
  // handled twice.
  if (_area && _areaListener != 0) _area->removeEventListener(Event::TOUCH, _areaListener);
  _area = area;
  if (!_area) return;
  _areaListener = _area->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touches = event.as<TouchEvent>()) onTouch(*touches);
  });
}

// ---------------------------------------------------------------- touches

void RurarudController::onTouch(TouchEvent& event) {
  if (!_area) return;
  // Touches are held back during an align that followed a lift without speed, while a label is
  // edited or its save is awaited, and while a tutorial is triggered.
  const bool held = _isAutoAligning || OsselConfig::hasCurrentObjectInFocus || OsselConfig::hasTriggeredTutorial;
  std::vector<Touch> touches;
  for (const Touch& touch : event.getTouches(*_area)) {
    // Hover touches are dropped so that the counts below stand for fingers or a pressed button.
    if (touch.phase != TouchPhase::Hover) touches.push_back(touch);
  }
  if (touches.empty()) return;
  // Has to come before the return for held touches: a tap that began while held is noted as not
  // taken, so a quick second tap cannot count as its repeat.
  if (touches.size() == 1 && touches.front().phase == TouchPhase::Began) noteTapStart(touches.front(), !held);
  if (held) return;
  // Comes before the selection test, so a pinch is still noticed while the wheel turns for a
  // selection.
  if (touches.size() >= 2) return handleMultiTouch(touches);
  // Single touches are ignored while the wheel turns for a selection. onTurnEnded sets Idle before
  // the trays arrive, so a finger may come down again while the answer is awaited.
  if (_selectType != SelectType::Idle) return;
  const Touch& touch = touches.front();
  const Point point{touch.globalX, touch.globalY};
  switch (touch.phase) {
    case TouchPhase::Began:
      onTouchDown(point);
      break;
    case TouchPhase::Moved:
      onTouchMove(point);
      break;
    case TouchPhase::Ended:
      onTouchUp(point, touch.tapCount);
      break;
    default:
      break;
  }
}

// A quick second tap beside the wheel counts only when the tap it repeats went to
// this surface too and was taken here: a tap that a button, tray, popup or field took
// (and that may have moved them away) is no first tap beside the wheel.
void RurarudController::noteTapStart(const Touch& touch, bool taken) {
  // Reads _lastTapTaken while it still describes the previous touch. With these two lines swapped,
  // a tap would be checked against itself.
  _repeatsTapTaken = taken && _lastTapTaken && touch.tapCount >= 2 && touch.previousTapTarget.lock() == _area;
  _lastTapTaken = taken;
}

void RurarudController::handleMultiTouch(const std::vector<Touch>& touches) {
  // Both fingers have to move in the same event for a pinch to be noted; two fingers that just
  // touch and lift report nothing.
  if (touches.size() == 2 && touches[0].phase == TouchPhase::Moved && touches[1].phase == TouchPhase::Moved) {
    _hasPinch = true;
  }
  // The first of the two lifts reports the pinch and clears the note, so the second lift does not
  // report it again.
  const bool ending = touches[0].phase == TouchPhase::Ended || touches[1].phase == TouchPhase::Ended;
  if (ending && _hasPinch) {
    _hasPinch = false;
    if (model()) model()->broadcastAction(ModelEvents::TRAY_TO_SORT, "");
  }
}

void RurarudController::onTouchDown(const Point& point) {
  _beginPt = point;
  // While tutorials are on and the initial touch is not stored as true, a touch is spent on the
  // first-click action. It returns before the click is marked valid, so it starts no tap, drag or
  // long press.
  if (OsselConfig::hasTutorial && !boolSetting(SettingsManager::KEY_INITIAL_TOUCH, false)) {
    if (model()) model()->broadcastAction(ModelEvents::GLOBAL_FIRST_CLICK, "");
    return;
  }
  // The distance takes both x values first, then both y values. A touch outside the limit does not
  // become a valid click, which leaves its lift free to close the layer on a double tap.
  if (Utils::getDistanceBetweenTwoPoints(point.x, _center.x, point.y, _center.y) > _touchRadius) return;
  if (model()) model()->broadcastAction(ModelEvents::RURARUD_WHEEL_ACTIVATED, "");
  _isValidClick = true;
  hideOverlay();
  // Domain ids are slice indexes plus one. Setting the id already at touch-down lets onTrayList
  // notice that the finger has moved on to another slice. Without a match both values stay as they
  // were.
  if (const auto* slice = RurarudComponent::sliceForAngle(lookupAngleOfPoint(point))) {
    _s1Angle = slice->normalAngle;
    _selectedDomainId = slice->index + 1;
  }
  // Both times start equal, so the measured press begins at 0 and grows as checkLongPress renews
  // the newer one.
  if (!_onLongPress) {
    _onLongPress = true;
    _lpOldTime = _lpNewTime = now();
  }
  // Angle and rotation are noted together as the starting point of a possible drag.
  _angleSample = fingerAngleDegrees(point, _center);
  _touchDownRotation = rotationDegrees();
}

void RurarudController::onTouchMove(const Point& point) {
  if (!_isValidClick) return;
  _movePt = point;
  hideOverlay();
  if (_isDragging) {
    const double angle = fingerAngleDegrees(point, _center);
    const double step = wrappedStep(angle - _angleSample);
    // The first step of a drag builds on the rotation at touch-down, later ones on the last
    // whole-degree result. From 10.6 degrees, a step of 5.8 gives 16, and a further step of 3
    // gives 19.
    _accr = wholeDegrees((_dragMoved ? _accr : _touchDownRotation) + step);
    _dragMoved = true;
    if (_wheel != nullptr) _wheel->rurarud()->setRotation(Utils::degreesToRadians(_accr));
    // Keeps the latest step as the fling speed. A finger that slows to less than one degree per
    // move before lifting leaves 0, and the wheel aligns at once.
    _speed = wholeDegrees(step);
    _angleSample = angle;
    return;
  }
  // Crossing the limit starts the drag but does not turn the wheel yet. _angleSample still dates
  // from touch-down, so the next move covers the whole way since then and the wheel catches up
  // with the finger. A lift before that move finds speed 0 and aligns.
  if (Utils::getDistanceBetweenTwoPoints(point.x, _beginPt.x, point.y, _beginPt.y) > _fingerMax) {
    _speed = 0;
    _dragMoved = false;
    setIsDragging(true);
  }
}

void RurarudController::onTouchUp(const Point& point, int tapCount) {
  _endPt = point;
  _onLongPress = false;
  // The touch did not start on the wheel, so its lift can at most close the layer.
  if (!_isValidClick) {
    if (tapCount >= 2 && _repeatsTapTaken && model()) model()->broadcastAction(ModelEvents::LAYER_CLOSE, "");
    return;
  }
  _isValidClick = false;
  if (_isDragging) {
    setIsDragging(false);
    // The lock is set before align because align clears it again when no selection comes of it;
    // otherwise endSelection does.
    if (_speed == 0) {
      _isAutoAligning = true;
      align();
    }
    return;  // with speed, the fling starts on the next frame
  }
  // A finger that lifts too far away, with no move reported in between, is neither a tap nor a
  // drag.
  if (Utils::getDistanceBetweenTwoPoints(point.x, _beginPt.x, point.y, _beginPt.y) <= _fingerMax) onTap();
}

void RurarudController::setIsDragging(bool dragging) {
  _isDragging = dragging;
  if (_wheel == nullptr) return;
  // Turning is switched on here but not off when the drag ends, since a fling or an align may
  // follow. restIfStill switches it off.
  if (dragging) _wheel->setTurning(true);
  _wheel->setIsDragging(dragging);
  // The labels need to know because they refuse the soft keyboard during a drag.
  for (const auto& hitter : _wheel->hitters()) {
    if (const auto controller = hitter->hitterController()) controller->setIsRurarudDragging(dragging);
  }
}

// ---------------------------------------------------------------- turning

void RurarudController::onTap() {
  if (_hasProcess) return;
  // Uses the point where the finger came down, so a drift within the tap limit does not choose a
  // neighbouring slice.
  const auto* slice = RurarudComponent::sliceForAngle(lookupAngleOfPoint(_beginPt));
  if (slice == nullptr) return;
  _hasProcess = true;
  _selectedDomainId = slice->index + 1;
  _selectType = SelectType::Tap;
  _selectedData = rowOfDomain(_selectedDomainId);
  // The tutorial check reads _selectedData, so the row has to be looked up first.
  if (askWheelTutorial()) return endSelection();
  turnTo(slice->normalAngle, TAP_SECONDS);
}

void RurarudController::align() {
  if (_hasProcess) {
    // The pending selection keeps the wheel; this align is dropped, and with it the
    // lock that a lift without speed put on the touches.
    _isAutoAligning = false;
    restIfStill();
    return;
  }
  const auto* slice = RurarudComponent::sliceForAngle(lookupAngleOfRotation());
  // _hasProcess is not set yet at this point, so the touch lock is all there is to undo.
  if (slice == nullptr) {
    _isAutoAligning = false;
    return;
  }
  _hasProcess = true;
  _selectedDomainId = slice->index + 1;
  _selectType = SelectType::Align;
  _selectedData = rowOfDomain(_selectedDomainId);
  if (askWheelTutorial()) return endSelection();
  turnTo(slice->normalAngle, ALIGN_SECONDS);
}

// The slice is found by an exact match of the normal angle and the domain id is then taken from
// the table row. An angle that is not in the table changes nothing.
void RurarudController::autoPointToDomainId(int /*domainId*/, int normalAngle) {
  if (_hasProcess) return;
  const RurarudComponent::SliceAngle* slice = nullptr;
  for (const auto& row : RurarudComponent::hardCodeAngles) {
    if (row.normalAngle == normalAngle) {
      slice = &row;
      break;
    }
  }
  if (slice == nullptr) return;
  _hasProcess = true;
  _selectedDomainId = slice->index + 1;
  _selectType = SelectType::Align;
  // Dropping the former row makes onTurnEnded look up the new one; if it stayed, the trays of the
  // previous selection would be requested.
  _selectedData = nullptr;
  turnTo(slice->normalAngle, ALIGN_SECONDS);
}

void RurarudController::turnTo(int normalAngle, double seconds) {
  if (_wheel == nullptr) return endSelection();
  DisplayObject* layer = _wheel->rurarud().get();
  const double rotation = layer->rotation();
  // The target counts from the present rotation, so the wheel takes the short way: from 350
  // degrees to a normal angle of 10 it runs on to 370 instead of back through 340 degrees.
  const double target = rotation + Utils::getShortestDistanceBetAngles(Utils::degreesToRadians(normalAngle), rotation);
  _wheel->setTurning(true);
  QuorAnimator::justTween(layer, {{"rotation", target}}, seconds, "easeOut",
                          [this, normalAngle, alive = _alive](DisplayObject*) {
                            if (*alive) onTurnEnded(normalAngle);
                          });
}

void RurarudController::onTurnEnded(int normalAngle) {
  _selectedAngle = normalAngle;
  // Must precede restIfStill, which would otherwise still see a turn in progress.
  _selectType = SelectType::Idle;
  showOverlay();
  restIfStill();
  // A pointed turn looks its row up only now; a tap or an align did before turning.
  if (!_selectedData) _selectedData = rowOfDomain(_selectedDomainId);
  selectionDone();
}

void RurarudController::flingStep() {
  if (_isDragging || _speed == 0) return;
  // The speed decays before it is applied, and the cut to whole numbers makes it end: 10 runs
  // through 8, 6, 4, 3, 2 and 1 to 0. At speed 8 the wheel turns by 1.76 radians in that frame.
  _speed = wholeDegrees(_speed * FLING_DECAY);
  if (_wheel != nullptr && _speed != 0) {
    const auto& layer = _wheel->rurarud();
    layer->setRotation(layer->rotation() + _speed * FLING_STEP);
  }
  // Reached once per fling, because a speed of 0 returns at the top from the next frame on.
  if (_speed == 0) align();
}

void RurarudController::onUpdate() {
  checkLongPress();
  flingStep();
}

void RurarudController::checkLongPress() {
  // Once a drag has begun, the press can no longer become a long press, even if the finger then
  // rests.
  if (_isDragging) {
    _onLongPress = false;
    _lpOldTime = _lpNewTime = 0;
    return;
  }
  if (!_onLongPress) return;
  // Compares the time noted on the previous update, so the press fires one update after it has
  // passed 1000 ms; exactly 1000 is not enough.
  if (_lpNewTime - _lpOldTime > LONGPRESS_MAX) {
    _onLongPress = false;
    // Just the slice that is already selected can be opened for naming. A long press on another
    // slice is used up without effect. The action carries the angle by which a label recognises
    // itself.
    if (_s1Angle == _selectedAngle && model()) {
      model()->broadcastAction(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN, "", _selectedAngle);
      // The label took the finger's touch: its lift, ignored while the label is edited,
      // ends nothing, and the slice being named stays marked.
      if (OsselConfig::hasCurrentObjectInFocus) {
        _isValidClick = false;
        showOverlay();
      }
    }
  }
  _lpNewTime = now();
}

// ---------------------------------------------------------------- the selection

void RurarudController::selectionDone() {
  if (askSelectionTutorial()) return endSelection();
  // The reply captures this copy, so the answer is matched with the row it was requested for.
  const std::shared_ptr<vODataObject> row = _selectedData;
  if (!row) return endSelection();
  if (!_workerManager || !_workerManager->isRunning()) {
    DebugLog::log("the wheel cannot ask for trays: the worker is not running");
    return endSelection();
  }
  const Value request{{"layerLevel", 0}, {"domainId", row->domainId}, {"typeId", 0}};
  const bool sent = _workerManager->commandForUnits(
      "dataQuery", [](const Value&) {},
      [this, row, alive = _alive](std::optional<UnitList> trays) {
        if (*alive) onTrayList(std::move(trays), row);
      },
      ModelEvents::DATA_REQUEST_TRAYLIST, MessageCodec::toByteArray(request));
  // Without a sent request no answer will come to end the selection, and _hasProcess would go on
  // blocking further taps.
  if (!sent) endSelection();
}

void RurarudController::onTrayList(std::optional<UnitList> trays, const std::shared_ptr<vODataObject>& row) {
  if (model()) {
    // No answer list replaces the whole concept list with a new one; an answer replaces just the
    // entry at 0.
    if (!trays) {
      model()->setConceptList(ConceptList{});
    } else {
      model()->conceptList()[0] = std::move(*trays);
    }
  }
  // A finger came down on another slice while the answer was awaited.
  if (_selectedDomainId != row->domainId) return endSelection();
  // A slice without a name is opened for naming instead of being announced as selected. Its trays
  // are already in the model by then.
  if (Utils::isBlank(row->name)) {
    if (_wheel != nullptr) _wheel->newHitterEntry(row);
  } else if (model()) {
    // Listeners receive their own copy of the record, not the one the wheel's list holds.
    model()->broadcastAction(ModelEvents::RURARUD_SELECTED, "", std::make_shared<vODataObject>(row->clone()));
  }
  endSelection();
}

void RurarudController::endSelection() {
  // The state is cleared first because restIfStill and markRestingSlice both test _selectType.
  _selectType = SelectType::Idle;
  _hasProcess = false;
  _isAutoAligning = false;
  restIfStill();
  // A selection that ends without a turn (a tutorial asked first) leaves the wheel where
  // the touch found it.
  markRestingSlice();
}

void RurarudController::restIfStill() {
  // Covers the gaps between phases: after a lift with speed, _speed keeps the wheel marked as
  // turning until the align takes over.
  const bool moving = _isDragging || _speed != 0 || _selectType != SelectType::Idle;
  if (_wheel != nullptr && !moving) _wheel->setTurning(false);
}

// ---------------------------------------------------------------- tutorials

bool RurarudController::askWheelTutorial() {
  // Asked before the wheel turns; on true the caller ends the selection with the wheel where it
  // is. A tutorial state of 0 or more rules the question out, as does a missing row or the
  // settings domain.
  if (!OsselConfig::hasTutorial || !model() || model()->tutorialState() >= 0) return false;
  if (!_selectedData || OsselConfig::isSettings(_selectedData->domainId)) return false;
  if (intSetting(KEY_WHEEL_TUTORIAL) != 0) return false;
  requestTutorial(*model(), OsselConfig::TUTORIAL_ID_WHEEL);
  return true;
}

// Asked after the turn and before the trays are requested. It goes by the domain id, so it also
// works when no row was found.
bool RurarudController::askSelectionTutorial() {
  if (!OsselConfig::hasTutorial) return false;
  if (!OsselConfig::isSettings(_selectedDomainId)) {
    if (intSetting(KEY_DOMAIN_TUTORIAL) != 0) return false;
    if (!model()) return false;
    requestTutorial(*model(), OsselConfig::TUTORIAL_ID_DOMAIN);
    return true;
  }
  if (intSetting(KEY_SETTINGS_TUTORIAL) != 0) return false;
  if (!model()) return false;
  requestTutorial(*model(), OsselConfig::TUTORIAL_ID_SETTINGS);
  return true;
}

void RurarudController::requestTutorial(IModel& model, std::int32_t id) {
  const OsselConfig::TutorialEntry* entry = OsselConfig::getTutorialDataById(id);
  // An id without an entry broadcasts nothing.
  if (entry == nullptr) return;
  TutorialRequest request;
  request.id = id;
  // A slice width of 100 gives a circle of radius 115.
  request.radius = OsselConfig::sliceWidth * TUTORIAL_RADIUS_RATIO;
  request.rectangle = {0, 0, request.radius, 0};
  request.texturename = entry->source;
  model.broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, entry->name, request);
}

// ---------------------------------------------------------------- angles

std::shared_ptr<vODataObject> RurarudController::rowOfDomain(int domainId) const {
  for (const auto& row : _domainList) {
    // The list may hold null entries; they are skipped.
    if (row && row->domainId == domainId) return row;
  }
  return nullptr;
}

double RurarudController::rotationDegrees() const {
  return _wheel != nullptr ? Utils::radiansToDegrees(_wheel->rurarud()->rotation()) : 0;
}

double RurarudController::fingerAngleDegrees(const Point& point, const Point& center) {
  return Utils::radiansToDegrees(Utils::getAngleBetweenTwoPoints(point, center));
}

int RurarudController::lookupAngleOfPoint(const Point& stagePoint) const {
  // Taking the wheel's rotation off the finger's screen angle gives the angle on the wheel itself.
  // With the finger at 30 degrees and the wheel turned by 10, that is 20, and the lookup angle is
  // 340: the rotation that would bring this point to screen angle 0.
  const double onWheel = Utils::degFromRot(fingerAngleDegrees(stagePoint, _center) - rotationDegrees());
  return wholeDegrees(360 - onWheel);
}

// The present rotation is itself the lookup angle of the slice at the selection position, so taps
// and aligns can share one slice table.
int RurarudController::lookupAngleOfRotation() const { return wholeDegrees(Utils::degFromRot(rotationDegrees())); }

std::int64_t RurarudController::now() { return FrameClock::current()->milliseconds(); }

// ---------------------------------------------------------------- the overlay

void RurarudController::hideOverlay() {
  if (_wheel == nullptr || !_wheel->grayCover()) return;
  Image* cover = _wheel->grayCover().get();
  // A tween still running on the cover could change it again after it is hidden.
  QuorAnimator::removeTween(cover);
  cover->setVisible(false);
  cover->setAlpha(0);
}

void RurarudController::markRestingSlice() {
  if (_isDragging || _isValidClick || _speed != 0 || _selectType != SelectType::Idle) return;
  const auto* slice = RurarudComponent::sliceForAngle(lookupAngleOfRotation());
  // remainder gives the nearest signed difference, so full turns do not matter: 725 degrees
  // against 5 gives 0, and 359.8 against 0 gives -0.2. The half degree allows for rounding between
  // radians and degrees.
  if (slice == nullptr || std::abs(std::remainder(rotationDegrees() - slice->normalAngle, 360.0)) > 0.5) return;
  showOverlay();
}

void RurarudController::showOverlay() {
  if (_wheel == nullptr || !_wheel->grayCover()) return;
  Image* cover = _wheel->grayCover().get();
  QuorAnimator::removeTween(cover);
  cover->setAlpha(1);
  cover->setVisible(true);
}

}  // namespace ossel
