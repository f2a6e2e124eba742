/*
 * Boots the application for viewer tests with a worker that records the commands it is sent, fills
 * the store with trays and photo groups, and opens the photo viewer on them. A command goes
 * through the WorkerManager to CountingRoot, which logs it and hands it to an OsselWorker; the
 * answer reaches a callback while the test waits in waitUntil. The fixture and the worker share
 * one CommandLog. SetUp has to finish before a test uses the accessors, and a tray is stored
 * before its groups, because they carry its id.
 */
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/CameraObject.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/PixieObject.h"
#include "mvc/model/vODataObject.h"
#include "mvc/model/voPhotoObject.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/popups/PhotoSlidePopup.h"
#include "platform/FileSystem.h"
#include "platform/MediaFile.h"
#include "platform/MessageCodec.h"
#include "platform/WorkerThread.h"
#include "platform/display/Image.h"
#include "platform/ui/ScrollContainer.h"
#include "support/AppHarness.h"
#include "support/PictureFiles.h"
#include "support/UnitRecords.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel::viewertest {

using test::writeLandscape;

// The worker's own command host, with every command it receives written down.
class CommandLog {
 public:
  // Appending can move the vector's storage, so it takes the same lock as the readers. Messages
  // are kept whatever their shape; the readers pick out the ones that are commands.
  void add(const Value& message) {
    const std::lock_guard lock(_mutex);
    _messages.push_back(message);
  }
  // How many commands of the name arrived (with `first` as their first argument when given).
  int count(const std::string& name, const std::optional<Value>& first = std::nullopt) const {
    // With ["save", 1] and ["save", 2] logged, the name alone gives 2, and the name with `first` =
    // 1 gives 1. A message without an argument does not match once `first` is given.
    const std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_messages.begin(), _messages.end(), [&](const Value& message) {
      if (!message.is_array() || message.empty() || message[0] != name) return false;
      return !first || (message.size() > 1 && message[1] == *first);
    }));
  }
  // The first arguments of the commands of the name, in order.
  std::vector<Value> firstArguments(const std::string& name) const {
    // Commands without an argument are left out, so the result can be shorter than count(name).
    // The values are copies and stay usable after the lock is released.
    const std::lock_guard lock(_mutex);
    std::vector<Value> found;
    for (const Value& message : _messages) {
      if (message.is_array() && message.size() > 1 && message[0] == name) found.push_back(message[1]);
    }
    return found;
  }

 private:
  mutable std::mutex _mutex;
  std::vector<Value> _messages;
};

class CountingRoot : public WorkerRoot {
 public:
  CountingRoot(WorkerChannel& channel, std::shared_ptr<CommandLog> log)
      : _worker(std::make_unique<OsselWorker>(channel)), _log(std::move(log)) {}
  void onMessage(const Value& message) override {
    // Logged before it is forwarded, so a command is already counted by the time its answer
    // reaches the test.
    _log->add(message);
    _worker->onMessage(message);
  }

 private:
  std::unique_ptr<OsselWorker> _worker;
  std::shared_ptr<CommandLog> _log;
};

inline AppHarness::Options countingWorker(const std::shared_ptr<CommandLog>& log, AppHarness::Options options = {}) {
  // Replaces a makeWorker already set in the options. Both lambdas hold the shared_ptr by value,
  // so the log lives as long as they do, and each worker made this way writes to the same log.
  options.makeWorker = [log] {
    return std::make_shared<WorkerManager>(
        [log](WorkerChannel& channel) { return std::make_unique<CountingRoot>(channel, log); });
  };
  return options;
}

// Picture files of the given size in the folder, named name0.jpg, name1.jpg ...
inline std::vector<std::filesystem::path> writeLandscapes(const std::filesystem::path& folder, const std::string& name,
                                                          int count, int width, int height) {
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(folder / (name + std::to_string(i) + ".jpg"));
    // The last argument steps by 37 and wraps at 360: 0, 37, 74, and 10 for i = 10. As 37 and 360
    // share no factor, the first 360 pictures each get a different value.
    writeLandscape(files.back(), width, height, (i * 37) % 360);
  }
  return files;
}

