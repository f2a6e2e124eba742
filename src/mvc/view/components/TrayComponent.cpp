#include "mvc/view/components/TrayComponent.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/OsselFormats.h"
#include "manager/OsselPoolManager.h"
#include "mvc/controller/TrayComponentController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr const char* TRAY_TEXTURE = "tray_0";
// The name field and the price text as parts of the tray picture.
constexpr double NAME_LEFT = 0.04;
constexpr double NAME_WIDTH = 0.62;
constexpr double PRICE_LEFT = 0.68;
constexpr double PRICE_WIDTH = 0.28;

}  // namespace

TrayComponent::TrayComponent(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_CONCEPT);
  _modelSubscription.listen(this->model(), [this](const std::string& action, const std::string& message,
                                                  const std::any& dataObject) {
    onModelAction(action, message, dataObject);
  });
}

TrayComponent::~TrayComponent() = default;

void TrayComponent::initialize() {
  buildView();
  auto controller = std::make_shared<TrayComponentController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void TrayComponent::buildView() {
  _background = addChild(MyResource::getInstance().getImage(TRAY_TEXTURE));
  _background->setScale(Config::scaleWidth);
  const double width = _background->width();
  const double height = _background->height();

  _nameField = addChild(std::make_shared<TextInput>(NAME_WIDTH * width, height));
  _nameField->setX(NAME_LEFT * width);
  _nameField->setTextFormat(OsselFormats::TRAY_WHITETEXT_FORMAT);
  _nameField->setText(EMPTY_NAME);

  _priceText = addChild(std::make_shared<TextField>(PRICE_WIDTH * width, height, "",
                                                    OsselFormats::TRAY_TALLY_FORMAT_WHITE));
  _priceText->setX(PRICE_LEFT * width);

  _childArea = addChild(std::make_shared<Sprite>());
  _childArea->setY(height);
}

void TrayComponent::reset() {
  if (controller()) controller()->reset();
  _snippetCount = 0;
  _jotCount = 0;
  _pixiesCount = 0;
  _layerIndex = -1;
  if (_nameField) {
    _nameField->setTextFormat(OsselFormats::TRAY_WHITETEXT_FORMAT);
    _nameField->setText(EMPTY_NAME);
  }
  if (_priceText) _priceText->setText("");
  _hasPixies = false;
  _hasSubTrays = false;
  _isSelected = false;
  _isSaved = false;
  _asSubTray = false;
  returnItemsToPools();
  _childIds.clear();
}

void TrayComponent::returnItemsToPools() {
  auto& pools = OsselPoolManager::getInstance();
  for (const auto& item : items()) {
    item->reset();
    item->removeFromParent();
    switch (item->type()) {
      case Config::UNIT_TYPE_SNIPPET:
        pools.returnSnippet(std::dynamic_pointer_cast<SnippetComponentOssel>(item));
        break;
      case Config::UNIT_TYPE_NUGGET:
        pools.returnJot(std::dynamic_pointer_cast<JotComponentOssel>(item));
        break;
      case Config::UNIT_TYPE_PIX:
        pools.returnPixie(std::dynamic_pointer_cast<PixieComponentOssel>(item));
        break;
      default:
        DebugLog::log("TrayComponent: dropping a child of type " + std::to_string(item->type()));
        break;
    }
  }
}

void TrayComponent::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
}

void TrayComponent::setSleep(bool sleep) {
  if (controller()) controller()->setSleep(sleep);
}

bool TrayComponent::sleep() const { return controller() ? controller()->sleep() : true; }

void TrayComponent::addItem(const std::shared_ptr<Component>& item) {
  if (!item || !_childArea) return;
  _childArea->addChild(item);
  _childIds.push_back(item->id());
}

std::vector<std::shared_ptr<Component>> TrayComponent::items() const {
  std::vector<std::shared_ptr<Component>> found;
  if (!_childArea) return found;
  for (const auto& child : _childArea->children()) {
    if (auto item = std::dynamic_pointer_cast<Component>(child)) found.push_back(std::move(item));
  }
  return found;
}

void TrayComponent::onModelAction(const std::string& /*action*/, const std::string& /*message*/,
                                  const std::any& /*dataObject*/) {
  if (sleep()) return;
  // An awake tray's reactions to model actions come with the tray screens.
}

}  // namespace ossel
