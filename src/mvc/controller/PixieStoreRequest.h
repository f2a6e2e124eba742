#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mvc/model/CameraObject.h"

namespace ossel {

class IModel;
class PixieComponentOssel;

// The data of "pixieStoreStarted" and "pixieStored": one store of one picture. The
// ticket is the same object in both notices of a store and tells stores of the same
// file apart; `stored` is set in the end notice when the worker stored the picture.
struct PixieStoreNotice {
  std::shared_ptr<const int> ticket;
  CameraObject request;
  std::optional<vODataObject> stored;
};

// Stores a picked or taken picture in a photo group through the worker
// (encodeAndSave1): what a tray's controller does with its pending picture, and the
// photo viewer with the pictures added in it.
//
// The stored record goes to the photo group that is current when the answer comes
// (updateData). A refused picture takes the group's placeholder away again and shows
// the unsupported-file message. Whatever the outcome, "loaderDataUpdate" goes out,
// so the tray layer may ask for the next picture.
//
// Each store is announced on the model: "pixieStoreStarted" when the command goes
// out and "pixieStored" with the outcome, both with a PixieStoreNotice. A view that
// waits for a picture that someone else stores (the photo viewer, for a picture that
// the tray's add flow stores) follows these instead of storing it a second time.
class PixieStoreRequest {
 public:
  static constexpr const char* UNSUPPORTED_TEXTURE = "Messages/message_file_unsupported";

  // The group to give the answer to when it comes; null when there is none by then.
  using GroupLookup = std::function<PixieComponentOssel*()>;

  // The text that goes with the unsupported-file message picture.
  [[nodiscard]] static std::string unsupportedMessage(const std::string& filename);

  // `request.pixieVOData` is the group's record as it stands; `exists` whether the
  // group is stored. False when the worker does not run: then nothing is sent and
  // the placeholder goes at once.
  static bool send(const std::shared_ptr<IModel>& model, const CameraObject& request, bool exists, int layerIndex,
                   int parentId, GroupLookup currentGroup);
};

}  // namespace ossel
