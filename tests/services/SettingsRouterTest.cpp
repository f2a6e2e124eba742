// The Settings router driven as the Settings trays and snippets drive it: each seeded
// row by its id, name and type, with the state the row has after the tap.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "mvc/view/popups/PopupRequest.h"
#include "utils/Utils.h"
#include "workers/FactoryTable.h"

namespace ossel::servicestest {
namespace {

// Type ids as the seeded rows carry them. The cases below also use 1 for a jot and 4 for a slice,
// which the router has to leave alone.
constexpr int TRAY = 0;
constexpr int SNIPPET = 2;

// The switches a row may change, as "key=value" when they changed.
const std::vector<std::string> WATCHED_SETTINGS = {"sfxSearchIsOn", "sfxRouletteIsOn", "sfxIsOn",   "notifications",
                                                   "tutorial",      "infobaseHelp",    "deleteHelp"};

class SettingsRouter : public ServicesFixture {
 protected:
  // Taps the row through the router and tells what followed, one part per effect:
  // the model actions heard, the mails written, the settings switched.
  std::string tap(int id, const std::string& name, int type, bool flag) {
    // The recorder collects over the whole test, so it is emptied to leave only what this tap
    // causes.
    heard.clear();
    std::map<std::string, Value> before;
    // The switches are compared with this snapshot, so a switch that is written again with the
    // value it already had is not reported as an effect.
    for (const auto& key : WATCHED_SETTINGS) before[key] = setting(key);
    // Mail files pile up over the taps of a test. The count before the tap is the index of the
    // first new one: with one mail before and two after, only index 1 is described.
    const std::size_t mails = mail->messageFiles().size();
    SettingsSingleController::getInstance().executeWithParams(id, name, type, flag);
    // Work the tap posted to this thread's loop has to run before the effects are gathered, or it
    // would be missing here and might turn up in the next tap.
    pump();

    std::vector<std::string> effects;
    for (const HeardAction& action : heard) effects.push_back(describe(action));
    for (std::size_t i = mails; i < mail->messageFiles().size(); ++i) {
      const auto message = ScriptedMailComposer::readMessage(mail->messageFiles()[i]);
      // A file that can't be read as a message shows up as "?", so the comparison fails with a
      // readable text.
      effects.push_back("mail to " + (message ? message->recipient : std::string("?")));
    }
    for (const auto& key : WATCHED_SETTINGS) {
      // The value is written as stored, so a boolean and a number stay distinct: tutorial=false,
      // but deleteHelp=1.
      if (setting(key) != before[key]) effects.push_back(key + "=" + setting(key).dump());
    }
    std::string joined;
    // The parts stand in a fixed order: actions, then mails, then switches in the order of
    // WATCHED_SETTINGS. The text therefore does not tell whether a switch changed before or after
    // an action.
    for (const auto& effect : effects) joined += (joined.empty() ? "" : "; ") + effect;
    return joined.empty() ? "nothing" : joined;
  }

