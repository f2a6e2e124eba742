#pragma once

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/IModel.h"
#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Point.h"
#include "platform/display/Rectangle.h"

namespace ossel {

class DisplayObject;
class Filter;
class Image;
class RurarudController;
class RurarudHitterComponent;
class Sprite;

// The wheel of the ten domains: the turning layer with the wheel picture and the
// ten slice labels, the overlay that marks the slice at rest on the right, and the
// eye at the hub. Its controller does the touching, turning and selecting; the view
// owns the slice-angle table, the pictures, the first-run drop-in and the labels.
//
// Angles: the wheel's rotation is clockwise on the screen, 0 at start. A slice is at
// the selection position (straight to the right of the centre) when the rotation in
// degrees equals the slice's normal angle.
class RurarudComponent : public Component {
 public:
  struct SliceAngle {
    int startAngle;
    int endAngle;
    int normalAngle;
    int index;
  };

  static constexpr int SLICE_COUNT = 10;
  // A lookup angle a (whole degrees, 0 to 360) lies in the first row with
  // endAngle <= a <= startAngle; slice i shows the domain with id i + 1.
  static constexpr std::array<SliceAngle, 11> hardCodeAngles{{{89, 53, 72, 0},
                                                              {52, 18, 36, 1},
                                                              {17, 0, 0, 2},
                                                              {360, 342, 0, 2},
                                                              {341, 306, 324, 3},
                                                              {305, 270, 288, 4},
                                                              {269, 234, 252, 5},
                                                              {233, 198, 216, 6},
                                                              {197, 160, 180, 7},
                                                              {159, 126, 144, 8},
                                                              {125, 90, 108, 9}}};

  static constexpr const char* LAYOUT_NAME = "data_startscene2";
  static constexpr const char* WHEEL_ENTRY = "rurarud";
  static constexpr const char* PLACEMENT_ENTRY = "rurarud_placement";
  static constexpr const char* OVERLAY_ENTRY = "rurarud_overlay";
  static constexpr const char* EYE_ENTRY = "brivet_logo";
  static constexpr const char* SHOW_ROULETTE = "showRoulette";
  static constexpr double ENTRANCE_DELAY_SECONDS = 3;
  static constexpr double ENTRANCE_SECONDS = 2.5;
  // Label geometry, as parts of the placement guide's width P and of the radius.
  static constexpr double LABEL_START = 0.48;     // x P from the centre
  static constexpr double LABEL_INSET = 0.85;     // width = radius - 0.85 P
  static constexpr double LABEL_HEIGHT = 0.15;    // x radius

  // The row of a lookup angle; null outside 0..360.
  [[nodiscard]] static const SliceAngle* sliceForAngle(int lookupAngle);
  // The normal angle of the first row with that index; 0 when none has it.
  [[nodiscard]] static int getAngularRotationFromIndex(int index);
  // The turn of label i on the turning layer: -72 + 36 i degrees, in radians.
  [[nodiscard]] static double hitterRotation(int index);

  RurarudComponent(std::shared_ptr<IModel> model, UnitList domainList);
  ~RurarudComponent() override;

  // Listens to the model, makes the controller, then the turning layer with its
  // pictures, the overlay, the eye and the ten labels.
  void initialize() override;
  // The scene's touch surface; the controller takes every touch on it.
  void addHitArea(const std::shared_ptr<DisplayObject>& area);
  // Null (no value) is ignored. Label i shows row i; a shorter list leaves the
  // labels past its end as they were. The controller gets the same list.
  void setDomainList(std::optional<UnitList> list);
  // Visible, and the wheel placed: at once, or on the first run by the drop-in.
  void onShow() override;
  // The scene's frame: long press and fling.
  void onUpdate() override;
  // The wheel centre with the turning layer's width and height.
  [[nodiscard]] Rectangle getRurarudImageCoords() const;
  // Opens the label of a slice that has no name yet for typing.
  void newHitterEntry(const std::shared_ptr<vODataObject>& row);
  // Turns the wheel to the slice of that domain and selects it.
  void autoPointToId(int domainId);

  // --- read by the controller and the scene
  [[nodiscard]] const std::shared_ptr<Sprite>& rurarud() const { return _rurarud; }
  [[nodiscard]] const Point& center() const { return _center; }
  [[nodiscard]] double radius() const { return _radius; }
  [[nodiscard]] const std::shared_ptr<Image>& grayCover() const { return _grayCover; }
  [[nodiscard]] const std::shared_ptr<Image>& eyeLogo() const { return _eyeLogo; }
  [[nodiscard]] const std::vector<std::shared_ptr<RurarudHitterComponent>>& hitters() const { return _hitters; }
  [[nodiscard]] const UnitList& domainList() const { return _domainList; }
  [[nodiscard]] const std::shared_ptr<RurarudController>& rurarudController() const { return _rurarudController; }
  // The drawn width of the placement guide.
  [[nodiscard]] double placementWidth() const { return _placementWidth; }

  // Called once the wheel is in place: true after the first-run drop-in.
  void setTmCallback(std::function<void(bool)> callback) { _tmCallback = std::move(callback); }
  [[nodiscard]] bool isDragging() const { return _isDragging; }
  void setIsDragging(bool dragging) { _isDragging = dragging; }
  // While the wheel moves (a drag, a fling, a turn, the first run's drop-in), its
  // turning layer is drawn from one cached picture. Standing still, the labels are drawn
  // afresh, crisp, into a picture of the whole wheel that is copied unturned, so that a
  // frame in which only something above the wheel changes does not draw them again.
  void setTurning(bool turning);
  [[nodiscard]] bool isTurning() const { return _turning; }

 private:
  void onModelAction(const std::string& action);
  void buildWheel();
  void buildHitters();
  void placeForFirstRun();
  void putEyeOnTop();
  void startEntrance();
  void onEntranceDone();
  void showEyeBounce();
  [[nodiscard]] static bool isFirstMenuRun();

  ModelSubscription _modelSubscription;
  std::shared_ptr<RurarudController> _rurarudController;
  UnitList _domainList;
  std::shared_ptr<Sprite> _rurarud;
  std::shared_ptr<Image> _wheel;
  std::shared_ptr<Image> _grayCover;
  std::shared_ptr<Image> _eyeLogo;
  std::vector<std::shared_ptr<RurarudHitterComponent>> _hitters;
  Point _center;
  double _radius = 0;
  double _placementWidth = 0;
  bool _entranceRunning = false;
  bool _isDragging = false;
  bool _turning = false;
  std::shared_ptr<Filter> _turningCache;
  std::function<void(bool)> _tmCallback;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
