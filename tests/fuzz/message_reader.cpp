// The reader of the messages between the threads, on any bytes: it answers a value
// or nothing, never crashes, never hangs and never takes memory out of proportion to
// the bytes. What it reads is written back the same way each time.
#include <cstdint>
#include <cstdlib>

#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ossel::Bytes bytes(data, data + size);
  const auto value = ossel::MessagePackReader::read(bytes);
  if (!value) return 0;
  // The writer's bytes are canonical: reading them back and writing again gives them unchanged.
  const ossel::Bytes written = ossel::MessagePackWriter::write(*value);
  const auto again = ossel::MessagePackReader::read(written);
  if (!again || ossel::MessagePackWriter::write(*again) != written) std::abort();
  return 0;
}
