#include "mvc/view/components/PixieComponentOssel.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "mvc/controller/PixieComponentOsselController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"

namespace ossel {
namespace {

// The group's design width at UI scale 1, and the gap between thumbnails.
constexpr double DESIGN_WIDTH = 457.5;
constexpr double GAP = 8;
constexpr std::uint32_t BACKGROUND_COLOR = 0xFFFFFF;

}  // namespace

PixieComponentOssel::PixieComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_PIX);
}

PixieComponentOssel::~PixieComponentOssel() = default;

void PixieComponentOssel::initialize() {
  buildView();
  auto controller = std::make_shared<PixieComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void PixieComponentOssel::buildView() {
  _background = addChild(std::make_shared<Quad>(DESIGN_WIDTH * Config::scaleWidth, GAP, BACKGROUND_COLOR));
  _grid = addChild(std::make_shared<Sprite>());
}

void PixieComponentOssel::reset() {
  releaseLoaders();
  _layerIndex = -1;
  _parentId = -1;
  _parentTray = nullptr;
}

void PixieComponentOssel::releaseLoaders() {
  auto& pools = OsselPoolManager::getInstance();
  for (const auto& loader : _loaders) {
    loader->destroy();
    loader->removeFromParent();
    pools.returnImageLoader(loader);
  }
  _loaders.clear();
}

void PixieComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  if (!data) return;
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
  layoutThumbnails(*_data);
}

void PixieComponentOssel::layoutThumbnails(const vODataObject& record) {
  releaseLoaders();
  if (!_grid) return;
  const double side = OsselConfig::THUMB_SMALL * Config::scaleWidth;
  const double step = side + GAP * Config::scaleWidth;
  int shown = 0;
  if (record.pixieObject) {
    const auto& urls = record.pixieObject->smallThumbnailURL;
    for (std::size_t index = 0; index < urls.size(); ++index) {
      if (urls[index] == OsselConfig::THUMB_DUMMY) continue;
      auto loader = OsselPoolManager::getInstance().getImageLoader();
      loader->setPix(this);
      loader->setIndex(static_cast<int>(index));
      loader->setData(_data);
      loader->setPosition((shown % COLUMNS) * step, (shown / COLUMNS) * step);
      _grid->addChild(loader);
      _loaders.push_back(std::move(loader));
      ++shown;
    }
  }
  const int rows = (shown + COLUMNS - 1) / COLUMNS;
  if (_background) _background->setSize(_background->quadWidth(), rows * step + GAP * Config::scaleWidth);
}

}  // namespace ossel
