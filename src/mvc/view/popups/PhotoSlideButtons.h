#pragma once

#include <memory>
#include <string>

namespace ossel {

class Button;
class Sprite;

// The photo viewer's three buttons at the bottom of the screen (camera, gallery,
// exit). They come up when the viewer shows and whenever the list is touched, and
// slide away again HIDE_DELAY seconds after they have come up. Everything runs on the
// application's clock, so the buttons stand still while the application is in the
// background; stop() ends the hide timer and any slide.
class PhotoSlideButtons {
 public:
  static constexpr const char* CAMERA_SKIN = "pix_camera";
  static constexpr const char* GALLERY_SKIN = "pix_gallery";
  static constexpr const char* EXIT_SKIN = "pix_ossel";
  static constexpr double SHOW_SECONDS = 1;
  static constexpr double HIDE_SECONDS = 2;
  static constexpr double HIDE_DELAY = 5;  // cameraTimerMax, in seconds
  static constexpr const char* HIDE_TIMER = "photoSlideHideButtons";

  // Builds the buttons into the layer, hidden below the screen.
  explicit PhotoSlideButtons(Sprite& layer);
  ~PhotoSlideButtons();
  PhotoSlideButtons(const PhotoSlideButtons&) = delete;
  PhotoSlideButtons& operator=(const PhotoSlideButtons&) = delete;

  // Slide up (ignored while they move); the hide timer starts when they are up.
  void showUIButtons();
  // Slide down (while they move, the timer tries again later).
  void hideUIButtons();
  // The camera and gallery buttons off at once, below the screen.
  void hideAddButtons();
  // No timer and no slide any more; the buttons stay where they are.
  void stop();

  [[nodiscard]] bool isMoving() const { return _moving; }
  [[nodiscard]] bool hasHideTimer() const;
  [[nodiscard]] const std::shared_ptr<Button>& camera() const { return _camera; }
  [[nodiscard]] const std::shared_ptr<Button>& gallery() const { return _gallery; }
  [[nodiscard]] const std::shared_ptr<Button>& exit() const { return _exit; }
  // Where a button's top stands when shown and when hidden.
  [[nodiscard]] static double shownTop(const Button& button);
  [[nodiscard]] static double hiddenTop(const Button& button);

 private:
  static std::shared_ptr<Button> makeButton(const char* skin, const char* name);
  void slide(bool up, double seconds);
  void startHideTimer();

  std::shared_ptr<Button> _camera;
  std::shared_ptr<Button> _gallery;
  std::shared_ptr<Button> _exit;
  bool _moving = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
