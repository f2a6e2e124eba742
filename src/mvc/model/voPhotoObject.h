#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mvc/model/vODataObject.h"
#include "platform/Value.h"

namespace ossel {

// A request to the photo viewer; it stays on the main thread and is never serialised.
struct voPhotoObject {
  static constexpr const char* POPUP_PHOTO_SLIDE = "popupPhotoSlide";

  std::optional<vODataObject> vo;  // a clone of the photo group shown
  std::optional<std::string> name;  // the registered name of the popup to show
  std::int32_t page = -1;           // the tapped picture
  std::int32_t trayId = -1;
  // [tray name, sub-tray name or null], filled in by the viewer for its headings.
  Value trayTree = Value::array({Value::array(), Value::array()});
};

}  // namespace ossel
