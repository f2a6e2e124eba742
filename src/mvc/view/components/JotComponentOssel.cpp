#include "mvc/view/components/JotComponentOssel.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/OsselFormats.h"
#include "mvc/controller/JotComponentOsselController.h"
#include "mvc/model/vODataObject.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextArea.h"

namespace ossel {
namespace {

// The jot's design size at UI scale 1.
constexpr double DESIGN_WIDTH = 457.5;
constexpr double DESIGN_HEIGHT = 300;
constexpr std::uint32_t BACKGROUND_COLOR = 0xFFF4B8;

// Text that a user has really written, as opposed to nothing or the prompt.
bool isWritten(const std::string& text) { return !text.empty() && text != JotComponentOssel::EMPTY_TEXT; }

}  // namespace

JotComponentOssel::JotComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_NUGGET);
}

JotComponentOssel::~JotComponentOssel() = default;

void JotComponentOssel::initialize() {
  buildView();
  auto controller = std::make_shared<JotComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void JotComponentOssel::buildView() {
  const double width = DESIGN_WIDTH * Config::scaleWidth;
  const double height = DESIGN_HEIGHT * Config::scaleWidth;
  _background = addChild(std::make_shared<Quad>(width, height, BACKGROUND_COLOR));

  _editField = addChild(std::make_shared<TextArea>(0.99 * width, 0.98 * height));
  _editField->setTextFormat(OsselFormats::TRAY_BLACKTEXT_FORMAT);
  _editField->setMaxChars(MAX_CHARS);
  _editField->setText(EMPTY_TEXT);

  _readText = addChild(std::make_shared<TextField>(0.97 * width, 0.98 * height, EMPTY_TEXT,
                                                   OsselFormats::TRAY_BLACKTEXT_FORMAT));
  _readText->setVisible(false);
}

void JotComponentOssel::reset() {
  if (_readText) {
    _readText->setText("");
    _readText->setVisible(false);
  }
  if (_editField) {
    _editField->setText(EMPTY_TEXT);
    _editField->setVisible(true);
  }
  setId(DEFAULT_ID);
}

void JotComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
  if (_data) showRecord(*_data);
}

void JotComponentOssel::showRecord(const vODataObject& record) {
  setLabelString(record.name);
  setId(record.id);
  if (!_editField || !_readText) return;
  _editField->setText(record.content);
  _readText->setText(record.content);
  const bool written = isWritten(record.content);
  _readText->setVisible(written);
  _editField->setVisible(!written);
}

}  // namespace ossel
