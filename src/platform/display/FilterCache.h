#pragma once

#include <cstdint>

#include <QImage>

namespace ossel {

// A filtered object's last rendered pixels, reused while nothing under it changed.
struct FilterCache {
  QImage image;
  double resolution = 0;
  double originX = 0;  // the image's top-left corner in the object's space
  double originY = 0;
  std::uint64_t filterVersion = 0;
  const void* filter = nullptr;
  bool valid = false;
};

}  // namespace ossel
