/*
 * Builds a wheel of ten labelled slices and brings it to rest, either at once or by a delayed
 * drop-in. initialize has to come first, because onShow places nothing until the turning layer
 * exists. From then on onShow picks the path: the drop-in runs as a delayed call, then a tween,
 * then onEntranceDone, and both paths end with the eye on top, the overlay visible and the
 * callback told which one ran. Records go from the domain list to the labels by position and to
 * the controller as a whole list.
 */
#include "mvc/view/components/RurarudComponent.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/RurarudController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/LayoutTextures.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "platform/display/BitmapCacheFilter.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr double EYE_BOUNCE_IN_SECONDS = 0.2;
constexpr double EYE_BOUNCE_OUT_SECONDS = 0.3;

// The centred pivot makes every position given to these pictures the place of their middle.
std::shared_ptr<Image> layoutImage(const char* entry) {
  auto image = MyResource::getInstance().getImage(layoutTextureName(RurarudComponent::LAYOUT_NAME, entry));
  image->alignPivotToCenter();
  image->setScale(Config::scaleWidth);
  return image;
}

// Makes new record objects, so the wheel does not hold the model's own. A null row stays null,
// which keeps each later record at its slice index.
UnitList clonedList(const UnitList& list) {
  UnitList copy;
  copy.reserve(list.size());
  for (const auto& record : list) {
    copy.push_back(record ? std::make_shared<vODataObject>(record->clone()) : nullptr);
  }
  return copy;
}

}  // namespace

// The slice at the selection position spans zero, so it has two rows: 350 matches 342 to 360 and
// 10 matches 0 to 17, both giving index 2.
const RurarudComponent::SliceAngle* RurarudComponent::sliceForAngle(int lookupAngle) {
  for (const SliceAngle& row : hardCodeAngles) {
    if (row.endAngle <= lookupAngle && lookupAngle <= row.startAngle) return &row;
  }
  return nullptr;
}

int RurarudComponent::getAngularRotationFromIndex(int index) {
  for (const SliceAngle& row : hardCodeAngles) {
    if (row.index == index) return row.normalAngle;
  }
  return 0;
}

double RurarudComponent::hitterRotation(int index) {
  // Label 2 gets -72 + 72 = 0 degrees and points straight right on an unturned wheel. Label 0 gets
  // -72, so a clockwise turn of 72, its normal angle, brings it there.
  return -2 * std::numbers::pi / 5 + index * 2 * std::numbers::pi / SLICE_COUNT;
}

RurarudComponent::RurarudComponent(std::shared_ptr<IModel> model, UnitList domainList)
    : Component(std::move(model)), _domainList(std::move(domainList)) {}

// Pending callbacks hold their own copy of the _alive flag and do nothing once it is false. The
// tweens work on raw pointers, so they are removed before the pictures can go.
RurarudComponent::~RurarudComponent() {
  *_alive = false;
  for (DisplayObject* target : {static_cast<DisplayObject*>(_rurarud.get()),
                                static_cast<DisplayObject*>(_grayCover.get()),
                                static_cast<DisplayObject*>(_eyeLogo.get())}) {
    if (target != nullptr) QuorAnimator::removeTween(target);
  }
}

bool RurarudComponent::isFirstMenuRun() {
  const Value stored = SettingsManager::getInstance().getProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, true);
  // A stored value that is not a boolean counts as a first run.
  return !stored.is_boolean() || stored.get<bool>();
}

void RurarudComponent::initialize() {
  _modelSubscription.listen(model(), [this](const std::string& action, const std::string&, const std::any&) {
    onModelAction(action);
  });
  _rurarudController = std::make_shared<RurarudController>(model());
  _rurarudController->setView(this);
  setController(_rurarudController);
  _rurarudController->initialize();
  // The wheel comes before the labels, which hang on its layer and take their sizes from its
  // radius and the guide's width.
  buildWheel();
  buildHitters();
  if (isFirstMenuRun()) {
    placeForFirstRun();
  } else {
    putEyeOnTop();
  }
  _rurarudController->setDomainList(_domainList);
  _turningCache = std::make_shared<BitmapCacheFilter>();
  setFilter(_turningCache);  // at rest
}

