/*
 * Ties the delete help to one tutorial key, used both to check whether it is due and to broadcast
 * the request that shows it over the given area.
 */
#include "mvc/view/components/DeleteHelp.h"

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/model/IModel.h"

namespace ossel {

bool DeleteHelp::isDue() { return OsselConfig::isTutorialDue(KEY); }

void DeleteHelp::ask(const std::shared_ptr<IModel>& model, const Rectangle& area) {
  if (!model) return;
  const OsselConfig::TutorialEntry* entry = OsselConfig::getTutorialDataById(OsselConfig::TUTORIAL_ID_DELETEHELP);
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_DELETEHELP;
  request.rectangle = area;
  // Without a tutorial entry the request still goes out, with an empty texture name.
  request.texturename = entry != nullptr ? entry->source : "";
  request.offsetX = 0;
  model->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, KEY, request);
}

}  // namespace ossel
