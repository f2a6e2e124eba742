/*
 * Runs a photo group from the pick of a picture to its stored row, with a real worker and scripted
 * gallery and camera. A picture comes out of either module's urlSignal into
 * TrayStandIn::onPicture, which adds a placeholder and sends a PixieStoreRequest. The worker's
 * answers arrive while the run loop turns, so tests go through waitFor or dataQuery before they
 * check a result. Pools, settings and device instances are shared by the whole process: SetUp
 * prepares them and TearDown clears or restores them. The worker has to run before a tray can be
 * inserted.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "manager/OsselPoolManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/PixieStoreRequest.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Event.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "support/PictureFiles.h"
#include "support/ProjectAssets.h"
#include "support/StageHarness.h"
#include "support/UnitRecords.h"
#include "utils/MyResource.h"
#include "workers/OsselWorker.h"
#include "workers/StartUpTestHarness.h"
#include "workers/WorkerManager.h"

namespace ossel::picturetest {

using namespace std::chrono_literals;

// What a tray does with its photo group, reduced to that: it takes the group from
// the pool, places it, takes the gallery's pictures for its id, adds a placeholder
// and has the picture stored, and gives the group back when it reports its delete.
struct TrayStandIn {
  // Given to the group and to PixieStoreRequest::send alike, so that both name the same layer.
  static constexpr int LAYER_INDEX = 0;
  std::shared_ptr<OsselModel> model;
  std::shared_ptr<Sprite> area;
  // Stays -1 until SetUp has inserted the tray; onPicture drops a picture meant for another id.
  std::int32_t trayId = -1;
  std::shared_ptr<PixieComponentOssel> group;
  bool stored = false;  // the group has a row
  std::vector<double> heightReports;
  int deleteReports = 0;

  std::shared_ptr<PixieComponentOssel> takeGroup(std::shared_ptr<vODataObject> record) {
    group = OsselPoolManager::getInstance().getPixie();
    group->setType(3);
    group->setOrderType(3);
    group->setLayerIndex(LAYER_INDEX);
    group->setParentId(trayId);
    group->setRegionId(trayId);
    group->setTypeSize(1);
    group->addEventListener(ComponentEvents::COMPONENT_VERTICAL_CHANGE, [this](Event& event) {
      // An event without a number is recorded as -1, which keeps it apart from a real report of 0.
      heightReports.push_back(event.data().is_number() ? event.data().get<double>() : -1);
    });
    group->addEventListener(ComponentEvents::COMPONENT_SAVED, [this](Event&) { stored = true; });
    group->addEventListener(ComponentEvents::COMPONENT_DELETE, [this](Event&) {
      ++deleteReports;
      // The local copy keeps the group alive while it leaves the stage, goes back to the pool and
      // is dropped by the tray, all from inside an event of that same group. With group empty and
      // stored false, the next picture starts a new group.
      const auto leaving = group;
      leaving->removeFromParent();
      OsselPoolManager::getInstance().returnPixie(leaving);
      group.reset();
      stored = false;
    });
    area->addChild(group);
    group->addData(std::move(record));
    return group;
  }

  // A picture from the gallery, as the tray layer hands it on.
  void onPicture(const CameraObject& picked) {
    if (picked.trayId != trayId) return;
    // A tray without a group gets one with an empty record and no row yet. Later pictures join the
    // group that is there.
    if (!group) {
      auto record = std::make_shared<vODataObject>();
      record->typeId = 3;
      record->domainId = 2;
      record->parentId = trayId;
      record->region = trayId;
      record->name = "Kitchen";
      record->isEnabled = true;
      record->pixieObject = std::make_shared<PixieObject>();
      takeGroup(record);
    }
    group->addPlaceholder();
    // The request is a copy of the pick with a clone of the group's data attached, because the
    // picked object is const and belongs to the caller.
    CameraObject request = picked;
    request.pixieVOData = group->data()->clone();
    // The group is handed over as a function and not as a pointer, since it may be gone by the
    // time the worker answers; after COMPONENT_DELETE the function returns null.
    PixieStoreRequest::send(model, request, stored, LAYER_INDEX, trayId, [this] { return group.get(); });
  }
};

// A photo group on an offscreen stage inside a plain container, with the real
// worker thread over a fresh storage folder and the scripted gallery.
class PhotoGroupFixture : public ::testing::Test {
 protected:
  // The storage root is set before the worker starts, and insertTray comes after startWorker
  // because it asks the worker. The model is given to the pool manager before any group is taken
  // from it.
  void SetUp() override {
    StorageDirectory::setRoot(folder.path());
    SettingsManager::resetInstance();
    previousStore = MyResource::assetStore();
    MyResource::setAssetStore(test::projectAssets());
    Config::appBounds = {0, 0, harness.stageWidth(), harness.stageHeight()};
    Config::scaleWidth = 1;
    OsselConfig::hasTutorial = false;
    OsselConfig::addPixelsWidth = 0;
    drainPools();
    OsselPoolManager::getInstance().setModel(model);
    previousDelay = WorkerThread::stateReportDelay();
    WorkerThread::setStateReportDelay(20ms);
    startWorker();

    auto scripted = std::make_unique<ScriptedGalleryPicker>();
    // The plain pointer is taken before the move hands the picker to GalleryPicker. It is for
    // queueing picks only, and must not be used once TearDown has replaced the instance. The
    // camera pointer below follows the same rule.
    gallery = scripted.get();
    GalleryPicker::setInstance(std::move(scripted));
    galleryModule = std::make_shared<CameraRollModule>(model);
    galleryModule->initialize();
    model->setCameraRoll(galleryModule);
    // Gallery and camera pictures end in the same onPicture, so a group treats both alike.
    galleryModule->urlSignal().add([this](const CameraObject& picked) { tray.onPicture(picked); });
    auto scriptedCamera = std::make_unique<ScriptedCameraDevice>();
    camera = scriptedCamera.get();
    CameraDevice::setInstance(std::move(scriptedCamera));
    cameraModule = std::make_shared<CameraUIImagePhotoModule>(model);
    cameraModule->initialize();
    model->setCamera(cameraModule);
    cameraModule->urlSignal().add([this](const CameraObject& taken) { tray.onPicture(taken); });

    backdrop = std::make_shared<Quad>(harness.stageWidth(), harness.stageHeight(), 0xDCE5EF);
    harness.stage().addChild(backdrop);
    tray.model = model;
    tray.area = std::make_shared<Sprite>();
    // The pixel checks in the tests count from this corner: (312, 241) is one pixel inside the
    // group's top left.
    tray.area->setPosition(311, 240);
    harness.stage().addChild(tray.area);
    tray.trayId = insertTray("Kitchen");
    std::filesystem::create_directories(picturesFolder());
    harness.stage().addChild(popupLayer);
    popups = std::make_unique<PopupManagerOsselPortrait>(model, popupLayer);
    popups->initialize();
    // Added last, so what SetUp itself signals is not in the lists. Every action is recorded for
    // count(), but a message is kept only when a popup is asked for.
    model->signal().add([this](const std::string& action, const std::string& message, const std::any& data) {
      actions.push_back(action);
      if (action == ModelEvents::POPUPEVENT_SHOW_POPUP) popupMessages.push_back(message);
      static_cast<void>(data);
    });
  }

  // Popups, group and modules are let go while the worker still runs, then the worker stops, and
  // the pools are emptied after that. The model gives up its modules before the device instances
  // behind them are cleared.
  void TearDown() override {
    popups.reset();
    if (tray.group) {
      tray.group->removeFromParent();
      tray.group->reset();
    }
    tray.group.reset();
    galleryModule.reset();
    cameraModule.reset();
    model->setCameraRoll(nullptr);
    model->setCamera(nullptr);
    GalleryPicker::setInstance(nullptr);
    CameraDevice::setInstance(nullptr);
    stopWorker();
    drainPools();
    OsselPoolManager::getInstance().setModel(nullptr);
    WorkerThread::setStateReportDelay(previousDelay);
    MyResource::setAssetStore(previousStore);
    SettingsManager::resetInstance();
    // The flag is shared by the process and SetUp turned it off, so it goes back on for whatever
    // runs next.
    OsselConfig::hasTutorial = true;
  }

  // Takes out and drops whatever earlier tests left in the pools, so that a test does not get an
  // object that was made for another model.
  static void drainPools() {
    auto& pools = OsselPoolManager::getInstance();
    while (!pools.pixiePool().empty()) pools.getPixie();
    while (!pools.imageLoaderPool().empty()) pools.getImageLoader();
    while (!pools.imageLoaderPoolPhoto().empty()) pools.getImageLoaderPhoto();
  }

  // Also serves a restart within a test: the folders are the same, so the new worker finds the
  // rows of the old one. A failed ASSERT leaves this function only, not its caller.
  void startWorker() {
    worker = std::make_shared<WorkerManager>();
    worker->start();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker->isRunning(); }));
    model->setWorkerManager(worker);
    bool ready = false;
    worker->command(OsselWorker::START_UP_USER_DATABASE, nullptr, [](const Value&) {});
    Value arguments = startuptest::startUpArguments(folders);
    worker->commandWithArguments(OsselWorker::START_UP_DATABASE, nullptr,
                                 [&ready](const Value& values) { ready = values == Value::array({"HEAVY TASK DONE"}); },
                                 arguments);
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return ready; }));
  }

  void stopWorker() {
    // Without a worker there is nothing to stop, so a second call does no harm.
    if (!worker) return;
    worker->stop();
    RunLoop::current().runUntil([&] { return !worker->isRunning(); }, 2s);
    model->setWorkerManager(nullptr);
    worker.reset();
  }

  // Runs the loop and the frames until the predicate holds (false after `limit`).
  bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds limit = 10s) {
    // Each round gives the run loop up to 10 ms for answers and then advances one frame, so work
    // that needs both can finish. A predicate that holds at once returns true without a frame.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunLoop::current().runUntil(predicate, 10ms);
      harness.advanceFrames(1);
    }
    return true;
  }

  // Sends a data action and waits for its answer.
  Value dataQuery(const std::string& action, const Value& payload = Value()) {
    // The optional tells "no answer yet" from an answer that is null. When the wait runs out, the
    // test is marked as failed and the caller gets a null value.
    std::optional<Value> answer;
    // An action without data is sent with no payload argument at all, not with a null one.
    if (payload.is_null()) {
      worker->command(OsselWorker::DATA_QUERY, nullptr, [&answer](const Value& values) { answer = values; }, action);
    } else {
      worker->command(OsselWorker::DATA_QUERY, nullptr, [&answer](const Value& values) { answer = values; }, action,
                      payload);
    }
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    return answer.value_or(Value());
  }

  std::int32_t insertTray(const std::string& name) {
    const vODataObject tray = test::unitRecord(0, 2, 0, 0, name);
    const Value answer = dataQuery(ModelEvents::DATA_REQUEST_ADD_TRAY, MessageCodec::toByteArray(tray.toValue()));
    // The first element of the answer holds the stored record as bytes, and the id is read from
    // there, since the record sent had none of its own. An answer that cannot be read gives -1.
    const auto stored = answer.is_array() && !answer.empty() ? MessageCodec::fromByteArray(answer[0]) : std::nullopt;
    return stored ? vODataObject::fromValue(*stored).id : -1;
  }

  // Reads the rows back from the worker, so tests can compare what is stored with what the group
  // shows. An answer that cannot be decoded gives an empty list, just as no rows do.
  std::vector<vODataObject> photoGroupRows() {
    std::vector<vODataObject> groups;
    const Value answer = dataQuery(ModelEvents::DATA_REQUEST_ALL);
    const auto rows = answer.is_array() && !answer.empty() ? MessageCodec::fromByteArray(answer[0]) : std::nullopt;
    if (!rows || !rows->is_array()) return groups;
    for (const auto& row : *rows) {
      auto record = vODataObject::fromValue(row);
      if (record.typeId == 3) groups.push_back(record);
    }
    return groups;
  }

  std::filesystem::path picturesFolder() const { return folder.path() / "Pictures"; }

  // A picture file of w x h (red and blue halves) and the gallery's answer with it.
  MediaFile picture(const std::string& name, int width = 800, int height = 600) {
    // The content is PNG whatever ending the name has.
    const auto file = picturesFolder() / name;
    writeHalves(file, width, height, "PNG");
    return MediaFile::fromPath(file);
  }
  MediaFile scene(const std::string& name, int hue, int width = 800, int height = 600) {
    const auto file = picturesFolder() / name;
    test::writeLandscape(file, width, height, hue);
    return MediaFile::fromPath(file);
  }

  // Picks the file through the gallery module for the tray, as the add bar does.
  void pick(const MediaFile& file) {
    // The file is queued first, because browseImage makes the picker answer from its queue.
    gallery->queuePick(file);
    galleryModule->browseImage(tray.trayId, CameraModule::ORIGIN_REQUEST_TRAY);
  }

  // Takes the file with the camera module for the tray, as the add bar does.
  void shoot(const MediaFile& file) {
    camera->queuePicture(file);
    cameraModule->takePicture(tray.trayId, CameraModule::ORIGIN_REQUEST_TRAY);
  }

  // Picks and waits until the group shows every picture it holds.
  void pickAndWait(const MediaFile& file) {
    // The count before the pick is needed because the old pictures already satisfy allShown().
    // With one picture on show, before is 1, and the wait ends only when a second view exists and
    // both show thumbnails.
    const std::size_t before = tray.group ? tray.group->loaders().size() : 0;
    pick(file);
    ASSERT_TRUE(waitFor([&] { return tray.group && tray.group->loaders().size() > before && allShown(); }));
  }

  // False while there is no group, no view or no row, as an id below 0 means not stored yet. The
  // last comparison catches a placeholder whose picture is not in the data yet: two views against
  // one small thumbnail is not finished.
  bool allShown() const {
    if (!tray.group || tray.group->loaders().empty() || !tray.group->data() || tray.group->data()->id < 0) return false;
    for (const auto& view : tray.group->loaders()) {
      if (view->shown() != OsselThumbnailLoader::Shown::Thumbnail) return false;
    }
    return tray.group->loaders().size() == tray.group->data()->pixieObject->smallThumbnailURL.size();
  }

  int count(const std::string& action) const {
    return static_cast<int>(std::count(actions.begin(), actions.end(), action));
  }

  // Members are destroyed in reverse order, so the stage, declared first, outlives the sprites,
  // popups and tray below. folders is built from folder.path() and has to follow folder.
  StageHarness harness;
  startuptest::TemporaryFolder folder;
  startuptest::StorageFolders folders{folder.path()};
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<WorkerManager> worker;
  std::shared_ptr<AssetManager> previousStore;
  std::chrono::milliseconds previousDelay{};
  ScriptedGalleryPicker* gallery = nullptr;
  std::shared_ptr<CameraRollModule> galleryModule;
  ScriptedCameraDevice* camera = nullptr;
  std::shared_ptr<CameraUIImagePhotoModule> cameraModule;
  std::shared_ptr<Quad> backdrop;
  TrayStandIn tray;
  std::shared_ptr<Sprite> popupLayer = std::make_shared<Sprite>();
  std::unique_ptr<PopupManagerOsselPortrait> popups;
  std::vector<std::string> actions;
  std::vector<std::string> popupMessages;
};

}  // namespace ossel::picturetest