void RurarudComponent::buildWheel() {
  _center = OsselConfig::centerPtRoulette;
  _rurarud = addChild(std::make_shared<Sprite>());
  _rurarud->setName(WHEEL_ENTRY);
  _rurarud->setPosition(_center.x, _center.y);
  _wheel = _rurarud->addChild(layoutImage(WHEEL_ENTRY));
  // The picture is already scaled, so this is the radius as drawn.
  _radius = _wheel->width() / 2;
  // The guide only gives the labels their measure; it is never drawn.
  _placementWidth = layoutImage(PLACEMENT_ENTRY)->width();

  _grayCover = addChild(layoutImage(OVERLAY_ENTRY));
  _grayCover->setName(OVERLAY_ENTRY);
  _grayCover->setPosition(_center.x, _center.y);
  _grayCover->setTouchable(false);
  _grayCover->setAlpha(0);

  // The eye gets no parent yet; the first run puts it on the turning layer, later runs on the view
  // itself.
  _eyeLogo = layoutImage(EYE_ENTRY);
  _eyeLogo->setName(EYE_ENTRY);
  _eyeLogo->setTouchable(false);
}

void RurarudComponent::buildHitters() {
  // With a radius of 300 and a guide width of 200, a label is 300 - 170 = 130 wide and 45 high,
  // and starts 96 from the centre.
  const double textWidth = _radius - LABEL_INSET * _placementWidth;
  const double textHeight = LABEL_HEIGHT * _radius;
  _hitters.reserve(SLICE_COUNT);
  for (int index = 0; index < SLICE_COUNT; ++index) {
    auto hitter = std::make_shared<RurarudHitterComponent>(model());
    hitter->setName("hitter" + std::to_string(index));
    // Size and radius must be set before the label's initialize, which builds and places its text
    // field from them.
    hitter->setTextWidthHeight(textWidth, textHeight);
    hitter->setRadius(LABEL_START * _placementWidth);
    hitter->setNormalAngle(getAngularRotationFromIndex(index));
    hitter->setIndex(index);
    hitter->initialize();
    hitter->setRotation(hitterRotation(index));
    if (index < static_cast<int>(_domainList.size()) && _domainList[index]) hitter->setData(_domainList[index]);
    _rurarud->addChild(hitter);
    _hitters.push_back(std::move(hitter));
  }
}

// As a child of the turning layer the eye drops and fades in together with the wheel. A layer 800
// high starts 200 below its final centre.
void RurarudComponent::placeForFirstRun() {
  _rurarud->addChild(_eyeLogo);
  _eyeLogo->setPosition(0, 0);
  _eyeLogo->setAlpha(1);
  _rurarud->setAlpha(0);
  _rurarud->setY(_center.y + _rurarud->height() / 4);
}

void RurarudComponent::putEyeOnTop() {
  addChild(_eyeLogo);  // the top of the view, above the wheel and the overlay
  // The eye is now measured in the view's coordinates, so the hub is at the centre point and no
  // longer at 0, 0.
  _eyeLogo->setPosition(_center.x, _center.y);
  _eyeLogo->setAlpha(1);
}

void RurarudComponent::addHitArea(const std::shared_ptr<DisplayObject>& area) {
  if (_rurarudController) _rurarudController->addRurarud(area);
}

void RurarudComponent::setDomainList(std::optional<UnitList> list) {
  if (!list) return;
  _domainList = std::move(*list);
  // Before initialize there are no labels, so the list is only stored, and buildHitters reads it
  // later.
  const std::size_t shown = std::min(_domainList.size(), _hitters.size());
  for (std::size_t index = 0; index < shown; ++index) {
    if (_domainList[index]) _hitters[index]->setData(_domainList[index]);
  }
  if (_rurarudController) _rurarudController->setDomainList(_domainList);
}

void RurarudComponent::onShow() {
  Component::onShow();
  if (!_rurarud) return;
  if (isFirstMenuRun()) {
    startEntrance();
    return;
  }
  // The first-run setting may already be cleared while the drop-in is still under way. Placing the
  // wheel now would interfere with that tween; onEntranceDone finishes the job.
  if (_entranceRunning) return;
  _rurarud->setPosition(_center.x, _center.y);
  _rurarud->setAlpha(1);
  putEyeOnTop();
  _grayCover->setVisible(true);
  _grayCover->setAlpha(1);
  if (_tmCallback) _tmCallback(false);
}

