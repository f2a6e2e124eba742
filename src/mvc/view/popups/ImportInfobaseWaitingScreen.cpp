/*
 * Asks the worker to import the chosen file and turns its progress and its reply into words and
 * pictures on the dialog. A confirm sets _importing, which makes touches, hiding, closing and new
 * requests do nothing until a reply, a failed send or the watchdog clears it. The number that
 * showing() gives at the confirm travels with the callbacks, and isStillShowing is asked about it
 * before the outcome is shown, so a late answer does not write over a later showing. A plain
 * success goes through finish, whose delayed call ends in closeAll.
 */
#include "mvc/view/popups/ImportInfobaseWaitingScreen.h"

#include <array>
#include <utility>

#include "configurations/Config.h"
#include "configurations/EventConfig.h"
#include "configurations/ImportOutcome.h"
#include "configurations/ModelEvents.h"
#include "lib/QuorAnimator.h"
#include "mvc/view/popups/DataQueryReply.h"
#include "mvc/view/popups/ImportPicturesCard.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

// Both delayed calls go by name, so the code that cancels one needs no handle to it.
constexpr const char* STEP_WATCHDOG = "importWatchdog";
constexpr const char* STEP_DONE = "importDone";

struct Notice {
  const char* code;
  const char* picture;
};

// Plain IMPORTED has no row, because finish shows its own picture for it. The size must match the
// rows: a spare row would hold a null code, which the string comparison in pictureFor cannot take.
// The two codes for lost pictures share one name, under which drawPicturesCard puts a card worded
// for the case.
constexpr std::array<Notice, 10> NOTICES{{
    {ImportOutcome::IMPORTED_WITHOUT_PICTURES, "Messages/message_import_no_pictures"},
    {ImportOutcome::IMPORTED_PICTURES_LOST, ImportInfobaseWaitingScreen::PICTURE_PICTURES_LOST},
    {ImportOutcome::IMPORTED_SOME_PICTURES_LOST, ImportInfobaseWaitingScreen::PICTURE_PICTURES_LOST},
    {ImportOutcome::BUSY, "Messages/message_import_busy"},
    {ImportOutcome::UNREADABLE, "Messages/message_import_unreadable"},
    {ImportOutcome::TOO_LARGE, "Messages/message_import_too_large"},
    {ImportOutcome::NOT_INFOBASE, "Messages/message_import_not_infobase"},
    {ImportOutcome::OTHER_INSTALLATION, "Messages/message_import_other_installation"},
    {ImportOutcome::NOTHING_TO_IMPORT, "Messages/message_import_nothing"},
    {ImportOutcome::STORE_FAILED, "Messages/message_import_store_failed"},
}};

// Gives an empty string when the reply is no array, is too short or holds something other than
// text at the index, so a reply of two elements asked for index 2 yields "".
std::string textAt(const Value& values, std::size_t index) {
  if (!values.is_array() || values.size() <= index || !values[index].is_string()) return {};
  return values[index].get<std::string>();
}

// True for the four codes under which the data was replaced, with or without its pictures. onReply
// uses it to tell a missing slice list after a success from a real failure.
bool hasImported(const std::string& code) {
  return code == ImportOutcome::IMPORTED || code == ImportOutcome::IMPORTED_WITHOUT_PICTURES ||
         code == ImportOutcome::IMPORTED_PICTURES_LOST || code == ImportOutcome::IMPORTED_SOME_PICTURES_LOST;
}

// An import the user must hear more of than "done".
bool hasNotice(const std::string& code) { return code != ImportOutcome::IMPORTED && hasImported(code); }

// Elements that are not text are skipped, so the result can be shorter than the array in the
// reply.
std::vector<std::string> textsAt(const Value& values, std::size_t index) {
  std::vector<std::string> texts;
  if (!values.is_array() || values.size() <= index || !values[index].is_array()) return texts;
  for (const Value& text : values[index]) {
    if (text.is_string()) texts.push_back(text.get<std::string>());
  }
  return texts;
}

}  // namespace

