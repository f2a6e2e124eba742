/*
 * Runs the confirmed restore on top of the base dialog: it shows the working state, sends the
 * factory rows to the worker and lets the reply decide between refreshing the slices and the
 * failure picture. Missing rows, a query that could not be sent and an unsuccessful reply all end
 * in showFailure().
 */
#include "mvc/view/popups/RestoreInfobasePopup.h"

#include "configurations/ModelEvents.h"
#include "mvc/view/popups/DataQueryReply.h"
#include "platform/MessageCodec.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {

RestoreInfobasePopup::RestoreInfobasePopup(std::shared_ptr<IModel> model) : DiririzPopup(std::move(model)) {}

void RestoreInfobasePopup::initialize() {
  DiririzPopup::initialize();
  setConfirmSkins(DELETE_SKIN_UP, DELETE_SKIN_DOWN);
  top()->setVisible(false);
}

void RestoreInfobasePopup::onShow() {
  // One popup object serves many showings, so the button visibility is set again each time.
  if (confirmBtn()) confirmBtn()->setVisible(true);
  if (sendBtn()) sendBtn()->setVisible(false);
  DiririzPopup::onShow();
}

void RestoreInfobasePopup::onButtonConfirm() {
  beginWorking();
  // Taken before sending, so the reply is handled under the number of the showing that asked, even
  // if another has begun by then.
  const std::uint64_t asked = showing();
  const auto store = MyResource::assetStore();
  const Value* factoryRows = store ? store->getObject(FACTORY_ROWS) : nullptr;
  if (factoryRows == nullptr || !factoryRows->is_array() || factoryRows->empty()) {
    DebugLog::log("RestoreInfobasePopup: the factory rows \"" + std::string(FACTORY_ROWS) + "\" are missing");
    return showFailure(asked);
  }
  const bool sent = sendDataQuery(ModelEvents::GLOBAL_RESTORE_DATA,
                                  MessageCodec::toByteArray(Value{{"jsonObj", *factoryRows}}), {},
                                  [this, asked](const Value& values) {
                                    if (!DataQueryReply(values).isSuccess()) return showFailure(asked);
                                    refreshSlicesThenClose(asked);
                                  });
  if (!sent) showFailure(asked);
}

}  // namespace ossel