// A photo group of the tray, each picture added through encodeAndSave1 as a tray's
// add flow does; the record as last stored.
inline vODataObject storeGroupIn(AppHarness& harness, WorkerManager& worker, const vODataObject& tray,
                                 const std::string& name, const std::vector<std::filesystem::path>& files) {
  vODataObject group;
  group.typeId = 3;
  group.domainId = tray.domainId;
  group.parentId = tray.id;
  // A tray with a region passes it on, otherwise its own id becomes the region. Below a top tray
  // with id 5 and region 0 the group gets 5; below a sub-tray with id 6 and region 5 it gets 5
  // too.
  group.region = tray.region > 0 ? tray.region : tray.id;
  group.name = name;
  group.isEnabled = true;
  group.pixieObject = std::make_shared<PixieObject>();
  // False for the first picture, which creates the record, and true for the later ones, which add
  // to it.
  bool exists = false;
  for (const auto& file : files) {
    const MediaFile media = MediaFile::fromPath(file);
    CameraObject request;
    request.filename = media.filename;
    request.url = media.url;
    request.extension = media.extension;
    request.nativePath = media.nativePath;
    request.trayId = tray.id;
    request.requestType = CameraObject::REQUEST_TRAY;
    request.pixieVOData = group;
    std::optional<Value> answer;
    EXPECT_TRUE(worker.command(
        OsselWorker::ENCODE_AND_SAVE, {}, [&](const Value& values) { answer = values; },
        MessageCodec::toByteArray(request.toValue()), exists, 1.0));
    // Each picture waits for its answer, because the next request has to carry the record that
    // this one stored.
    EXPECT_TRUE(harness.waitUntil([&] { return answer.has_value(); }));
    // The answer is an array whose first element is the encoded record; any other shape counts as
    // no record and fails the expectation below.
    const auto stored = answer && answer->is_array() && !answer->empty() ? MessageCodec::fromByteArray((*answer)[0])
                                                                         : std::nullopt;
    EXPECT_TRUE(stored.has_value()) << file;
    // Stops at the first failure and returns the group as it stood after the last picture that was
    // stored.
    if (!stored) break;
    group = vODataObject::fromValue(*stored);
    exists = true;
  }
  return group;
}

// The booted application with a counting worker, photo groups built in its store
// through the worker's commands, and the viewer opened with the request that a tap on
// a thumbnail sends.
class ViewerAppFixture : public ::testing::Test {
 protected:
  // On the reference screen unless a screen's options are given.
  explicit ViewerAppFixture(AppHarness::Options screen = {}) : harness(countingWorker(log, std::move(screen))) {}

  void SetUp() override {
    // Done before the application starts, so that it cannot pick up a page left in the shared
    // pool.
    drainPages();
    ASSERT_TRUE(harness.waitForStart());
    // No first-touch tutorial may cover the viewer, and the tutorial layer's fade at
    // start-up has ended.
    OsselConfig::hasTutorial = false;
    ASSERT_TRUE(harness.waitUntil([&] {
      const auto* tutorials = harness.findByName("tutorialContainer");
      return tutorials == nullptr || !tutorials->visible();
    }));
    std::filesystem::create_directories(picturesFolder());
    // These settings are static and outlive a test, so the names and the id left by an earlier one
    // are reset here.
    OsselConfig::currentTrayName.clear();
    OsselConfig::currentSubTrayId = -1;
    OsselConfig::currentSubTrayName.clear();
  }

  void TearDown() override {
    // Popups close before the pool is drained, so pages that closing puts into the pool are
    // removed as well.
    popups().forceCloseOnBackPress();
    drainPages();
  }
  // Pages pooled by another test hold that test's model.
  static void drainPages() {
    // Each call takes one page out and drops it; the loop ends when the pool reports that it is
    // empty.
    auto& pools = OsselPoolManager::getInstance();
    while (!pools.imageLoaderPoolPhoto().empty()) pools.getImageLoaderPhoto();
  }

  OsselApplication& app() { return *harness.app(); }
  OsselModel& model() { return *app().osselModel(); }
  PopupManagerOsselPortrait& popups() { return *app().popupManager(); }
  PhotoSlidePopup& viewer() { return *popups().slideShowPopup(); }
  const std::vector<std::shared_ptr<OsselILPhoto>>& pages() { return viewer().activeImageLoaders(); }
  ScrollContainer& list() { return *viewer().list(); }
  double stageWidth() { return harness.stageHarness().stageWidth(); }
  double stageHeight() { return harness.stageHarness().stageHeight(); }
  std::filesystem::path picturesFolder() { return harness.storage() / "Pictures"; }

