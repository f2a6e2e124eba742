#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace ossel {

// Messages between the threads: an array of values as MessagePack bytes. Records
// travel as their toValue() form (with "$alias"); byte arrays and pixel arrays as
// MessagePack binary (Value::binary).
class MessageCodec {
 public:
  static Bytes encode(const Value& message);
  // A part of a message written as MessagePack already (a long list of records written
  // straight from their fields): encode() puts its bytes in place as they are, so the
  // receiver reads the value they hold.
  static Value preEncoded(Bytes messagePack);
  // Empty when the bytes are not a valid message.
  static std::optional<Value> decode(const Bytes& bytes);

  // A byte-array payload holding one serialised value, and its reading.
  static Value toByteArray(const Value& payload);
  static std::optional<Value> fromByteArray(const Value& byteArray);

  // A byte-array payload holding one length-prefixed UTF-8 text: a 2-byte big-endian
  // length, then the bytes. Null when the text is longer than 65,535 bytes.
  static Value toUtfByteArray(const std::string& text);
  // The text, or nothing when the bytes hold no such text.
  static std::optional<std::string> fromUtfByteArray(const Value& byteArray);
};

}  // namespace ossel
