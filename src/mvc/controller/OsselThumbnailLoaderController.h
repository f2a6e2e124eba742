#pragma once

#include <array>
#include <memory>
#include <string>

#include "mvc/controller/BaseComponentController.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class OsselThumbnailLoader;

// The controller of one thumbnail: it asks the worker for the thumbnail
// (loadPixies), hands the pixels to every view through the model, and owns the
// thumbnail's touches. A touch that ends within 200 pixels of where it began is a
// tap; a swipe of 200 pixels and more than a fifth of the view's width to the left
// slides the view out and deletes its picture (deletePixies). The picture lists are
// changed only once the worker has stored the group without it: a delete the
// worker refuses brings the view back, picture and all.
class OsselThumbnailLoaderController : public BaseComponentController {
 public:
  static constexpr double MAX_MOVE = 200;          // stage pixels, not scaled
  static constexpr double FOLLOW_FACTOR = 0.62;
  static constexpr double DELETE_SHARE = 0.2;      // of the view's width
  static constexpr double SLIDE_SECONDS = 0.2;

  explicit OsselThumbnailLoaderController(std::shared_ptr<IModel> model);
  ~OsselThumbnailLoaderController() override;

  void initialize() override {}
  void reset() override;
  // Touches are taken only in size classes 0 and 1.
  void changeConfiguration(int sizeClass);
  void loadImage(const std::string& path);
  void removeListeners() override;
  void onTouch(TouchEvent& event) override;

  [[nodiscard]] bool hasTouchListener() const { return _touchListener != 0; }
  [[nodiscard]] bool inTransition() const { return _inTransition; }

 private:
  [[nodiscard]] OsselThumbnailLoader* loader() const;
  [[nodiscard]] bool parentScrolls() const;
  void onBegan(double x, double y);
  void onMoved(TouchEvent& event, double x);
  void onEnded(double x);
  void startDelete();
  void deletePicture();
  void slideHome();

  DisplayObject::ListenerId _touchListener = 0;
  bool _inTransition = false;
  bool _tracking = false;
  double _startX = 0;
  std::array<double, 3> _moves{};
  double _homeX = 0;
  double _homeY = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
