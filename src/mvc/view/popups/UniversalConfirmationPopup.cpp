/*
 * Adapts the base dialog to a single confirm button centred on the stage. The button's x is worked
 * out from its current width, both after the skins are set and again before the contents appear.
 */
#include "mvc/view/popups/UniversalConfirmationPopup.h"

#include "platform/display/Button.h"
#include "platform/display/Quad.h"

namespace ossel {

UniversalConfirmationPopup::UniversalConfirmationPopup(std::shared_ptr<IModel> model)
    : DiririzPopup(std::move(model)) {}

void UniversalConfirmationPopup::initialize() {
  DiririzPopup::initialize();
  setConfirmSkins(CONFIRMATION_SKIN_UP, CONFIRMATION_SKIN_DOWN);
  if (const auto& button = confirmBtn()) {
    button->setX(centredButtonX());
    setBtnPt({centredButtonX(), btnPt().y});
  }
  top()->setVisible(false);
}

void UniversalConfirmationPopup::showOtherContents() {
  if (confirmBtn()) setBtnPt({centredButtonX(), btnPt().y});
  DiririzPopup::showOtherContents();
}

// A button 400 wide on a stage 1080 wide gets x 340.
double UniversalConfirmationPopup::centredButtonX() const {
  const auto& button = confirmBtn();
  return button ? (appWidth() - button->width()) / 2 : 0;
}

}  // namespace ossel
