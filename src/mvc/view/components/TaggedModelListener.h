#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>

#include "mvc/view/components/ModelSubscription.h"

namespace ossel {

// A view's place on the model signal together with its own tag (uniqueId): the
// picture loads that a view asks for come back on the shared signal under that tag,
// and addressed() picks out the ones meant for this view.
class TaggedModelListener {
 public:
  TaggedModelListener();

  // A random tag at first; a view that is tagged by its owner takes the owner's.
  [[nodiscard]] const std::string& uniqueId() const { return _uniqueId; }
  void setUniqueId(std::string uniqueId) { _uniqueId = std::move(uniqueId); }

  // Joins the model signal while awake (once, however often called) and leaves it asleep.
  void setAwake(bool awake, const std::shared_ptr<IModel>& model, ModelSubscription::Handler handler);

  // The data of a model action when it is a Data carrying this view's tag, else null.
  template <typename Data>
  [[nodiscard]] const Data* addressed(const std::any& dataObject) const {
    const auto* data = std::any_cast<Data>(&dataObject);
    return data != nullptr && data->uniqueId == _uniqueId ? data : nullptr;
  }

 private:
  ModelSubscription _subscription;
  std::string _uniqueId;
};

}  // namespace ossel
