// The reader of the messages between the threads, on any bytes: it answers a value
// or nothing, never crashes, never hangs and never takes memory out of proportion to
// the bytes. What it reads is written back the same way each time. A list answer
// read straight from the bytes is read only from bytes the reader accepts, and gives
// the records of the value read.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"
#include "workers/WorkerManager.h"

namespace {

std::optional<ossel::WorkerManager::Units> unitsPulled(const ossel::Bytes& bytes) {
  ossel::MessagePackReader reader(bytes);
  std::size_t parts = 0;
  std::string_view name;
  if (!reader.arrayHead(parts) || parts != 2 || !reader.text(name)) return std::nullopt;
  auto units = ossel::WorkerManager::unitsOf(reader);
  if (!units || !reader.atEnd()) return std::nullopt;
  return units;
}

// A record as its bytes: a price that is not a number (the bytes may say so) equals
// itself only bit for bit.
ossel::Bytes bytesOf(const ossel::vODataObject& record) {
  ossel::MessagePackWriter writer;
  record.writeMessagePack(writer);
  return writer.take();
}

bool sameUnits(const ossel::WorkerManager::Units& pulled, ossel::Value value) {
  auto& parts = value.get_ref<ossel::Value::array_t&>();
  parts.erase(parts.begin());
  const auto read = ossel::WorkerManager::unitsOf(value);
  if (!read || read->size() != pulled.size()) return false;
  for (std::size_t index = 0; index < pulled.size(); ++index) {
    if (bytesOf(*pulled[index]) != bytesOf(*(*read)[index])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ossel::Bytes bytes(data, data + size);
  const auto value = ossel::MessagePackReader::read(bytes);
  const auto pulled = unitsPulled(bytes);
  if (pulled && (!value || !sameUnits(*pulled, *value))) std::abort();
  if (!value) return 0;
  // The writer's bytes are canonical: reading them back and writing again gives them unchanged.
  const ossel::Bytes written = ossel::MessagePackWriter::write(*value);
  const auto again = ossel::MessagePackReader::read(written);
  if (!again || ossel::MessagePackWriter::write(*again) != written) std::abort();
  return 0;
}
