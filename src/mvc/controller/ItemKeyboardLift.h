#pragma once

#include <memory>

namespace ossel {

class DisplayObject;
class IModel;

// Keeps an edited field clear of the soft keyboard: when the keyboard comes up for a
// field whose bottom lies below 60% of the stage, the scene is lifted by the distance
// of that bottom from the stage's middle ("globalLiftYScene"); it comes down again
// ("globalNormalizeYScene") when the keyboard goes or the edit ends.
class ItemKeyboardLift {
 public:
  static constexpr double THRESHOLD_SHARE = 0.6;

  // The keyboard came up for a field `fieldHeight` points high at the top of `item`,
  // on the item's stage (the application's bounds while it is off the stage).
  void keyboardShown(const std::shared_ptr<IModel>& model, const DisplayObject& item, double fieldHeight);
  // The same for a field whose bottom lies at `fieldBottom` (stage points) on a stage
  // `stageHeight` points high.
  void keyboardShownAt(const std::shared_ptr<IModel>& model, double fieldBottom, double stageHeight);
  // The keyboard went down: the scene comes down, lifted or not.
  void keyboardHidden(const std::shared_ptr<IModel>& model);
  // The edit ended: the scene comes down if this lift raised it.
  void undo(const std::shared_ptr<IModel>& model);
  // The view is handed out again: the lift is forgotten without moving the scene.
  void forget() { _lifted = false; }
  [[nodiscard]] bool lifted() const { return _lifted; }

 private:
  void lower(const std::shared_ptr<IModel>& model);

  bool _lifted = false;
};

}  // namespace ossel
