/*
 * Takes one thumbnail from request to picture. load() puts up a placeholder and hands the path to
 * the controller; the answer comes back over the model signal, where onModelAction() filters it
 * and onLoadResults() swaps in the thumbnail or the error picture. The kind kept in _shown steers
 * the rest: whether a failure still counts, whether a repeated path can be skipped, and whether
 * the texture is disposed with the picture. Owners hear of results, taps and deletes through
 * dispatched events.
 */
#include "mvc/view/components/OsselThumbnailLoader.h"

#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/OsselThumbnailLoaderController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr const char* DELETE_HELP_KEY = "deleteHelp";
constexpr double SPINNER_STEP = 0.01;  // radians a progress report
constexpr double HELP_GROWTH = 1.1;

const char* placeholderTexture(int sizeClass) {
  return sizeClass == OsselConfig::INDEX_PHOTO_MEDIUM ? OsselConfig::THUMB_DEFAULT_MEDIUM
                                                        : OsselConfig::THUMB_DEFAULT_SMALL;
}

const char* errorTexture(int sizeClass) {
  return sizeClass == OsselConfig::INDEX_PHOTO_MEDIUM ? OsselConfig::IMAGE_DEFAULT_MEDIUM_ERROR
                                                        : OsselConfig::IMAGE_DEFAULT_SMALL_ERROR;
}

// Accepts a record sent as a shared pointer or by value. The pointer is returned as it is, so the
// caller shares the sender's object, while a value is copied; any other content gives null, since
// the pointer form of any_cast does not throw.
std::shared_ptr<vODataObject> recordIn(const std::any& dataObject) {
  if (const auto* shared = std::any_cast<std::shared_ptr<vODataObject>>(&dataObject)) return *shared;
  if (const auto* record = std::any_cast<vODataObject>(&dataObject)) return std::make_shared<vODataObject>(*record);
  return nullptr;
}

}  // namespace

OsselThumbnailLoader::OsselThumbnailLoader(std::shared_ptr<IModel> model) : Component(std::move(model)) {}

OsselThumbnailLoader::~OsselThumbnailLoader() = default;

void OsselThumbnailLoader::initialize() {
  listenToModel(true);
  auto controller = std::make_shared<OsselThumbnailLoaderController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
  _spinner = MyResource::getInstance().getImage(OsselConfig::LOADER_ROTATING_SMALL);
  _spinner->setScale(Config::scaleWidth);
  // The pivot at the texture's centre makes the spinner turn on the spot and lets placeSpinner()
  // position it by its middle.
  _spinner->setPivot(_spinner->texture() ? _spinner->texture()->width() / 2 : 0,
                     _spinner->texture() ? _spinner->texture()->height() / 2 : 0);
  _spinner->setTouchable(false);
  _spinner->setVisible(false);
  addChild(_spinner);
}

OsselThumbnailLoaderController* OsselThumbnailLoader::loaderController() const {
  return dynamic_cast<OsselThumbnailLoaderController*>(controller().get());
}

void OsselThumbnailLoader::listenToModel(bool listen) {
  _modelListener.setAwake(listen, model(), [this](const std::string& action, const std::string&,
                                                  const std::any& dataObject) { onModelAction(action, dataObject); });
}

void OsselThumbnailLoader::reset() {
  _index = -1;
  if (auto* controller = loaderController()) controller->reset();
}

// With the class back at -1, the next load() in class 0 or 1 takes the class-change branch and
// starts afresh. The empty path matters too: together with a placeholder it marks a view that
// still waits for its picture's URL.
void OsselThumbnailLoader::destroy() {
  removePicture();
  if (_spinner) {
    _spinner->setRotation(0);
    _spinner->setVisible(false);
  }
  _path.clear();
  _typeSize = -1;
}

void OsselThumbnailLoader::setSleep(bool sleep) {
  _sleep = sleep;
  listenToModel(!sleep);
  if (controller()) controller()->setSleep(sleep);
}

void OsselThumbnailLoader::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
}

// ---- loading ----

