/*
 * Gives popup tests a stage, a layer and a manager, along with short calls that raise popups
 * through the model's signal. A test asks for a popup, advances the harness clock past its
 * entrance and then taps. The confirmation's callbacks count into two integers, so a test can tell
 * how the dialog was answered.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DialogPoints.h"
#include "configurations/ModelEvents.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "mvc/view/popups/PopupRequest.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "shell/SceneNeighboursTestSupport.h"

namespace ossel::popuptest {

using shelltest::projectAssets;

constexpr const char* CONFIRMATION = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
constexpr const char* EXIT_PICTURE = "Messages/message_close";
constexpr const char* EXIT_QUESTION = "Are you sure you\n\nwant to close Ossel?";
// The confirm button lands 2.35 s after the show.
constexpr double PAST_ENTRANCE = 2.6;

// A stage with the project's assets, the popup layer and the popup manager built on a
// model without a worker.
class PopupFixture : public shelltest::ShellFixture {
 protected:
  explicit PopupFixture(double screenWidth = 1080, double screenHeight = 1920)
      : ShellFixture(screenWidth, screenHeight) {}

  void SetUp() override {
    ShellFixture::SetUp();
    harness.stage().addChild(popupLayer);
    manager = std::make_unique<PopupManagerOsselPortrait>(model, popupLayer);
    // The manager hears no requests until initialize() has run, so this must come before a test's
    // first request().
    manager->initialize();
  }

  void request(const PopupRequest& data, const std::string& message = "") {
    model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, message, data);
  }

  // Asks for the confirmation whose callbacks count into accepted and left.
  void askConfirmation(bool withCallbacks = true, const std::string& picture = EXIT_PICTURE) {
    PopupRequest data;
    data.name = CONFIRMATION;
    data.textureName = picture;
    if (withCallbacks) {
      // Both callbacks capture the fixture, so they may run only while it lives.
      data.acceptCallback = [this] { ++accepted; };
      data.exitCallback = [this] { ++left; };
    }
    request(data, EXIT_QUESTION);
  }

  void askDelete(int type) {
    PopupRequest data;
    data.name = PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE;
    data.type = type;
    request(data);
  }

  template <typename T = DiririzPopup>
  [[nodiscard]] T& popupNamed(const std::string& name) const {
    // The cast is to a reference, so a popup of another class throws std::bad_cast instead of
    // giving null.
    return dynamic_cast<T&>(*manager->getPopup(name));
  }
  [[nodiscard]] UniversalConfirmationPopup& confirmation() const {
    return popupNamed<UniversalConfirmationPopup>(CONFIRMATION);
  }

  // On a stage 1920 high this is (20, 1900), in the bottom left corner and away from the dialog.
  [[nodiscard]] Point onTheBackground() const { return {20, harness.stageHeight() - 20}; }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<Sprite> popupLayer = std::make_shared<Sprite>();
  // Declared after the model and the layer, so it is destroyed before the fixture lets go of them.
  std::unique_ptr<PopupManagerOsselPortrait> manager;
  int accepted = 0;
  int left = 0;
};

}  // namespace ossel::popuptest
