#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace ossel {

// The dynamic value of the system: plain objects keep their key order.
using Value = nlohmann::ordered_json;

// Raw bytes: serialised messages, byte-array payloads and pixel arrays.
using Bytes = std::vector<std::uint8_t>;

}  // namespace ossel
