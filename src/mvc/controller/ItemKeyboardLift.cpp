/*
 * Measures where an edited field ends on the stage and broadcasts lift or normalize actions
 * through the model, with _lifted remembering whether a lift of its own is outstanding.
 */
#include "mvc/controller/ItemKeyboardLift.h"

#include <cmath>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "mvc/model/IModel.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"

namespace ossel {

void ItemKeyboardLift::keyboardShown(const std::shared_ptr<IModel>& model, const DisplayObject& item,
                                     double fieldHeight) {
  const Stage* stage = item.stage();
  const double stageHeight = stage != nullptr ? stage->stageHeight() : Config::appBounds.height;
  keyboardShownAt(model, item.localToGlobal({0, 0}).y + fieldHeight, stageHeight);
}

void ItemKeyboardLift::keyboardShownAt(const std::shared_ptr<IModel>& model, double fieldBottom,
                                       double stageHeight) {
  if (!model) return;
  // On a stage 1000 points high the limit is 600: a bottom at 600 moves nothing, one at 700 lifts
  // the scene by |500 - 700| = 200.
  if (fieldBottom <= std::floor(THRESHOLD_SHARE * stageHeight)) return;
  _lifted = true;
  model->broadcastAction(ModelEvents::GLOBAL_LIFT_YPOS_SCENE, "", std::abs(stageHeight / 2 - fieldBottom));
}

void ItemKeyboardLift::keyboardHidden(const std::shared_ptr<IModel>& model) { lower(model); }

void ItemKeyboardLift::undo(const std::shared_ptr<IModel>& model) {
  // After keyboardHidden has cleared the flag, the end of the edit sends no second broadcast.
  if (_lifted) lower(model);
}

void ItemKeyboardLift::lower(const std::shared_ptr<IModel>& model) {
  _lifted = false;
  if (model) model->broadcastAction(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE, "", 0.0);
}

}  // namespace ossel
