#include "mvc/model/OsselModel.h"

namespace ossel {

void OsselModel::broadcastAction(const std::string& action, const std::string& message,
                                 const std::any& dataObject) {
  // The signal dispatches over a snapshot of its handlers, so a handler that removes
  // or re-adds itself does not keep the others from running.
  _signal.dispatch(action, message, dataObject);
}

}  // namespace ossel
