/*
 * Empties nested arrays and objects depth first, so that a container holds only scalars and
 * emptied containers by the time it is cleared.
 */
#include "platform/ValueDisposal.h"

namespace ossel {

void ValueDisposal::dispose(Value& value) {
  if (value.is_array()) {
    auto& items = value.get_ref<Value::array_t&>();
    for (Value& item : items) {
      // Recursion goes one call deeper for each level of nesting.
      if (item.is_structured()) dispose(item);
    }
    items.clear();
  } else if (value.is_object()) {
    auto& fields = value.get_ref<Value::object_t&>();
    for (auto& field : fields) {
      if (field.second.is_structured()) dispose(field.second);
    }
    fields.clear();
  }
}

}  // namespace ossel
