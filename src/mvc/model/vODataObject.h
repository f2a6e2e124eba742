#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/PixieObject.h"
#include "platform/Record.h"
#include "platform/Value.h"

namespace ossel {

class MessagePackReader;
class MessagePackWriter;

// The unit record: one row of the item tree (slice, tray, sub-tray, jot, snippet or
// photo group). Crosses the threads under the alias "voDataObject".
//
// pixieObject and childTypes are held by shared pointer because a clone shares them
// with the record it was made from; a plain copy owns lists of its own, so changing
// a copy never changes the original. childTypes is never null: an array of type ids
// (texts when a stored list was not JSON).
class vODataObject : public Record {
 public:
  static constexpr const char* ALIAS = "voDataObject";

  vODataObject();
  vODataObject(const vODataObject& other);
  vODataObject(vODataObject&& other) noexcept = default;
  vODataObject& operator=(const vODataObject& other);
  vODataObject& operator=(vODataObject&& other) noexcept = default;
  ~vODataObject() override = default;

  std::int32_t id = -1;
  std::int32_t typeId = -1;
  std::int32_t domainId = -1;
  std::string content;
  std::int32_t parentId = -1;
  std::string name;
  bool isEnabled = false;
  std::string path;
  std::int32_t region = -1;
  bool isSelected = false;  // on screen only, never stored
  double price = 0;
  std::shared_ptr<PixieObject> pixieObject;  // null for all but photo groups
  std::shared_ptr<Value> childTypes;
  std::int32_t subTrayCount = 0;  // on screen only, never stored

  // Every field copied; the picture lists and child types are shared with this
  // record (a change inside them through one record shows in the other).
  [[nodiscard]] vODataObject clone() const;

  [[nodiscard]] std::string alias() const override { return ALIAS; }
  [[nodiscard]] Value toValue() const override;
  static vODataObject fromValue(const Value& value);
  // Writes the record as MessagePack straight from its fields: the bytes that encoding
  // toValue() gives, without building the value (lists of records cross the threads in
  // many answers).
  void writeMessagePack(MessagePackWriter& writer) const;
  // Reads one record (a map) straight from the bytes into its fields: the record that
  // fromValue() makes of what the reader would read there. Nothing when the bytes hold
  // no map there or are not valid MessagePack.
  static std::optional<vODataObject> fromMessagePack(MessagePackReader& reader);

  // One line per field, the picture lists and child types as JSON ("n/a" when absent).
  [[nodiscard]] std::vector<std::string> traceLines() const;
  void traceProperties() const;  // writes traceLines() to the debug log

  // Field by field, the lists compared by content.
  bool operator==(const vODataObject& other) const;

 private:
  struct SharingLists {};
  // Every field copied, the lists shared.
  vODataObject(const vODataObject& other, SharingLists);
};

}  // namespace ossel
