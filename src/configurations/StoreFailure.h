#pragma once

#include "platform/Value.h"

namespace ossel {

// Why the worker could not do what it was asked, where the user is told: the text
// that follows null in a failed answer.
struct StoreFailure {
  // The storage had no room for the change.
  static constexpr const char* STORAGE_FULL = "storageFull";

  // The values of an answer (after the command's name) tell a full storage.
  static bool saysStorageFull(const Value& answerValues) {
    return answerValues.is_array() && answerValues.size() > 1 && answerValues[0].is_null() &&
           answerValues[1] == STORAGE_FULL;
  }
};

}  // namespace ossel
