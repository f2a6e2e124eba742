/*
 * Gives each service test its own state although the services are process-wide singletons: SetUp
 * replaces or resets them, and TearDown clears them again. Ownership of the scripted services
 * passes to the platform, while the fixture keeps raw pointers through which a test steers and
 * reads them. Model actions and opened pages arrive through callbacks that capture the fixture and
 * fill two vectors. A subclass with its own SetUp or TearDown has to call these, or the callbacks
 * are missing or outlive the fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TempFolder.h"
#include "manager/LocalNotificationManager.h"
#include "manager/MailComposerManager.h"
#include "manager/RatingPromptManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/model/OsselModel.h"
#include "platform/BrowserLauncher.h"
#include "platform/LocalNotifications.h"
#include "platform/MailComposer.h"
#include "platform/RatingPrompt.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedLocalNotifications.h"
#include "platform/ScriptedMailComposer.h"
#include "platform/ScriptedRatingPrompt.h"
#include "platform/StorageDirectory.h"
#include "platform/display/AppLifecycle.h"
#include "utils/SoundUtility.h"

namespace ossel::servicestest {

// One model action as the listeners heard it.
struct HeardAction {
  std::string action;
  std::string message;
  std::any data;
};

// The services on their own: a temporary storage folder with its settings store, the
// scripted notification service, mail outbox and rating prompt, the router on a model
// whose actions are recorded, and the application in the foreground.
class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is set before the settings store is reset, so the store made on next use works in
    // the temporary folder and not in the user's own.
    StorageDirectory::setRoot(folder.path());
    SettingsManager::resetInstance();
    AppLifecycle::instance().reset();
    AppLifecycle::instance().dispatchActivate();
    auto scriptedNotifications = std::make_unique<ScriptedLocalNotifications>();
    // The pointer is taken before the move, which leaves the unique_ptr null. It stays usable
    // until TearDown replaces the instance.
    notifications = scriptedNotifications.get();
    LocalNotifications::setInstance(std::move(scriptedNotifications));
    auto scriptedMail = std::make_unique<ScriptedMailComposer>(folder.path() / "outbox");
    mail = scriptedMail.get();
    MailComposer::setInstance(std::move(scriptedMail));
    auto scriptedPrompt = std::make_unique<ScriptedRatingPrompt>();
    prompt = scriptedPrompt.get();
    RatingPrompt::setInstance(std::move(scriptedPrompt));
    // The managers are dropped after the scripted services are in place, so those made later find
    // them and not the previous test's.
    resetServices();
    BrowserLauncher::setOpener([this](const std::string& url) {
      openedPages.push_back(url);
      return true;
    });
    SettingsSingleController::getInstance().setModel(model);
    model->signal().add([this](const std::string& action, const std::string& message, const std::any& data) {
      heard.push_back({action, message, data});
    });
  }

  void TearDown() override {
    SettingsSingleController::getInstance().setModel(nullptr);
    // The managers go before the platform services they work with, so none is left holding a
    // service that has been taken away.
    resetServices();
    LocalNotifications::setInstance(nullptr);
    MailComposer::setInstance(nullptr);
    RatingPrompt::setInstance(nullptr);
    BrowserLauncher::setOpener({});
    SoundUtility::reset();
    AppLifecycle::instance().reset();
    SettingsManager::resetInstance();
  }

  // Static and without effect on the scripted services or the stored settings, so a test may call
  // it midway to get new managers over the same state.
  static void resetServices() {
    LocalNotificationManager::resetInstance();
    MailComposerManager::resetInstance();
    RatingPromptManager::resetInstance();
  }

  static Value setting(const std::string& key) { return SettingsManager::getInstance().getProperty(key, Value()); }
  static void store(const std::string& key, const Value& value) {
    SettingsManager::getInstance().saveProperty(key, value);
  }
  // Runs what is posted to this thread's loop.
  static void pump() { RunLoop::current().runPending(); }

  // Declared first and so destroyed last, after the other members.
  test::TempFolder folder;
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  ScriptedLocalNotifications* notifications = nullptr;
  ScriptedMailComposer* mail = nullptr;
  ScriptedRatingPrompt* prompt = nullptr;
  std::vector<HeardAction> heard;
  std::vector<std::string> openedPages;
};

}  // namespace ossel::servicestest
