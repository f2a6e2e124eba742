#pragma once

#include <memory>
#include <string>

#include "mvc/view/popups/DiririzPopup.h"

namespace ossel {

// The plain message and confirmation dialog: the request's message picture over the
// dialog's wheel and one confirm button centred across the stage. Accepting (the
// button or the wheel) runs the accept callback; leaving by the mascot or the
// background runs the exit callback.
class UniversalConfirmationPopup : public DiririzPopup {
 public:
  explicit UniversalConfirmationPopup(std::shared_ptr<IModel> model);

  void initialize() override;
  // As the dialog's step, with the button landing centred across the stage.
  void showOtherContents() override;
  void updateMessage(const std::string& text) override { DiririzPopup::updateMessage(text); }
  void forceClose() override { DiririzPopup::forceClose(); }

 private:
  [[nodiscard]] double centredButtonX() const;
};

}  // namespace ossel