const char* ImportInfobaseWaitingScreen::pictureFor(const std::string& outcomeCode) {
  for (const Notice& notice : NOTICES) {
    if (outcomeCode == notice.code) return notice.picture;
  }
  return PICTURE_FAILED;
}

ImportInfobaseWaitingScreen::ImportInfobaseWaitingScreen(std::shared_ptr<IModel> model)
    : DiririzPopup(std::move(model)) {}

// Both delayed calls hold a bare this, so they must be cancelled before the object goes.
ImportInfobaseWaitingScreen::~ImportInfobaseWaitingScreen() {
  disarmWatchdog();
  QuorAnimator::deleteDelayedCall(stepName(STEP_DONE));
}

void ImportInfobaseWaitingScreen::initialize() {
  DiririzPopup::initialize();
  setConfirmSkins(DELETE_SKIN_UP, DELETE_SKIN_DOWN);
  top()->setVisible(false);
}

void ImportInfobaseWaitingScreen::setPData(PopupRequest data) {
  if (_importing) return;  // the running import keeps its file
  // A request without a path leaves _path empty, which onButtonConfirm answers with the picture
  // for an unreadable file.
  _path = data.path.value_or(std::string());
  DiririzPopup::setPData(std::move(data));
}

void ImportInfobaseWaitingScreen::onShow() {
  if (_importing) return;
  // What an earlier showing left behind is cleared first; otherwise its delayed close could still
  // be pending during this one.
  _showingDone = false;
  QuorAnimator::deleteDelayedCall(stepName(STEP_DONE));
  if (confirmBtn()) confirmBtn()->setVisible(true);
  if (sendBtn()) sendBtn()->setVisible(false);
  DiririzPopup::onShow();
}

void ImportInfobaseWaitingScreen::onButtonConfirm() {
  if (_importing) return;
  // Taken once and copied into the callbacks, so that they speak for this showing even if the
  // dialog is shown again before they run.
  const std::uint64_t asked = showing();
  beginWorking();
  // Returns before _importing is set, so the dialog can be closed at once and no watchdog is
  // started.
  if (_path.empty()) return showOutcome(asked, pictureFor(ImportOutcome::UNREADABLE), TEXT_NO_FILE);
  // The flag and the watchdog come before the send. Were a reply to arrive inside the call,
  // setting them afterwards would lock the dialog again with no answer left to free it.
  _importing = true;
  armWatchdog(asked);
  // The screen's scale goes with the file: thumbnails the import makes again fit it.
  const bool sent = sendCommand(
      "dataQuery",
      Value::array({EventConfig::DATA_IMPORT, MessageCodec::toUtfByteArray(FileSystem::pathToUrl(_path)),
                    Config::scaleWidth}),
      [this, asked](const Value& values) { onProgress(asked, values); },
      [this, asked](const Value& values) { onReply(asked, values); });
  if (sent) return;
  // Nothing was sent, so no reply will undo the two steps above; they are undone here before the
  // failure is shown.
  _importing = false;
  disarmWatchdog();
  showFailure(asked);
}

void ImportInfobaseWaitingScreen::onProgress(std::uint64_t showing, const Value& values) {
  // Progress that comes after the watchdog has let go is dropped, so it neither replaces the
  // timeout text nor starts a new wait. Accepted progress restarts the limit: a sign of life at 50
  // s moves the end from 60 s to 110 s.
  if (!_importing || !isStillShowing(showing)) return;
  updateMessage(PROGRESS_PREFIX + DataQueryReply(values).text());
  armWatchdog(showing);
}

