#pragma once

#include <string>

#include "platform/Value.h"

namespace ossel {

// A class whose objects cross the threads as copies and keep their class through a
// registered alias. toValue() writes every field plus the field "$alias".
class Record {
 public:
  virtual ~Record() = default;
  [[nodiscard]] virtual std::string alias() const = 0;
  [[nodiscard]] virtual Value toValue() const = 0;
};

}  // namespace ossel
