/*
 * Carries a camera request across the threads as a keyed value and lists its fields for the debug
 * log. toValue() and fromValue() use the same keys, so a key renamed in one must be renamed in the
 * other. The nested data object goes through its own class's conversion in both directions.
 */
#include "mvc/model/CameraObject.h"

#include "configurations/RecordFields.h"
#include "utils/DebugLog.h"

namespace ossel {

Value CameraObject::toValue() const {
  return Value{{"$alias", ALIAS},
               {"filename", RecordFields::optionalTextValue(filename)},
               {"url", RecordFields::optionalTextValue(url)},
               {"extension", RecordFields::optionalTextValue(extension)},
               {"nativePath", RecordFields::optionalTextValue(nativePath)},
               {"trayId", trayId},
               {"requestType", requestType},
               {"pixieVOData", pixieVOData ? pixieVOData->toValue() : Value(nullptr)}};
}

CameraObject CameraObject::fromValue(const Value& value) {
  CameraObject request;
  request.filename = RecordFields::readOptionalText(value, "filename");
  request.url = RecordFields::readOptionalText(value, "url");
  request.extension = RecordFields::readOptionalText(value, "extension");
  request.nativePath = RecordFields::readOptionalText(value, "nativePath");
  // The fallback equals the member's initial value, so a request without a tray id reads like a
  // fresh one.
  request.trayId = RecordFields::readInt(value, "trayId", -1);
  request.requestType = RecordFields::readText(value, "requestType", "");
  // The tests run left to right: the const operator[] needs an object that holds the key.
  // toValue() writes null for an absent data object, which fails the last test and leaves
  // pixieVOData empty.
  if (value.is_object() && value.contains("pixieVOData") && value["pixieVOData"].is_object()) {
    request.pixieVOData = vODataObject::fromValue(value["pixieVOData"]);
  }
  return request;
}

std::vector<std::string> CameraObject::traceLines() const {
  return {
      "filename: " + RecordFields::traceText(filename),
      "url: " + RecordFields::traceText(url),
      "extension: " + RecordFields::traceText(extension),
      "nativePath: " + RecordFields::traceText(nativePath),
      "trayId: " + std::to_string(trayId),
      "requestType: " + requestType,
      "pixieVOData: " + (pixieVOData ? pixieVOData->toValue().dump() : std::string("null")),
  };
}

void CameraObject::traceProperties() const {
  // Leaving here avoids building the lines, including the dump of the nested object, when nothing
  // would be logged.
  if (!DebugLog::canDebug()) return;
  for (const std::string& line : traceLines()) DebugLog::log(line);
}

// Two empty data objects are equal, an empty and a filled one differ, and two filled ones are
// compared by vODataObject's own operator.
bool CameraObject::operator==(const CameraObject& other) const {
  return filename == other.filename && url == other.url && extension == other.extension &&
         nativePath == other.nativePath && trayId == other.trayId &&
         requestType == other.requestType && pixieVOData == other.pixieVOData;
}

}  // namespace ossel
