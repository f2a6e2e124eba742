/*
 * Adds no start-up work of its own: initialize() forwards to the base scene.
 */
#include "mvc/view/ApplicationView.h"

namespace ossel {

void ApplicationView::initialize() { BaseScene::initialize(); }

}  // namespace ossel
