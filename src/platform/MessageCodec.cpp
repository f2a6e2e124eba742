#include "platform/MessageCodec.h"

#include <exception>

#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"

namespace ossel {

Bytes MessageCodec::encode(const Value& message) { return MessagePackWriter::write(message); }

std::optional<Value> MessageCodec::decode(const Bytes& bytes) {
  if (bytes.empty()) return std::nullopt;
  try {
    return MessagePackReader::read(bytes);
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