  // dataQuery through the worker; the answer's first value.
  Value dataQuery(const std::string& action, const Value& payload) {
    // A separate flag marks the arrival, because an empty answer is turned into a null Value and
    // would look the same as no answer yet.
    bool answered = false;
    Value answer;
    EXPECT_TRUE(app().workerManager()->command(
        OsselWorker::DATA_QUERY, {},
        [&](const Value& values) {
          answer = values.is_array() && !values.empty() ? values.front() : Value();
          answered = true;
        },
        action, payload));
    EXPECT_TRUE(harness.waitUntil([&] { return answered; }));
    return answer;
  }
  vODataObject addTray(const std::string& name, int domain, int parent = 0, int region = 0) {
    const vODataObject tray = test::unitRecord(0, domain, parent, region, name);
    // A tray without a parent is stored with the add-tray action, one with a parent as a unit. The
    // stored record is returned since later calls need its id; if decoding fails, the test is
    // marked failed and the unsent record comes back.
    const auto stored = MessageCodec::fromByteArray(
        dataQuery(parent == 0 ? ModelEvents::DATA_REQUEST_ADD_TRAY : ModelEvents::DATA_REQUEST_ADD_UNIT,
                  MessageCodec::toByteArray(tray.toValue())));
    EXPECT_TRUE(stored.has_value()) << name;
    return stored ? vODataObject::fromValue(*stored) : tray;
  }

  std::vector<std::filesystem::path> writePictures(const std::string& name, int count, int width, int height) {
    return writeLandscapes(picturesFolder(), name, count, width, height);
  }

  vODataObject storeGroup(const vODataObject& tray, const std::string& name,
                          const std::vector<std::filesystem::path>& files) {
    return storeGroupIn(harness, *app().workerManager(), tray, name, files);
  }

  // A group whose lists name the pictures directly (the thumbnails are not needed
  // here), stored with one addUnit.
  vODataObject storeGroupRow(const vODataObject& tray, const std::string& name,
                             const std::vector<std::filesystem::path>& files) {
    vODataObject group;
    group.typeId = 3;
    group.domainId = tray.domainId;
    group.parentId = tray.id;
    group.region = tray.id;
    group.name = name;
    group.isEnabled = true;
    group.pixieObject = std::make_shared<PixieObject>();
    for (const auto& file : files) {
      const std::string url = MediaFile::fromPath(file).url;
      // The three lists grow together, so one index names the same picture in each of them.
      group.pixieObject->smallThumbnailURL.push_back(url);
      group.pixieObject->largeThumbnailURL.push_back(url);
      group.pixieObject->maxPictureURL.push_back(url);
    }
    const auto stored =
        MessageCodec::fromByteArray(dataQuery(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(group.toValue())));
    EXPECT_TRUE(stored.has_value());
    return stored ? vODataObject::fromValue(*stored) : group;
  }

  std::optional<vODataObject> storedRow(int id) {
    // Reads the whole store and searches it by id. An answer that cannot be decoded and an id that
    // is not there both give nullopt.
    const auto all = MessageCodec::fromByteArray(dataQuery(ModelEvents::DATA_REQUEST_ALL, Value()));
    if (!all || !all->is_array()) return std::nullopt;
    for (const Value& row : *all) {
      auto record = vODataObject::fromValue(row);
      if (record.id == id) return record;
    }
    return std::nullopt;
  }

  // The request a tap on the group's thumbnail at `page` sends.
  void open(const vODataObject& group, int page) {
    voPhotoObject request;
    // The request gets a clone, so it does not hold the caller's own record object.
    request.vo = group.clone();
    request.name = voPhotoObject::POPUP_PHOTO_SLIDE;
    request.page = page;
    request.trayId = group.parentId;
    model().broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", request);
    harness.advanceFrames(1);
  }

  // Whether the page holds a picture (its texture still has pixels).
  static bool holdsPicture(const OsselILPhoto& page) {
    return page.picture() && page.picture()->texture() && !page.picture()->texture()->isDisposed();
  }
  bool allNearPagesShown() {
    for (const auto& page : pages()) {
      // A page counts as near when its top lies above -1.1 and no lower than 1.1 stage heights. On
      // a stage 1920 high that is from just over -2112 to 2112; pages outside it may still be
      // unloaded.
      const double top = viewer().pageTop(*page);
      if (top <= std::floor(1.1 * stageHeight()) && top + stageHeight() > -0.1 * stageHeight() && !page->loaded()) {
        return false;
      }
    }
    // With no pages the loop finds nothing unloaded, so an empty viewer has to be turned down
    // here.
    return !pages().empty();
  }

  // Must stay declared before `harness`: members are initialised in declaration order, and the
  // harness is built from this log.
  std::shared_ptr<CommandLog> log = std::make_shared<CommandLog>();
  AppHarness harness;
};

}  // namespace ossel::viewertest
