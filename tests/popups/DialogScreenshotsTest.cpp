// Every dialog at rest, at both screen shapes, written to the test output and checked
// for the parts a blank or broken screen would lack.
#include <gtest/gtest.h>

#include <string>

#include <QColor>
#include <QImage>

#include "PopupFixture.h"
#include "mvc/view/popups/DeleteInfobasePopup.h"
#include "mvc/view/popups/RestoreInfobasePopup.h"
#include "support/PhoneScreens.h"

namespace ossel::popuptest {
namespace {

struct Shot {
  const char* name;
  const char* popup;
  int type;              // the delete dialog's type, else 0
  const char* picture;   // for the confirmation and the restore dialog
  QColor button;         // the colour at the confirm button's left end
};

using Screen = test::PhoneScreen;

class DialogScreenshots : public PopupFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  DialogScreenshots() : PopupFixture(GetParam().width, GetParam().height) {}

  void show(const Shot& shot) {
    PopupRequest data;
    data.name = shot.popup;
    if (shot.type != 0) data.type = shot.type;
    if (shot.picture != nullptr) data.textureName = shot.picture;
    request(data);
  }
  QColor at(const QImage& image, const Point& stagePoint) const {
    const double toScreen = image.width() / harness.stageWidth();
    return image.pixelColor(static_cast<int>(stagePoint.x * toScreen), static_cast<int>(stagePoint.y * toScreen));
  }
};

bool near(const QColor& a, const QColor& b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_P(DialogScreenshots, EveryDialogAtRest) {
  const Shot shots[] = {
      {"exit_question", CONFIRMATION, 0, "Messages/message_close", QColor(0x1460A8)},
      {"delete_everything", PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE, 1, nullptr, QColor(0xDC4646)},
      {"delete_slices", PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE, 10, nullptr, QColor(0xDC4646)},
      {"restore", PopupManagerOsselPortrait::POPUPNAME_RESTORE_INFOBASE, 0, "Messages/message_kill_all",
       QColor(0xDC4646)},
      {"message_failed", CONFIRMATION, 0, DiririzPopup::PICTURE_FAILED, QColor(0x1460A8)},
      {"message_waiting", CONFIRMATION, 0, DiririzPopup::PICTURE_WAITING, QColor(0x1460A8)},
  };
  const std::string screen = GetParam().name();
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    show(shot);
    harness.advanceSeconds(PAST_ENTRANCE + 1);
    auto& dialog = popupNamed(shot.popup);
    const QImage image(QString::fromStdString(harness.screenshot("dialog_" + std::string(shot.name) + "_" + screen)));
    ASSERT_FALSE(image.isNull());
    // The card is white just inside its top edge; the badge or the words sit below it.
    const auto card = dialog.copyImage()->getBounds(nullptr);
    EXPECT_TRUE(near(at(image, {card.x + 0.5 * card.width, card.y + 20}), Qt::white, 8));
    // The confirm button's face, left of its icon and label.
    const auto button = dialog.confirmBtn()->getBounds(nullptr);
    EXPECT_TRUE(near(at(image, {button.x + 0.1 * button.width, button.y + 0.3 * button.height}), shot.button))
        << at(image, {button.x + 0.1 * button.width, button.y + 0.3 * button.height}).name().toStdString();
    // The wheel shows its slices beside the card; the background is its light blue-grey.
    const Point wheel = onTheWheel(dialog);
    EXPECT_FALSE(near(at(image, wheel), QColor(0xE4EBF3), 30));
    EXPECT_TRUE(near(at(image, {4, harness.stageHeight() - 4}), QColor(0xDCE5EF), 30));
    manager->forceCloseOnBackPress();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogScreenshots, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel::popuptest