// values: the slice list (a byte array) or null, the outcome code, the outcome in
// words, the pictures that could not be restored.
void ImportInfobaseWaitingScreen::onReply(std::uint64_t showing, const Value& values) {
  _importing = false;
  disarmWatchdog();
  const std::string code = textAt(values, 1);
  const std::string message = textAt(values, 2);
  // The presence of the slices is tested before the code. They are published without asking
  // whether this showing is still up, since the stored data has changed either way; only the words
  // and pictures depend on the showing.
  if (auto slices = DataQueryReply(values).records()) {
    publishDomainList(std::move(*slices));
    if (code == ImportOutcome::IMPORTED_PICTURES_LOST || code == ImportOutcome::IMPORTED_SOME_PICTURES_LOST) {
      // Must run before showOutcome, which asks for the card by its texture name.
      drawPicturesCard(code == ImportOutcome::IMPORTED_PICTURES_LOST, textsAt(values, 3));
    }
    if (hasNotice(code)) return showOutcome(showing, pictureFor(code), message);
    return finish(showing);
  }
  // Imported, but the slices could not be read back: ask for them once more.
  if (hasImported(code)) return refreshSlicesThenClose(showing);
  DebugLog::log("import not done (" + code + "): " + message);
  // The worker's own words are preferred; TEXT_FAILED stands in when the reply carries none.
  showOutcome(showing, pictureFor(code), message.empty() ? std::string(TEXT_FAILED) : message);
}

// The card names the pictures, so it is drawn for each outcome and kept under its
// texture name until the next.
void ImportInfobaseWaitingScreen::drawPicturesCard(bool all, const std::vector<std::string>& pictures) {
  const auto store = MyResource::assetStore();
  if (!store) return;
  store->addTexture(PICTURE_PICTURES_LOST,
                    Texture::fromSvgData(ImportPicturesCard::svg(all, pictures), store->scaleFactor()));
}

void ImportInfobaseWaitingScreen::showOutcome(std::uint64_t showing, const std::string& picture,
                                              const std::string& message) {
  if (!isStillShowing(showing)) return;
  updateMessage(message);
  showPicture(picture);
}

void ImportInfobaseWaitingScreen::finish(std::uint64_t showing) {
  if (!isStillShowing(showing)) return;
  showOutcome(showing, PICTURE_IMPORT_DONE, TEXT_IMPORT_DONE);
  _showingDone = true;
  QuorAnimator::delayedCall(
      stepName(STEP_DONE),
      [this, showing] {
        // Tested again when the delay ends, because the dialog may have been closed or shown anew
        // in the meantime.
        if (_showingDone && isStillShowing(showing)) closeAll();
      },
      DONE_SECONDS);
}

void ImportInfobaseWaitingScreen::closeAll() {
  // Cleared before the broadcast, so that a close which comes back to this dialog through onHide
  // or forceClose does not enter closeAll a second time.
  _showingDone = false;
  QuorAnimator::deleteDelayedCall(stepName(STEP_DONE));
  fadeOut();
  if (model()) model()->broadcastAction(ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP, "");
}

void ImportInfobaseWaitingScreen::armWatchdog(std::uint64_t showing) {
  QuorAnimator::delayedCall(
      stepName(STEP_WATCHDOG), [this, showing] { onWatchdog(showing); }, WATCHDOG_SECONDS);
}

void ImportInfobaseWaitingScreen::disarmWatchdog() { QuorAnimator::deleteDelayedCall(stepName(STEP_WATCHDOG)); }

void ImportInfobaseWaitingScreen::onWatchdog(std::uint64_t showing) {
  if (!_importing) return;
  DebugLog::log("import: no answer from the worker; the waiting screen lets go");
  // Only the dialog's lock ends here; the worker is not told to stop.
  _importing = false;
  showOutcome(showing, PICTURE_TIMEOUT, TEXT_TIMEOUT);
}

void ImportInfobaseWaitingScreen::onTouch(TouchEvent& event) {
  if (_importing) return;
  DiririzPopup::onTouch(event);
}

// Once the import is done, leaving the dialog leaves the import screen behind it too.
void ImportInfobaseWaitingScreen::onHide() {
  if (_importing) return;
  if (_showingDone) return closeAll();
  fadeOut();
}

void ImportInfobaseWaitingScreen::forceClose() {
  if (_importing) return;
  if (_showingDone) closeAll();
  DiririzPopup::forceClose();
}

}  // namespace ossel
