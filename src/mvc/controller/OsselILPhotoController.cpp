/*
 * Turns a photo page's load request into a worker command, and the worker's answers into model
 * broadcasts that carry a page id. The callbacks hold just a weak model reference and a copied id,
 * not the page or this controller, so an answer may arrive after both are gone.
 */
#include "mvc/controller/OsselILPhotoController.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "mvc/controller/ModelWorker.h"
#include "mvc/model/IModel.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/components/PixieLoadProgress.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "utils/DebugLog.h"
#include "workers/OsselWorker.h"

namespace ossel {

OsselILPhotoController::OsselILPhotoController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

OsselILPhotoController::~OsselILPhotoController() = default;

OsselILPhoto* OsselILPhotoController::page() const { return dynamic_cast<OsselILPhoto*>(view()); }

void OsselILPhotoController::loadLargeImage(const std::string& url, const std::string& /*source*/) {
  const auto* view = page();
  if (view == nullptr) return;
  const std::string uniqueId = view->uniqueId();
  const auto worker = runningWorkerOf(model());
  if (!worker) {
    DebugLog::log("photo page: the worker is not running; " + url + " cannot be shown");
    // A null bitmap is what marks the failure; the id lets the page recognise it as its own.
    if (model()) model()->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", PixieLoadedData{nullptr, uniqueId});
    return;
  }
  const std::weak_ptr<IModel> weakModel = model();
  worker->command(
      OsselWorker::LOAD_PIXIES,
      [weakModel](const Value& values) {
        const auto model = weakModel.lock();
        // A progress answer is a pair of ratio and page id. A shorter or differently shaped one is
        // dropped, while a ratio that is not a number counts as 0.
        if (!model || !values.is_array() || values.size() < 2) return;
        PixieLoadProgress progress;
        progress.ratio = values[0].is_number() ? values[0].get<double>() : 0;
        if (values[1].is_string()) progress.uniqueId = values[1].get<std::string>();
        model->broadcastAction(ModelEvents::PIXIE_LARGE_PROCESS_LOADING, "", progress);
      },
      [weakModel, uniqueId](const Value& values) {
        const auto model = weakModel.lock();
        // Once the model is gone nobody is left to tell, so the answer is dropped.
        if (!model) return;
        PixieLoadedData loaded = PixieLoadedData::fromReply(values);
        // Every answer is this request's own, so a failure is told to this page.
        if (!loaded.bmd) loaded.uniqueId = uniqueId;
        model->broadcastAction(ModelEvents::PIXIE_LARGE_PHOTO_LOADED, "", loaded);
      },
      url, false, Config::scaleWidth, OsselConfig::addPixelsWidth, OsselConfig::addPixelsHeight, uniqueId);
}

}  // namespace ossel
