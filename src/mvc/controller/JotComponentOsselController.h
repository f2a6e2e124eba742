#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"
#include "mvc/controller/ItemKeyboardLift.h"
#include "mvc/controller/ItemWorkerLink.h"
#include "platform/Point.h"

namespace ossel {

class JotComponentOssel;
class TouchEvent;
class vODataObject;

// The controller of a jot: a tap opens its text for editing with the touched
// character selected, a swipe to the left slides it out and deletes it; the edit
// keeps to 500 characters, lifts the scene above the keyboard, and is saved (or the
// jot deleted when left empty) when the field loses the focus. A failed save or
// delete is told to the user.
class JotComponentOsselController : public BaseComponentController {
 public:
  static constexpr double MAX_MOVE = 10;
  static constexpr double SWIPE_SHARE = 0.2;
  static constexpr double TAP_SLOP = 20;  // the end of a tap lies this close to its start, in x and in y
  static constexpr double SLIDE_SECONDS = 0.2;
  static constexpr double RETURN_SECONDS = 0.25;

  explicit JotComponentOsselController(std::shared_ptr<IModel> model);
  ~JotComponentOsselController() override;

  void initialize() override;
  void onTouch(TouchEvent& event) override;
  // Clears the transition (unless a delete is on its way) and takes the view's place
  // as the home point.
  void reset() override;
  [[nodiscard]] bool isActive() const override { return false; }
  // Puts the edit field into focus.
  void autoFocus() override;
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}

  // The view is handed out again: answers still due are dropped and any edit or
  // slide ends.
  void forgetUse();

  [[nodiscard]] bool inTransition() const { return _inTransition; }
  [[nodiscard]] int startIndex() const { return _startIndex; }
  [[nodiscard]] bool hasAdjust() const { return _lift.lifted(); }
  [[nodiscard]] bool touchAttached() const { return _touchAttached; }

 private:
  [[nodiscard]] JotComponentOssel* jot() const;
  [[nodiscard]] std::shared_ptr<vODataObject> record() const;

  void onMove(TouchEvent& event, const Point& stagePoint);
  void onEnd(const Point& stagePoint);
  void startEditAt(const Point& stagePoint);
  void slideOut();
  void slideBack(double seconds);

  void onFocusIn();
  void onTextChange();
  void onFocusOut();
  void onKeyboardShown();

  void saveToWorker();
  void onSaved(const std::shared_ptr<vODataObject>& stored, bool final);
  void deleteJot(bool slidOut);

  ItemWorkerLink _link;
  ItemKeyboardLift _lift;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  bool _initialized = false;
  bool _touchAttached = true;
  bool _hiddenByLimit = false;
  bool _inTransition = false;
  bool _deleting = false;
  Point _startPt;
  double _moveX = 0;
  // A swipe that asked for the delete tutorial deletes nothing until the finger lifts.
  bool _swipeShowedTutorial = false;
  Point _homePt;
  int _startIndex = 0;
};

}  // namespace ossel
