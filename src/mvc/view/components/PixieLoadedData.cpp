/*
 * Converts pictures between a flat byte run in the order alpha, red, green, blue and one 32-bit
 * number per pixel: fromReply packs a reply's bytes into a bitmap, and texture unpacks the bitmap
 * for display.
 */
#include "mvc/view/components/PixieLoadedData.h"

#include "platform/Value.h"
#include "platform/display/Texture.h"
#include "platform/IntegerFit.h"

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

PixieLoadedData PixieLoadedData::fromReply(const Value& values) {
  PixieLoadedData loaded;
  if (!values.is_array() || values.size() < 4) return loaded;
  // The tag is taken before the pixels are checked, so a failed answer still names its view.
  if (values[3].is_string()) loaded.uniqueId = values[3].get<std::string>();
  if (!values[0].is_binary() || !values[1].is_number_integer() || !values[2].is_number_integer()) return loaded;
  const auto& bytes = values[0].get_binary();
  auto bitmap = std::make_shared<BitmapData>();
  bitmap->width = IntegerFit::of<int>(values[1]).value_or(0);
  bitmap->height = IntegerFit::of<int>(values[2]).value_or(0);
  // A size that does not fit an int has become 0 and is refused here. A 2 x 3 picture needs
  // exactly 24 bytes.
  if (bitmap->width <= 0 || bitmap->height <= 0 ||
      bytes.size() != static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height) * 4) {
    return loaded;
  }
  bitmap->pixels.resize(bytes.size() / 4);
  for (std::size_t i = 0; i < bitmap->pixels.size(); ++i) {
    const std::uint8_t* p = bytes.data() + i * 4;
    // Bytes FF 10 20 30 become 0xFF102030.
    bitmap->pixels[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  }
  loaded.bmd = std::move(bitmap);
  return loaded;
}

}  // namespace ossel
