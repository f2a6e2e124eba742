/*
 * Carries an Infobase export from the confirm tap to a written file and on to a mail. The confirm
 * step sends a worker command, the answer's text is kept in _heldExport, and startMail turns that
 * text into the attachment, either at once or when the send button is tapped. A showing number
 * travels through the callbacks, so an answer that comes after the dialog was left or shown again
 * changes nothing on screen. Both the good and the failed path end in closeLater.
 */
#include "mvc/view/popups/ExportInfobasePopup.h"

#include "lib/QuorAnimator.h"
#include "manager/MailComposerManager.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "workers/OsselWorker.h"

namespace ossel {

namespace {

// The export answer's XML text, or nullopt for "NULL", null or anything that is not XML.
std::optional<std::string> exportedXml(const Value& values) {
  // The answer may come bare or as the first item of an array. An empty array is kept as it is and
  // then fails the string test, so [] gives nullopt without front() being called on it.
  const Value answer = values.is_array() && !values.empty() ? values.front() : values;
  if (!answer.is_string()) return std::nullopt;
  const std::string& text = answer.get_ref<const std::string&>();
  if (!Utils::isValidXML(text)) return std::nullopt;
  return text;
}

}  // namespace

ExportInfobasePopup::ExportInfobasePopup(std::shared_ptr<IModel> model) : DiririzPopup(std::move(model)) {}

void ExportInfobasePopup::initialize() {
  DiririzPopup::initialize();
  // Set after the base initialize, because the new skins are centred on the button point taken
  // from the layout.
  setConfirmSkins(DELETE_SKIN_UP, DELETE_SKIN_DOWN);
  setSendSkins(SEND_SKIN_UP, SEND_SKIN_DOWN);
  top()->setVisible(false);
}

const char* ExportInfobasePopup::messageFor(bool directEmail) { return directEmail ? MESSAGE_EMAIL : MESSAGE_EXPORT; }

const char* ExportInfobasePopup::pictureFor(bool directEmail) { return directEmail ? PICTURE_EMAIL : PICTURE_EXPORT; }

void ExportInfobasePopup::onShow() {
  // Set on each show, since beginWorking hid the buttons in an earlier run and a stored export may
  // have left the send button visible.
  if (confirmBtn()) confirmBtn()->setVisible(true);
  if (sendBtn()) sendBtn()->setVisible(false);
  DiririzPopup::onShow();
}

void ExportInfobasePopup::onButtonConfirm() {
  beginWorking();
  // Both values are fixed at the tap: a later request can change _directEmail and the showing
  // number before the answer arrives.
  const std::uint64_t asked = showing();
  const bool mailAtOnce = _directEmail;
  const bool sent = sendCommand(OsselWorker::EXPORT_FILES, Value::array({false, true}), {},
                                [this, asked, mailAtOnce](const Value& values) {
                                  onExportAnswer(asked, mailAtOnce, values);
                                });
  // No answer will come when nothing was sent, so the waiting picture has to be replaced here.
  if (!sent) failAndClose(asked);
}

void ExportInfobasePopup::onExportAnswer(std::uint64_t showing, bool mailAtOnce, const Value& values) {
  auto xml = exportedXml(values);
  if (!xml) {
    DebugLog::log("ExportInfobasePopup: the export wrote no Infobase");
    return failAndClose(showing);
  }
  // Kept before the showing test, so a late answer still updates heldExport(). A failed export
  // returns earlier and leaves the previous text in place.
  _heldExport = std::move(*xml);
  if (!isStillShowing(showing)) {
    DebugLog::log("ExportInfobasePopup: the export is written; the dialog was left, so no mail opens");
    return;
  }
  if (mailAtOnce) {
    updateMessage(TEXT_READY);
    showPicture(PICTURE_READY);
    return startMail(showing);
  }
  updateMessage(TEXT_STORED);
  showPicture(PICTURE_STORED);
  if (sendBtn()) sendBtn()->setVisible(true);
}

void ExportInfobasePopup::onButtonSend() {
  // Hidden first, so a second tap cannot start a second mail.
  if (sendBtn()) sendBtn()->setVisible(false);
  startMail(showing());
}

void ExportInfobasePopup::startMail(std::uint64_t showing) {
  // The same text as the answer and as "Ossel_Current.xml", from its declaration line on.
  const Bytes bytes(_heldExport.begin(), _heldExport.end());
  // The mail's answer can arrive after the dialog is destroyed; the expired token then keeps the
  // callback from touching this.
  const std::weak_ptr<int> alive = _alive;
  MailComposerManager::getInstance().sendEmailWithAttachment(
      ATTACHMENT_NAME, MAIL_BODY, bytes, [this, alive, showing](const Value& result) {
        if (!alive.expired()) onMailAnswer(showing, result);
      });
}

void ExportInfobasePopup::onMailAnswer(std::uint64_t showing, const Value& result) {
  // RESULT_NULL counts as opened, as RESULT_SUCCESS does; another string, or a value that is no
  // string, leads to the no-mail notice.
  const bool opened = result.is_string() && (result.get<std::string>() == MailComposerManager::RESULT_SUCCESS ||
                                             result.get<std::string>() == MailComposerManager::RESULT_NULL);
  if (!opened) return showNotice(showing, TEXT_NO_MAIL, PICTURE_NO_MAIL);
  closeLater(showing, CLOSE_DELAY);
}

void ExportInfobasePopup::failAndClose(std::uint64_t showing) {
  if (!isStillShowing(showing)) return;
  showFailure(showing);
  closeLater(showing, NOTICE_DELAY);
}

void ExportInfobasePopup::showNotice(std::uint64_t showing, const char* text, const char* picture) {
  if (!isStillShowing(showing)) return;
  updateMessage(text);
  showPicture(picture);
  closeLater(showing, NOTICE_DELAY);
}

void ExportInfobasePopup::closeLater(std::uint64_t showing, double seconds) {
  const std::weak_ptr<int> alive = _alive;
  QuorAnimator::delayedCall(
      stepName(DELAY_CLOSE),
      [this, alive, showing] {
        // closeIfShowing compares the number again after the delay: a dialog shown anew within the
        // 3 s of a notice has a newer number and stays open.
        if (!alive.expired()) closeIfShowing(showing);
      },
      seconds);
}

}  // namespace ossel
