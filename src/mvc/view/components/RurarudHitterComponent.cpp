#include "mvc/view/components/RurarudHitterComponent.h"

#include <numbers>
#include <utility>

#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "mvc/controller/RurarudHitterController.h"
#include "mvc/model/vODataObject.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/ui/TextInput.h"
#include "utils/DisplayUtils.h"

namespace ossel {
namespace {

constexpr double SHADOW_DISTANCE = 1;
constexpr double SHADOW_ANGLE = std::numbers::pi / 4;
constexpr double SHADOW_ALPHA = 0.8;
constexpr double SHADOW_BLUR = 1.5;
// While a name is typed it may shrink this far: twelve of the widest letters then
// still fit the slice's box, so a name of any letters up to the limit stays whole.
constexpr double EDIT_SMALLEST_SHARE = 0.35;

}  // namespace

RurarudHitterComponent::RurarudHitterComponent(std::shared_ptr<IModel> model)
    : Component(std::move(model)), _data(std::make_shared<vODataObject>()) {}

RurarudHitterComponent::~RurarudHitterComponent() = default;

void RurarudHitterComponent::setTextWidthHeight(double width, double height) {
  _textWidth = width;
  _textHeight = height;
}

void RurarudHitterComponent::initialize() {
  _userLabel = std::make_shared<TextInput>(_textWidth, _textHeight);
  _userLabel->setName("userLabel");
  TextFormat format;
  format.font = OsselFormats::FONT_SEMIBOLD;
  format.size = FONT_SCALE * OsselConfig::standardFontSize;
  format.color = TEXT_COLOR;
  format.bold = true;
  format.horizontalAlign = TextAlign::Left;
  format.leading = LINE_SPACING;
  _userLabel->setTextFormat(format);
  _userLabel->setMaxChars(MAX_CHARS);
  _userLabel->setSoftKeyboardType("default");
  _userLabel->setText("");
  DisplayUtils::fitWhileResting(*_userLabel);
  // A long new name is typed readable from its first letter, never slid under the hub.
  DisplayUtils::fitWhileEditing(*_userLabel, EDIT_SMALLEST_SHARE);
  _userLabel->setX(_radius);
  addChild(_userLabel);
  setPivotY(_textHeight / 2);

  auto controller = std::make_shared<RurarudHitterController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
  _userLabel->setFilter(
      std::make_shared<DropShadowFilter>(SHADOW_DISTANCE, SHADOW_ANGLE, 0x000000, SHADOW_ALPHA, SHADOW_BLUR));
}

void RurarudHitterComponent::setData(std::shared_ptr<vODataObject> data) {
  _data = data ? std::move(data) : std::make_shared<vODataObject>();
  if (_userLabel) _userLabel->setText(_data->name);
}

void RurarudHitterComponent::autoFocus() {
  if (controller()) controller()->autoFocus();
}

std::shared_ptr<RurarudHitterController> RurarudHitterComponent::hitterController() const {
  return std::dynamic_pointer_cast<RurarudHitterController>(controller());
}

}  // namespace ossel