void RurarudComponent::startEntrance() {
  // A second show while the wheel is still on its way changes nothing.
  if (_entranceRunning) return;
  _entranceRunning = true;
  // The layer counts as turning from here, through the 3 second wait as well as the 2.5 second
  // tween.
  setTurning(true);
  QuorAnimator::delayedCall(
      SHOW_ROULETTE,
      [this, alive = _alive] {
        // The flag is tested here and again when the tween ends, since the view can be destroyed
        // during either wait.
        if (!*alive) return;
        QuorAnimator::justTween(_rurarud.get(), {{"y", _center.y}, {"alpha", 1}}, ENTRANCE_SECONDS, "easeOut",
                                [this, alive](DisplayObject*) {
                                  if (*alive) onEntranceDone();
                                });
      },
      ENTRANCE_DELAY_SECONDS);
}

void RurarudComponent::onEntranceDone() {
  _entranceRunning = false;
  setTurning(false);
  if (model()) model()->broadcastAction(ModelEvents::EYE_IN_ROULETTE_INPLACE, "");
  QuorAnimator::deleteDelayedCall(SHOW_ROULETTE);
  // The eye leaves the turning layer, so later turns of the wheel do not rotate it.
  putEyeOnTop();
  _grayCover->setVisible(true);
  _grayCover->setAlpha(1);
  if (_tmCallback) _tmCallback(true);
}

// One filter is handed between the turning layer and the whole view. A call that repeats the
// current state changes nothing.
void RurarudComponent::setTurning(bool turning) {
  if (turning == _turning || !_rurarud) return;
  _turning = turning;
  if (!_turningCache) _turningCache = std::make_shared<BitmapCacheFilter>();
  _rurarud->setFilter(turning ? _turningCache : nullptr);
  setFilter(turning ? nullptr : _turningCache);
}

void RurarudComponent::onUpdate() {
  if (_rurarudController) _rurarudController->onUpdate();
}

// The first two values are the centre, not the top left corner. Both sizes are 0 until the layer
// is built.
Rectangle RurarudComponent::getRurarudImageCoords() const {
  if (!_rurarud) return {_center.x, _center.y, 0, 0};
  return {_center.x, _center.y, _rurarud->width(), _rurarud->height()};
}

// The label is found by the record's id, not by its position, and the first match wins. With a
// null row or an unknown id no label changes, but the controller still receives the list.
void RurarudComponent::newHitterEntry(const std::shared_ptr<vODataObject>& row) {
  if (row) {
    for (std::size_t index = 0; index < _hitters.size(); ++index) {
      const auto& hitter = _hitters[index];
      if (!hitter->data() || hitter->data()->id != row->id) continue;
      if (index < _domainList.size()) _domainList[index] = row;
      hitter->setData(row);
      // Focus comes after setData, which writes the record's name into the text field.
      hitter->autoFocus();
      break;
    }
  }
  if (_rurarudController) _rurarudController->setDomainList(_domainList);
}

void RurarudComponent::autoPointToId(int domainId) {
  for (const auto& hitter : _hitters) {
    if (!hitter->data() || hitter->data()->id != domainId) continue;
    // The label supplies the angle to turn to, for example 36 for slice 1. An id that no label
    // shows turns nothing.
    if (_rurarudController) _rurarudController->autoPointToDomainId(domainId, hitter->normalAngle());
    return;
  }
}

void RurarudComponent::onModelAction(const std::string& action) {
  if (!_eyeLogo) return;
  if (action == ModelEvents::EYE_READY_ANIMATION) {
    _eyeLogo->setAlpha(0);
  } else if (action == ModelEvents::EYE_SHOW_ONRURARUD) {
    showEyeBounce();
  } else if (action == ModelEvents::GLOBAL_UPDATE_DOMAINS && model()) {
    setDomainList(clonedList(model()->domainList()));
  }
}

void RurarudComponent::showEyeBounce() {
  // The resting scale is read before the tween changes it. An eye resting at 0.5 grows to 1 in 0.2
  // seconds, then shrinks back to 0.5 in 0.3.
  const double restScale = _eyeLogo->scaleX();
  QuorAnimator::justTween(_eyeLogo.get(), {{"alpha", 1}, {"scale", 1}}, EYE_BOUNCE_IN_SECONDS, "easeOut",
                          [restScale](DisplayObject* eye) {
                            if (eye != nullptr) {
                              QuorAnimator::justTween(eye, {{"scale", restScale}}, EYE_BOUNCE_OUT_SECONDS, "easeOut");
                            }
                          });
}

}  // namespace ossel
