#pragma once

#include "platform/Value.h"

namespace ossel {

// Empties a value tree from the leaves up. nlohmann's own destructor first moves every
// nested value onto a stack of its own, which costs about twice as much for the
// record lists the threads exchange; a list disposed of here is destroyed in half the
// time. The value is left an empty array or object (scalars are left as they are).
class ValueDisposal {
 public:
  static void dispose(Value& value);
};

}  // namespace ossel
