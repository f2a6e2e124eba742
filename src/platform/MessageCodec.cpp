/*
 * Turns values into MessagePack bytes with MessagePackWriter and back with MessagePackReader, and
 * wraps such bytes, or length-prefixed text, as binary values. Input that cannot be decoded gives
 * nullopt, and exceptions thrown while decoding end in decode().
 */
#include "platform/MessageCodec.h"

#include <exception>

#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"

namespace ossel {

Bytes MessageCodec::encode(const Value& message) { return MessagePackWriter::write(message); }

Value MessageCodec::preEncoded(Bytes messagePack) {
  // The subtype is the mark that tells these bytes from an ordinary byte array.
  return Value::binary(std::move(messagePack), MessagePackWriter::PRE_ENCODED_SUBTYPE);
}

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

Value MessageCodec::toUtfByteArray(const std::string& text) {
  constexpr std::size_t LONGEST = 0xFFFF;
  if (text.size() > LONGEST) return nullptr;
  Bytes bytes;
  bytes.reserve(text.size() + 2);
  // The high byte goes first: 300 bytes of text get the prefix 01 2C.
  bytes.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  bytes.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return Value::binary(std::move(bytes));
}

std::optional<std::string> MessageCodec::fromUtfByteArray(const Value& byteArray) {
  if (!byteArray.is_binary()) return std::nullopt;
  const Bytes& bytes = byteArray.get_binary();
  if (bytes.size() < 2) return std::nullopt;
  const std::size_t length = (static_cast<std::size_t>(bytes[0]) << 8) | bytes[1];
  // The prefix must match the bytes that follow exactly; 01 2C asks for 300, so both a shorter and
  // a longer array are refused.
  if (length != bytes.size() - 2) return std::nullopt;
  return std::string(bytes.begin() + 2, bytes.end());
}

}  // namespace ossel
