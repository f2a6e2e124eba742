#pragma once

#include "platform/Value.h"

namespace ossel {

class IModel;

// The one rule for telling the user that a change was not saved: the storage-full
// picture when the worker's answer says the storage had no room for it, else the
// save-failed picture.
class SaveFailureMessage {
 public:
  static constexpr const char* SAVE_FAILED_MESSAGE = "Sorry, this change\ncould not be saved.\nPlease try again.";
  static constexpr const char* SAVE_FAILED_TEXTURE = "Messages/message_save_failed";
  static constexpr const char* STORAGE_FULL_MESSAGE =
      "Your storage is full,\nso this change\ncould not be saved.\nPlease free some space,\nthen try again.";
  static constexpr const char* STORAGE_FULL_TEXTURE = "Messages/message_storage_full";

  // answerValues: the values of the worker's answer (after the command's name).
  static bool saysStorageFull(const Value& answerValues);
  static void show(IModel& model, bool storageFull);
};

}  // namespace ossel
