#include "mvc/view/components/LayerComponentOssel.h"

#include <utility>

#include "configurations/Config.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

// Stand-ins for the add bar's pictures: a square of the picture's colour each.
constexpr double ADD_BUTTON_SIZE = 90;
constexpr std::array<std::uint32_t, LayerComponentOssel::ADD_BUTTON_COUNT> ADD_BUTTON_COLORS = {
    0xFFCC3E3E, 0xFF3E8ECC, 0xFF3ECC6A, 0xFFCCA83E, 0xFF8E3ECC};
constexpr std::array<const char*, LayerComponentOssel::ADD_BUTTON_COUNT> ADD_BUTTON_NAMES = {
    "plusBtn", "snippetBtn", "jotBtn", "pixBtn", "cameraBtn"};

}  // namespace

LayerComponentOssel::LayerComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  _modelSubscription.listen(this->model(), [this](const std::string& action, const std::string& message,
                                                  const std::any& dataObject) {
    onModelAction(action, message, dataObject);
  });
}

LayerComponentOssel::~LayerComponentOssel() = default;

void LayerComponentOssel::initialize() {
  auto controller = std::make_shared<LayerComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  buildContainers();
  buildAddBar();
  controller->initialize();
}

void LayerComponentOssel::buildContainers() {
  const double width = 0.4 * Config::appBounds.width;
  _protector = addChild(std::make_shared<Quad>(10, 10, 0x000000));
  _protector->setAlpha(0);
  _container = addChild(std::make_shared<Sprite>());
  _childContainer = _container->addChild(std::make_shared<Sprite>());
  _childContainer->setName(TRAY_CONTAINER_NAME);
  _protector->setSize(width, 0.3 * Config::appBounds.height);
}

void LayerComponentOssel::buildAddBar() {
  _bottomContainer = _container->addChild(std::make_shared<Sprite>());
  double x = 0;
  for (int index = 0; index < ADD_BUTTON_COUNT; ++index) {
    auto texture = Texture::fromColor(ADD_BUTTON_SIZE, ADD_BUTTON_SIZE, ADD_BUTTON_COLORS.at(index));
    auto button = _bottomContainer->addChild(std::make_shared<Button>(std::move(texture)));
    button->setName(ADD_BUTTON_NAMES.at(index));
    button->setScale(Config::scaleWidth);
    button->setX(x);
    x += button->width() * 1.2;
    _addButtons.at(index) = std::move(button);
  }
  _bottomContainer->setY(0.3 * Config::appBounds.height);
}

void LayerComponentOssel::reset() {
  _sortIndex = -1;
  _layerIndex = -1;
  _asSubLayer = false;
  _trayDataList.clear();
  _trayDisplayList.clear();
  if (controller()) controller()->reset();
}

void LayerComponentOssel::onUpdate() {
  if (controller()) controller()->onUpdate();
}

void LayerComponentOssel::setSleep(bool sleep) {
  _sleep = sleep;
  if (controller()) controller()->setSleep(sleep);
}

void LayerComponentOssel::setData(std::shared_ptr<vODataObject> data) { _data = std::move(data); }

void LayerComponentOssel::setTrayDataList(const UnitList& trays) { _trayDataList = trays; }

void LayerComponentOssel::sortTray() {}

Point LayerComponentOssel::getSelectedTrayCoords() const { return {}; }

double LayerComponentOssel::getScopedHeight() const {
  return _bottomContainer ? _bottomContainer->y() + _bottomContainer->height() : 0;
}

void LayerComponentOssel::onModelAction(const std::string& /*action*/, const std::string& /*message*/,
                                        const std::any& /*dataObject*/) {
  // The layer has no model actions of its own yet; its tray screens add them.
}

}  // namespace ossel
