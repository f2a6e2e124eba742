#include "mvc/view/components/PixieLoadedData.h"

#include "platform/Value.h"
#include "platform/display/Texture.h"

namespace ossel {

std::shared_ptr<Texture> PixieLoadedData::texture() const {
  if (!bmd || !bmd->isValid()) return nullptr;
  Bytes argb;
  argb.reserve(bmd->pixels.size() * 4);
  for (const std::uint32_t pixel : bmd->pixels) {
    argb.push_back(static_cast<std::uint8_t>(pixel >> 24));
    argb.push_back(static_cast<std::uint8_t>(pixel >> 16));
    argb.push_back(static_cast<std::uint8_t>(pixel >> 8));
    argb.push_back(static_cast<std::uint8_t>(pixel));
  }
  return Texture::fromArgbPixels(bmd->width, bmd->height, argb);
}

}  // namespace ossel