  static std::string describe(const HeardAction& heardAction) {
    if (heardAction.action == ModelEvents::GLOBAL_CHANGE_SCENE) {
      // The pointer form of any_cast gives null for data of another type where the reference form
      // would throw, so a wrong payload becomes part of the text.
      const auto* scene = std::any_cast<std::string>(&heardAction.data);
      return "scene " + (scene ? *scene : std::string("?"));
    }
    if (heardAction.action != ModelEvents::POPUPEVENT_SHOW_POPUP) return heardAction.action;
    const auto* request = std::any_cast<PopupRequest>(&heardAction.data);
    if (request == nullptr) return "popup without data";
    std::string text = "popup " + request->name;
    if (request->type) text += " type " + std::to_string(*request->type);
    // Three states: unset adds nothing, false adds "stored" and true adds "direct". Export with
    // type 2 and false reads "popup exportInfobase type 2 stored", while Email differs only in its
    // last word.
    if (request->directEmail) text += *request->directEmail ? " direct" : " stored";
    if (request->textureName) text += " " + *request->textureName;
    return text;
  }
};

TEST_F(SettingsRouter, EverySeededRowDoesItsJobByItsIdentity) {
  // No mailbox is stored in this test, so the feedback goes to the default one.
  const std::string feedback = std::string("mail to ") + MailComposerManager::DEFAULT_FEEDBACK_MAILBOX;
  // By seeded name; the on/off rows are seeded on, so the tap switches them off.
  const std::map<std::string, std::string> expected = {
      {"Help", "nothing"},
      {"Infobase", "nothing"},
      {"Sounds", "nothing"},
      {"Notifications", "nothing"},
      {"Ossel Feedback", feedback},
      {"About", "scene aboutUs"},
      {"Export", "popup exportInfobase type 2 stored"},
      {"Import", "popup importInfobase type 3"},
      {"Email", "popup exportInfobase type 2 direct"},
      {"Delete", "nothing"},
      {"Restore to Factory", "popup restoreInfobase type 4 Messages/message_kill_all"},
      {"Slice", "popup deleteInfobase type 10"},
      {"Tabs", "popup deleteInfobase type 5"},
      {"SubTabs", "popup deleteInfobase type 6"},
      {"Snips", "popup deleteInfobase type 7"},
      {"Jots", "popup deleteInfobase type 8"},
      {"Pix", "popup deleteInfobase type 9"},
      {"Everything", "popup deleteInfobase type 1"},
      {"Tutorial", "deactivateTutorial; tutorial=false; infobaseHelp=false; deleteHelp=1"},
      {"Search", "sfxSearchIsOn=false"},
      {"Rurarud", "sfxRouletteIsOn=false"},
      {"Clicks", "sfxIsOn=false"},
      {"Accept Notifications", "notifications=false"},
  };
  // Equal sizes together with the lookup by name below make a newly seeded row fail until its
  // effect is listed here.
  ASSERT_EQ(FactoryTable::settingsRows().size(), expected.size());
  for (const FactoryRow& row : FactoryTable::settingsRows()) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(expected.count(row.name));
    const bool isSwitch = row.name == "Tutorial" || row.name == "Search" || row.name == "Rurarud" ||
                          row.name == "Clicks" || row.name == "Accept Notifications";
    // The flag is the state after the tap. Switch rows get false, since they are seeded on and a
    // tap turns them off; the other rows get true.
    EXPECT_EQ(tap(row.id, row.name, row.typeId, !isSwitch), expected.at(row.name));
  }
}

TEST_F(SettingsRouter, ARenamedRowKeepsWorkingAndAUserRowWithASettingsNameDoesNothing) {
  struct Case {
    int id;
    const char* name;
    int type;
    const char* effect;
  };
  // Id and type together decide. The first three rows have seeded ids with a changed or empty name
  // and still work. The others pair a settings name with an unseeded id, or a seeded id with the
  // wrong type, and do nothing.
  for (const Case& row : {
           Case{19, "Mail my Infobase", TRAY, "popup exportInfobase type 2 direct"},
           Case{28, "everything", SNIPPET, "popup deleteInfobase type 1"},
           Case{16, "", TRAY, "scene aboutUs"},
           Case{120, "Everything", SNIPPET, "nothing"},
           Case{121, "Email", TRAY, "nothing"},
           Case{122, "email", TRAY, "nothing"},
           Case{123, "About", TRAY, "nothing"},
           Case{19, "Email", SNIPPET, "nothing"},    // the seeded row's id with another type
           Case{28, "Everything", 1, "nothing"},     // a jot
           Case{3, "Shopping", 4, "nothing"},         // a slice
       }) {
    SCOPED_TRACE(std::to_string(row.id) + " " + row.name);
    EXPECT_EQ(tap(row.id, row.name, row.type, true), row.effect);
  }
}

TEST_F(SettingsRouter, TutorialOffThenOnShowsEveryTutorialAgainAndBringsBackTheImportHelp) {
  // Starts from a running tutorial, so that the -1 checked after switching off is seen to come
  // from the tap.
  model->setTutorialState(3);
  // The two help settings run in opposite directions: with the tutorial off, infobaseHelp becomes
  // false while deleteHelp becomes 1. Switching on turns both round.
  EXPECT_EQ(tap(29, "Tutorial", SNIPPET, false),
            "deactivateTutorial; tutorial=false; infobaseHelp=false; deleteHelp=1");
  EXPECT_FALSE(OsselConfig::hasTutorial);
  EXPECT_EQ(model->tutorialState(), -1);
  // A 1 marks a tutorial as done with and a 0 as still to be shown, so switching off and on again
  // brings back each one in the list.
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(setting(entry.name), Value(1)) << entry.name;

  EXPECT_EQ(tap(29, "Tutorial", SNIPPET, true), "activateTutorial; tutorial=true; infobaseHelp=true; deleteHelp=0");
  EXPECT_TRUE(OsselConfig::hasTutorial);
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(setting(entry.name), Value(0)) << entry.name;
  // This flag is static and the fixture does not restore it, so it is put back for the tests that
  // follow.
  OsselConfig::hasTutorial = true;
}

TEST_F(SettingsRouter, TheSoundRowsSwitchWhatTheSoundPlayerReads) {
  struct Row {
    int id;
    const char* name;
    // Points to the player's own getter, so the check covers what the player reads and not just
    // the stored key.
    bool (*isOn)();
  };
  for (const Row& row : {Row{30, "Search", &SoundUtility::sfxSearchIsOn}, Row{31, "Rurarud", &SoundUtility::sfxRouletteIsOn},
                         Row{32, "Clicks", &SoundUtility::sfxIsOn}}) {
    SCOPED_TRACE(row.name);
    tap(row.id, row.name, SNIPPET, false);
    EXPECT_FALSE(row.isOn());
    // Clears the player's state in memory before it is read in again, so the second check passes
    // only if the tap also stored the switch.
    SoundUtility::reset();
    SoundUtility::readSettings();  // as at the next start
    EXPECT_FALSE(row.isOn());
    tap(row.id, row.name, SNIPPET, true);
    EXPECT_TRUE(row.isOn());
  }
}

TEST_F(SettingsRouter, FeedbackComposesItsMailAndTellsTheUserWhenNoMailCanBeSent) {
  store(SettingsManager::KEY_FEEDBACK_MAILBOX, "makers@example.org");
  // An ASSERT, because the next line takes the last message file and back() on an empty list is
  // undefined.
  ASSERT_EQ(tap(15, "Ossel Feedback", TRAY, true), "mail to makers@example.org");
  const auto message = ScriptedMailComposer::readMessage(mail->messageFiles().back());
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->subject, "My comments on Ossel " + Utils::getBuildVersion());
  // Ties the build version to the program's version constant; the line above would also pass if
  // both sides lacked it.
  EXPECT_NE(message->subject.find(OSSEL_VERSION), std::string::npos);
  EXPECT_EQ(message->body, "Type message here...");
  EXPECT_FALSE(message->attachment.has_value());

  const std::string told = "popup universalConfirmation Messages/message_no_mail";
  // First the service is there but can't send, then it is not supported at all. Both have to end
  // in the same message to the user.
  mail->setCanSendMail(false);
  EXPECT_EQ(tap(15, "Ossel Feedback", TRAY, true), told);
  mail->setSupported(false);
  // A new manager is needed to meet the changed support, as the old one was made while mail was
  // supported.
  MailComposerManager::resetInstance();
  EXPECT_EQ(tap(15, "Ossel Feedback", TRAY, true), told);
  // Still only the mail from the start of the test: neither refused attempt wrote a file.
  EXPECT_EQ(mail->messageFiles().size(), 1U);
}

}  // namespace
}  // namespace ossel::servicestest
