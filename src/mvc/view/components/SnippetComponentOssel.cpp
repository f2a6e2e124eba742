#include "mvc/view/components/SnippetComponentOssel.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/OsselFormats.h"
#include "mvc/controller/SnippetComponentOsselController.h"
#include "mvc/model/vODataObject.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextInput.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

// The snippet's design size at UI scale 1.
constexpr double DESIGN_WIDTH = 457.5;
constexpr double DESIGN_HEIGHT = 70;
constexpr std::uint32_t BACKGROUND_COLOR = 0xF2F2F2;
constexpr double NAME_WIDTH = 0.66;
constexpr double PRICE_LEFT = 0.7;
constexpr double PRICE_WIDTH = 0.28;

}  // namespace

SnippetComponentOssel::SnippetComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_SNIPPET);
}

SnippetComponentOssel::~SnippetComponentOssel() = default;

void SnippetComponentOssel::initialize() {
  buildView();
  auto controller = std::make_shared<SnippetComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void SnippetComponentOssel::buildView() {
  const double width = DESIGN_WIDTH * Config::scaleWidth;
  const double height = DESIGN_HEIGHT * Config::scaleWidth;
  _background = addChild(std::make_shared<Quad>(width, height, BACKGROUND_COLOR));
  _nameField = addChild(std::make_shared<TextInput>(NAME_WIDTH * width, height));
  _nameField->setTextFormat(OsselFormats::TRAY_BLACKTEXT_FORMAT);
  _priceText = addChild(std::make_shared<TextField>(PRICE_WIDTH * width, height, "",
                                                    OsselFormats::TRAY_TALLY_FORMAT_BLACK));
  _priceText->setX(PRICE_LEFT * width);
}

void SnippetComponentOssel::reset() {
  _asSettings = false;
  _isSaved = false;
  _isSelected = false;
  _isToggle = false;
  setId(DEFAULT_ID);
}

void SnippetComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
  if (_data) showRecord(*_data);
}

void SnippetComponentOssel::showRecord(const vODataObject& record) {
  setLabelString(record.name);
  setId(record.id);
  if (_nameField) _nameField->setText(record.name);
  if (_priceText) _priceText->setText(record.price == 0 ? "" : Utils::formatNumber(record.price, 2));
}

}  // namespace ossel
