#include "platform/MessageCodec.h"

#include <exception>

namespace ossel {

Bytes MessageCodec::encode(const Value& message) { return Value::to_msgpack(message); }

std::optional<Value> MessageCodec::decode(const Bytes& bytes) {
  if (bytes.empty()) return std::nullopt;
  try {
    Value value = Value::from_msgpack(bytes, /*strict=*/true, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Value MessageCodec::toByteArray(const Value& payload) { return Value::binary(encode(payload)); }

std::optional<Value> MessageCodec::fromByteArray(const Value& byteArray) {
  if (!byteArray.is_binary()) return std::nullopt;
  const Bytes& bytes = byteArray.get_binary();
  return decode(bytes);
}

}  // namespace ossel
