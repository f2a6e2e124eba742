/*
 * Gives a listener a fresh tag at construction and turns the awake flag into joining or leaving
 * the model signal through its subscription.
 */
#include "mvc/view/components/TaggedModelListener.h"

#include <utility>

#include "utils/Utils.h"

namespace ossel {

TaggedModelListener::TaggedModelListener() : _uniqueId(Utils::getUniqueId()) {}

void TaggedModelListener::setAwake(bool awake, const std::shared_ptr<IModel>& model,
                                   ModelSubscription::Handler handler) {
  if (awake) {
    _subscription.listen(model, std::move(handler));
  } else {
    _subscription.stop();
  }
}

}  // namespace ossel