void OsselThumbnailLoader::load(const std::string& path, int sizeClass) {
  if (auto* controller = loaderController()) controller->changeConfiguration(sizeClass);
  const bool dummy = path == OsselConfig::THUMB_DUMMY;
  // A new class needs a placeholder of another size, so the picture is replaced even when the path
  // is the same. _typeSize is set before the request because onLoadResults() picks the error
  // picture by it.
  if (sizeClass != _typeSize) {
    _typeSize = sizeClass;
    removePicture();
    showTexture(placeholderTexture(sizeClass), Shown::Placeholder);
    if (dummy) return dispatchEventWith(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
    return request(path);
  }
  if (dummy) {
    showTexture(placeholderTexture(sizeClass), Shown::Placeholder);
    return dispatchEventWith(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
  }
  // An error picture counts as shown as well, so a path that failed is not asked for again by
  // repeating the same load.
  if (path == _path && _shown != Shown::Nothing) {
    // The same picture again: whatever it shows stays, and nothing is asked.
    return dispatchEventWith(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
  }
  removePicture();
  showTexture(placeholderTexture(sizeClass), Shown::Placeholder);
  request(path);
}

void OsselThumbnailLoader::request(const std::string& path) {
  // Stored before the controller is called, because the handling of the answer reads it: an empty
  // path makes a failure be ignored, and the error event carries the path.
  _path = path;
  placeSpinner(true);
  if (auto* controller = loaderController()) controller->loadImage(path);
}

void OsselThumbnailLoader::onLoadProgress(double /*ratio*/) {
  if (!_spinner) return;
  _spinner->setVisible(true);
  // The ratio plays no part; the angle grows by a fixed step, so 100 reports turn the spinner by 1
  // radian, about 57 degrees.
  _spinner->setRotation(_spinner->rotation() + SPINNER_STEP);
}

void OsselThumbnailLoader::onLoadResults(const std::shared_ptr<Texture>& texture) {
  if (!texture) {
    showTexture(errorTexture(_typeSize), Shown::ErrorPicture);
    return dispatchEventWith(ComponentEvents::COMPONENT_IMAGE_LOAD_ERROR, false, Value(_path));
  }
  // The worker made the thumbnail at the screen's scale: it is shown pixel for pixel.
  showPicture(texture, Shown::Thumbnail, 1);
  dispatchEventWith(ComponentEvents::COMPONENT_IMAGE_LOADED);
}

void OsselThumbnailLoader::onModelAction(const std::string& action, const std::any& dataObject) {
  if (_sleep) return;
  if (action == ModelEvents::PIXIE_ASYNC_THUMBNAIL_LOADED || action == ModelEvents::PIXIE_LARGE_PHOTO_LOADED) {
    const auto* loaded = _modelListener.addressed<PixieLoadedData>(dataObject);
    if (loaded == nullptr) return;
    // A failure counts only while the view waits for its picture.
    if (!loaded->bmd && (_shown != Shown::Placeholder || _path.empty())) return;
    auto texture = loaded->bmd ? loaded->texture() : nullptr;
    // Image data without a texture must not go on to onLoadResults(), where null means a failed
    // read and would bring up the error picture.
    if (loaded->bmd && !texture) return;
    if (_spinner) _spinner->setRotation(0);
    onLoadResults(texture);
  } else if (action == ModelEvents::LOADER_DATA_UPDATE) {
    onRecordUpdate(dataObject);
  }
}

void OsselThumbnailLoader::onRecordUpdate(const std::any& dataObject) {
  auto record = recordIn(dataObject);
  if (!record || !_data || record->id != _data->id) return;
  setData(std::move(record));
}

// ---- the picture ----

void OsselThumbnailLoader::showTexture(const std::string& textureName, Shown kind) {
  auto image = MyResource::getInstance().getImage(textureName);
  showPicture(image->texture(), kind, Config::scaleWidth);
}

void OsselThumbnailLoader::showPicture(std::shared_ptr<Texture> texture, Shown kind, double scale) {
  // Must run before _shown changes: removePicture() decides by the outgoing picture's kind whether
  // to dispose its texture.
  removePicture();
  _picture = std::make_shared<Image>(std::move(texture));
  _picture->setScale(scale);
  _picture->setTouchable(true);
  addChildAt(_picture, 0);
  _shown = kind;
  placeSpinner(kind == Shown::Placeholder);
}

void OsselThumbnailLoader::removePicture() {
  if (!_picture) return;
  _picture->removeFromParent();
  // A loaded thumbnail's texture is this view's own; placeholders share the atlas.
  if (_shown == Shown::Thumbnail && _picture->texture()) _picture->texture()->dispose();
  _picture.reset();
  _shown = Shown::Nothing;
}

void OsselThumbnailLoader::placeSpinner(bool visible) {
  if (!_spinner) return;
  // The picture's size already includes its scale, so a picture drawn 200 wide puts the spinner at
  // x = 100.
  if (_picture) _spinner->setPosition(_picture->width() / 2, _picture->height() / 2);
  if (!visible) _spinner->setRotation(0);
  _spinner->setVisible(visible);
  addChild(_spinner);  // kept above the picture
}

// ---- taps, swipes and the delete help ----

void OsselThumbnailLoader::onSelect() { dispatchEventWith(ComponentEvents::COMPONENT_SELECTED); }

void OsselThumbnailLoader::onDelete() { dispatchEventWith(ComponentEvents::COMPONENT_DELETE); }

bool OsselThumbnailLoader::hasDeleteTutorial(double homeX, double homeY) {
  // The help is asked for only while tutorials are on and the stored value is the number 0, which
  // is also the default; anything else lets the delete go ahead. The value is read here, not
  // written.
  const Value seen = SettingsManager::getInstance().getProperty(DELETE_HELP_KEY, 0);
  if (!OsselConfig::hasTutorial || !seen.is_number() || seen.get<double>() != 0) return true;
  // The view goes home before it is measured, so the help's frame surrounds its grid cell and not
  // the place the swipe left it.
  setPosition(homeX, homeY);
  const DisplayObject* space = stage() != nullptr ? static_cast<const DisplayObject*>(stage()) : root();
  const Rectangle bounds = getBounds(space);
  const auto* entry = OsselConfig::getTutorialDataById(OsselConfig::TUTORIAL_ID_DELETEHELP);
  TutorialRequest help;
  help.id = OsselConfig::TUTORIAL_ID_DELETEHELP;
  // The frame grows by a tenth, half of it on each side: bounds with x = 100 and width 200 give x
  // = 90 and width 220.
  help.rectangle = Rectangle{bounds.x - 0.05 * bounds.width, bounds.y - 0.05 * bounds.height,
                             HELP_GROWTH * bounds.width, HELP_GROWTH * bounds.height};
  help.offsetX = 0;
  help.texturename = entry != nullptr ? entry->source : "";
  if (model()) model()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, DELETE_HELP_KEY, help);
  return false;
}

}  // namespace ossel
