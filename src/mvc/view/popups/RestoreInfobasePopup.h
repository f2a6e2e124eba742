#pragma once

#include <memory>
#include <string>

#include "mvc/view/popups/DiririzPopup.h"

namespace ossel {

// The dialog behind the Settings row "Restore to Factory": it asks, sends the
// factory rows to the worker, which removes the user's trays and items and rewrites
// the slices and the Settings rows, then hands the new slice list to the model and the
// wheel and closes. A failed restore shows the failure picture.
class RestoreInfobasePopup : public DiririzPopup {
 public:
  static constexpr const char* MESSAGE =
      "This will restore your\nOssel data to its original content.\n\nThis is not reversible.";
  // The data file of the factory rows.
  static constexpr const char* FACTORY_ROWS = "mainApp";

  explicit RestoreInfobasePopup(std::shared_ptr<IModel> model);

  void initialize() override;
  void onShow() override;
  void onButtonConfirm() override;
  void onHide() override { DiririzPopup::onHide(); }
  void forceClose() override { DiririzPopup::forceClose(); }

 protected:
  // The restore picture hangs a little higher than the others.
  [[nodiscard]] double copyHangShare() const override { return 0.45; }
};

}  // namespace ossel
