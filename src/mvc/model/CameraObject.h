#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/vODataObject.h"
#include "platform/Record.h"
#include "platform/Value.h"

namespace ossel {

// A camera or gallery request: the picked or taken picture, the tray it is for and
// the photo group that receives it. Crosses the threads under the alias
// "cameraObject".
class CameraObject : public Record {
 public:
  static constexpr const char* ALIAS = "cameraObject";
  static constexpr const char* REQUEST_TRAY = "originRequestTray";
  static constexpr const char* REQUEST_GALLERY = "originRequestGallery";

  std::optional<std::string> filename;
  std::optional<std::string> url;
  std::optional<std::string> extension;
  std::optional<std::string> nativePath;
  std::int32_t trayId = -1;
  std::string requestType;
  std::optional<vODataObject> pixieVOData;

  [[nodiscard]] std::string alias() const override { return ALIAS; }
  [[nodiscard]] Value toValue() const override;
  static CameraObject fromValue(const Value& value);

  [[nodiscard]] std::vector<std::string> traceLines() const;
  void traceProperties() const;

  bool operator==(const CameraObject& other) const;
};

}  // namespace ossel
