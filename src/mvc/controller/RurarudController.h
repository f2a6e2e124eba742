#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/controller/BaseComponentController.h"
#include "mvc/model/IModel.h"
#include "platform/Point.h"
#include "platform/Value.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class RurarudComponent;
class WorkerManager;
struct Touch;

// The wheel's controller: reads every touch on the start scene's touch surface and
// tells taps, drags, flings, long presses, two-finger pinches and double taps apart;
// turns the wheel and snaps it to a slice; asks for the wheel's tutorials; fetches the
// chosen domain's top-level trays from the worker and announces the selection with
// "rurarudSelected".
//
// A selection runs from a tap, an align (after a drag or fling) or a pointed turn (a
// search hit) until its trays are handled; while one is pending, further taps, aligns
// and pointed turns are ignored. Every way out of a selection clears it, so the wheel
// always takes the next tap.
class RurarudController : public BaseComponentController {
 public:
  static constexpr std::int64_t LONGPRESS_MAX = 1000;  // ms
  static constexpr double FINGER_MAX_RATIO = 0.28125;  // x the stage width
  static constexpr double TOUCH_RADIUS_RATIO = 0.83;   // x the wheel's radius
  static constexpr double FLING_DECAY = 0.82;
  static constexpr double FLING_STEP = 0.22;            // radians per unit of speed
  static constexpr double TAP_SECONDS = 0.4;
  static constexpr double ALIGN_SECONDS = 0.2;
  static constexpr double TUTORIAL_RADIUS_RATIO = 1.15;  // x the slice width

  enum class SelectType { Idle = -1, Tap = 0, Align = 1 };

  // Asks for one of the wheel's tutorials (wheel, domain, Settings, quick help): the
  // request lights a circle of 1.15 slice widths around the wheel's centre.
  static void requestTutorial(IModel& model, std::int32_t id);

  explicit RurarudController(std::shared_ptr<IModel> model);
  ~RurarudController() override;

  // Takes the worker handle.
  void initialize() override;
  // Takes the wheel's parts from the view and the touches of the area.
  void addRurarud(const std::shared_ptr<DisplayObject>& area);
  // The list the view holds (the same records).
  void setDomainList(const UnitList& list) { _domainList = list; }
  [[nodiscard]] const UnitList& domainList() const { return _domainList; }

  void onTouch(TouchEvent& event) override;
  // Long press first, then one fling step while no drag is in progress.
  void onUpdate() override;
  // Turns the wheel to the slice of that normal angle and selects it.
  void autoPointToDomainId(int domainId, int normalAngle);
  // Clears the pinch note.
  void reset() override { _hasPinch = false; }
  [[nodiscard]] bool isActive() const override { return false; }

  // --- state, for the view and for tests
  [[nodiscard]] bool isDragging() const { return _isDragging; }
  void setIsDragging(bool dragging);
  [[nodiscard]] int selectedAngle() const { return _selectedAngle; }
  void setSelectedAngle(int angle) { _selectedAngle = angle; }
  [[nodiscard]] int selectedDomainId() const { return _selectedDomainId; }
  [[nodiscard]] const std::shared_ptr<vODataObject>& selectedData() const { return _selectedData; }
  [[nodiscard]] SelectType selectType() const { return _selectType; }
  [[nodiscard]] bool hasProcess() const { return _hasProcess; }
  [[nodiscard]] bool isAutoAligning() const { return _isAutoAligning; }
  [[nodiscard]] int speed() const { return _speed; }
  [[nodiscard]] double fingerMax() const { return _fingerMax; }
  [[nodiscard]] double touchRadius() const { return _touchRadius; }

  // The lookup angle (whole degrees, 0 to 360) of a stage point with the wheel's
  // present rotation, and that of the slice at the selection position.
  [[nodiscard]] int lookupAngleOfPoint(const Point& stagePoint) const;
  [[nodiscard]] int lookupAngleOfRotation() const;

 private:
  void handleMultiTouch(const std::vector<Touch>& touches);
  void noteTapStart(const Touch& touch, bool taken);
  void onTouchDown(const Point& point);
  void onTouchMove(const Point& point);
  void onTouchUp(const Point& point, int tapCount);
  void onTap();
  void align();
  void flingStep();
  void checkLongPress();
  void turnTo(int normalAngle, double seconds);
  void onTurnEnded(int normalAngle);
  void selectionDone();
  void onTrayList(std::optional<UnitList> trays, const std::shared_ptr<vODataObject>& row);
  void endSelection();
  // The wheel's labels are drawn afresh once it stands still.
  void restIfStill();
  void hideOverlay();
  void showOverlay();
  // Shows the overlay again when the wheel stands still on a slice, no finger down.
  void markRestingSlice();
  [[nodiscard]] bool askWheelTutorial();
  [[nodiscard]] bool askSelectionTutorial();
  [[nodiscard]] std::shared_ptr<vODataObject> rowOfDomain(int domainId) const;
  [[nodiscard]] double rotationDegrees() const;
  [[nodiscard]] static double fingerAngleDegrees(const Point& point, const Point& center);
  [[nodiscard]] static std::int64_t now();

  std::shared_ptr<WorkerManager> _workerManager;
  RurarudComponent* _wheel = nullptr;
  std::shared_ptr<DisplayObject> _area;
  DisplayObject::ListenerId _areaListener = 0;
  UnitList _domainList;
  Point _center;
  double _radius = 0;
  double _touchRadius = 0;
  double _fingerMax = 0;

  Point _beginPt;
  Point _movePt;
  Point _endPt;
  bool _isValidClick = false;
  bool _isDragging = false;
  bool _dragMoved = false;
  bool _onLongPress = false;
  std::int64_t _lpOldTime = 0;
  std::int64_t _lpNewTime = 0;
  int _s1Angle = 0;
  int _selectedAngle = 0;
  int _selectedDomainId = 0;
  std::shared_ptr<vODataObject> _selectedData;
  SelectType _selectType = SelectType::Idle;
  bool _hasProcess = false;
  bool _isAutoAligning = false;
  double _angleSample = 0;
  double _touchDownRotation = 0;
  int _accr = 0;
  int _speed = 0;
  bool _hasPinch = false;
  // The last touch that began on the touch surface was taken here (not held back by
  // an edit, a tutorial or an align), and the present one repeats such a tap.
  bool _lastTapTaken = false;
  bool _repeatsTapTaken = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
