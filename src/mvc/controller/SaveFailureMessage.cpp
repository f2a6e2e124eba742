/*
 * Reads the storage-full case out of a worker's answer and shows the matching picture and text;
 * the first function's result is the flag the second takes.
 */
#include "mvc/controller/SaveFailureMessage.h"

#include "configurations/StoreFailure.h"
#include "mvc/controller/MessagePicture.h"

namespace ossel {

bool SaveFailureMessage::saysStorageFull(const Value& answerValues) {
  return StoreFailure::saysStorageFull(answerValues);
}

void SaveFailureMessage::show(IModel& model, bool storageFull) {
  if (storageFull) return showMessagePicture(model, STORAGE_FULL_MESSAGE, STORAGE_FULL_TEXTURE);
  showMessagePicture(model, SAVE_FAILED_MESSAGE, SAVE_FAILED_TEXTURE);
}

}  // namespace ossel
