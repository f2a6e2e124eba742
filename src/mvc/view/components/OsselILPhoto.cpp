#include "mvc/view/components/OsselILPhoto.h"

#include <algorithm>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "mvc/controller/OsselILPhotoController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/PixieLoadProgress.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"

namespace ossel {

OsselILPhoto::OsselILPhoto(std::shared_ptr<IModel> model)
    : Component(std::move(model)) {}

OsselILPhoto::~OsselILPhoto() = default;

void OsselILPhoto::initialize() {
  listenToModel(true);
  buildView();
  auto controller = std::make_shared<OsselILPhotoController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void OsselILPhoto::buildView() {
  _page = addChild(std::make_shared<Quad>(Config::appBounds.width, Config::appBounds.height, 0x000000));
  _picture = addChild(std::make_shared<Image>());
}

void OsselILPhoto::listenToModel(bool listen) {
  _modelListener.setAwake(listen, model(), [this](const std::string& action, const std::string& message,
                                                  const std::any& dataObject) {
    onModelAction(action, message, dataObject);
  });
}

OsselILPhotoController* OsselILPhoto::photoController() const {
  return dynamic_cast<OsselILPhotoController*>(controller().get());
}

void OsselILPhoto::reset() {
  _index = -1;
  _isLoaded = false;
  _isSelected = false;
  if (auto* const pageController = photoController()) {
    pageController->resultSignal().removeAll();
    pageController->loadingSignal().removeAll();
  }
}

void OsselILPhoto::setSleep(bool sleep) {
  _sleep = sleep;
  listenToModel(!sleep);
  if (controller()) controller()->setSleep(sleep);
}

void OsselILPhoto::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
}

void OsselILPhoto::onModelAction(const std::string& action, const std::string& /*message*/,
                                 const std::any& dataObject) {
  if (action == ModelEvents::PIXIE_LARGE_PHOTO_LOADED) {
    onPictureLoaded(dataObject);
  } else if (action == ModelEvents::PIXIE_LARGE_PROCESS_LOADING) {
    onLoadProgress(dataObject);
  }
}

void OsselILPhoto::onPictureLoaded(const std::any& dataObject) {
  const auto* loaded = _modelListener.addressed<PixieLoadedData>(dataObject);
  if (loaded == nullptr) return;
  auto texture = loaded->texture();
  const bool shown = texture && _picture && _page;
  if (shown) {
    _picture->setTexture(std::move(texture));
    _picture->setScale(1);
    if (_picture->width() > 0 && _picture->height() > 0) {
      _picture->setScale(std::min(_page->quadWidth() / _picture->width(), _page->quadHeight() / _picture->height()));
    }
    _isLoaded = true;
  }
  if (auto* const pageController = photoController()) pageController->resultSignal().dispatch(shown);
}

void OsselILPhoto::onLoadProgress(const std::any& dataObject) {
  const auto* progress = _modelListener.addressed<PixieLoadProgress>(dataObject);
  if (progress == nullptr) return;
  if (auto* const pageController = photoController()) pageController->loadingSignal().dispatch(progress->ratio);
}

}  // namespace ossel
