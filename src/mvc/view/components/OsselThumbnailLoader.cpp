#include "mvc/view/components/OsselThumbnailLoader.h"

#include <algorithm>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "mvc/controller/OsselThumbnailLoaderController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

constexpr std::uint32_t FRAME_COLOR = 0xDDDDDD;

// A record update carries a copy of the photo group's record, by pointer or by value.
std::shared_ptr<vODataObject> recordIn(const std::any& dataObject) {
  if (const auto* shared = std::any_cast<std::shared_ptr<vODataObject>>(&dataObject)) return *shared;
  if (const auto* record = std::any_cast<vODataObject>(&dataObject)) {
    return std::make_shared<vODataObject>(*record);
  }
  return nullptr;
}

}  // namespace

OsselThumbnailLoader::OsselThumbnailLoader(std::shared_ptr<IModel> model)
    : Component(std::move(model)) {}

OsselThumbnailLoader::~OsselThumbnailLoader() = default;

void OsselThumbnailLoader::initialize() {
  listenToModel(true);
  buildView();
  auto controller = std::make_shared<OsselThumbnailLoaderController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void OsselThumbnailLoader::buildView() {
  const double side = OsselConfig::THUMB_SMALL * Config::scaleWidth;
  _frame = addChild(std::make_shared<Quad>(side, side, FRAME_COLOR));
  _picture = addChild(std::make_shared<Image>());
}

void OsselThumbnailLoader::listenToModel(bool listen) {
  _modelListener.setAwake(listen, model(), [this](const std::string& action, const std::string& message,
                                                  const std::any& dataObject) {
    onModelAction(action, message, dataObject);
  });
}

void OsselThumbnailLoader::reset() {
  _index = -1;
  _isLoaded = false;
  _isSelected = false;
}

void OsselThumbnailLoader::destroy() {
  if (controller()) controller()->removeListeners();
}

void OsselThumbnailLoader::setSleep(bool sleep) {
  _sleep = sleep;
  listenToModel(!sleep);
  if (!controller()) return;
  controller()->setSleep(sleep);
  if (sleep) {
    controller()->removeListeners();
  } else {
    controller()->addListeners();
  }
}

void OsselThumbnailLoader::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
}

void OsselThumbnailLoader::onModelAction(const std::string& action, const std::string& /*message*/,
                                         const std::any& dataObject) {
  if (action == ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED) {
    onPixelsLoaded(dataObject);
  } else if (action == ModelEvents::LOADER_DATA_UPDATE) {
    onRecordUpdate(dataObject);
  }
}

void OsselThumbnailLoader::onPixelsLoaded(const std::any& dataObject) {
  const auto* loaded = _modelListener.addressed<PixieLoadedData>(dataObject);
  if (loaded == nullptr || !_picture) return;
  auto texture = loaded->texture();
  if (!texture) return;
  _picture->setTexture(std::move(texture));
  if (_frame && _picture->width() > 0 && _picture->height() > 0) {
    _picture->setScale(1);
    _picture->setScale(std::min(_frame->quadWidth() / _picture->width(), _frame->quadHeight() / _picture->height()));
  }
  _isLoaded = true;
}

void OsselThumbnailLoader::onRecordUpdate(const std::any& dataObject) {
  auto record = recordIn(dataObject);
  if (!record || !_data || record->id != _data->id) return;
  setData(std::move(record));
}

}  // namespace ossel
