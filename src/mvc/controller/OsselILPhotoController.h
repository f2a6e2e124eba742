#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"
#include "platform/Signal.h"

namespace ossel {

// The controller of one full-size photo page. The photo viewer listens to its two
// signals: the result of the page's picture load (true when the picture arrived)
// and the load's progress (0 to 1).
class OsselILPhotoController : public BaseComponentController {
 public:
  explicit OsselILPhotoController(std::shared_ptr<IModel> model);

  [[nodiscard]] Signal<bool>& resultSignal() { return _resultSignal; }
  [[nodiscard]] Signal<double>& loadingSignal() { return _loadingSignal; }

 private:
  Signal<bool> _resultSignal;
  Signal<double> _loadingSignal;
};

}  // namespace ossel
