/*
 * Builds the splash from two pictures, each rasterised at the density scale, and sizes them
 * against the stage, or against the configured stage size while the splash is not on one. The
 * background is placed first because the centre picture's scale and position are taken from its
 * final width and height.
 */
#include "mvc/view/OsselStaticPreloader.h"

#include <algorithm>

#include "configurations/Config.h"
#include "mvc/view/GraphicEmbed.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

std::shared_ptr<Texture> orPlaceholder(std::shared_ptr<Texture> texture) {
  return texture ? std::move(texture) : MyResource::getInstance().placeholderTexture();
}

}  // namespace

// At least 1, so a scale id of 0 still gives a usable raster scale.
double OsselStaticPreloader::pictureScale() { return std::max(1, Config::scaleId); }

void OsselStaticPreloader::initialize() {
  if (_background) return;
  const Stage* onStage = stage();
  const double screenWidth = onStage != nullptr ? onStage->stageWidth() : Config::STAGE_WIDTH;
  const double screenHeight = onStage != nullptr ? onStage->stageHeight() : Config::STAGE_HEIGHT;

  // The stage covers the whole screen, so the screen's resolution is the stage size.
  _background = std::make_shared<Image>(orPlaceholder(GraphicEmbed::PreloaderBackground(pictureScale())));
  _background->setName(BACKGROUND_NAME);
  _background->setPosition(0, 0);
  _background->setWidth(screenWidth);
  _background->setHeight(screenHeight);
  addChild(_background);

  _contentBmp = std::make_shared<Image>(orPlaceholder(GraphicEmbed::PreloaderBitmapContent(pictureScale())));
  _contentBmp->setName(CONTENT_NAME);
  const double maxWidth = _background->width() * MAX_CONTENT_WIDTH_SHARE;
  // Only shrinks: on a 1000 wide background a 1200 wide picture is scaled by 900 / 1200 = 0.75,
  // while an 800 wide one keeps its size.
  if (_contentBmp->width() > maxWidth) _contentBmp->setScale(maxWidth / _contentBmp->texture()->width());
  _contentBmp->setX((_background->width() - _contentBmp->width()) / 2);
  // With a height of 1000 and a picture 400 high, the top lies at 600 * 0.45 = 270.
  _contentBmp->setY((_background->height() - _contentBmp->height()) * CONTENT_TOP_SHARE);
  addChild(_contentBmp);
}

void OsselStaticPreloader::destroy() {
  for (const auto& picture : {_background, _contentBmp}) {
    // Done while the images still hold their textures; the resets below also let initialize()
    // build the splash again.
    if (picture && picture->texture()) picture->texture()->dispose();
  }
  removeChildren(0, -1, true);
  _background.reset();
  _contentBmp.reset();
  NativePreloader::destroy();
}

}  // namespace ossel
