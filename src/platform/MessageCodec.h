#pragma once

#include <optional>

#include "platform/Value.h"

namespace ossel {

// Messages between the threads: an array of values as MessagePack bytes. Records
// travel as their toValue() form (with "$alias"); byte arrays and pixel arrays as
// MessagePack binary (Value::binary).
class MessageCodec {
 public:
  static Bytes encode(const Value& message);
  // Empty when the bytes are not a valid message.
  static std::optional<Value> decode(const Bytes& bytes);

  // A byte-array payload holding one serialised value, and its reading.
  static Value toByteArray(const Value& payload);
  static std::optional<Value> fromByteArray(const Value& byteArray);
};

}  // namespace ossel
