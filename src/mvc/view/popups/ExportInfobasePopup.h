#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mvc/view/popups/DiririzPopup.h"

namespace ossel {

// The dialog behind the Settings rows "Export" and "Email": it asks, has the worker
// write the current Infobase files, keeps the XML that comes back and hands it to the
// mail service as the attachment "ossel_current.xml". "Email" opens the mail at once;
// "Export" offers it with the send button. It closes 0.5 s after the mail's answer;
// a failed export (the failure picture), or a device that cannot send mail, shows a
// picture that says so and closes a few seconds later. Closing it before an answer drops what the answer would
// have started: no mail opens for a dialog the user has left.
class ExportInfobasePopup : public DiririzPopup {
 public:
  static constexpr const char* MESSAGE_EMAIL =
      "This will export all your\nInfobase and email it.\n\nDo you still wish to continue?";
  static constexpr const char* PICTURE_EMAIL = "Messages/message_xml_email";
  static constexpr const char* MESSAGE_EXPORT =
      "This will export all your data\nto an external xml file.\n\nPlease use the Import Settings\n"
      "to use this file.\nDo you still wish to continue?";
  static constexpr const char* PICTURE_EXPORT = "Messages/message_export";
  static constexpr const char* TEXT_READY = "Ready for email!\n\nThank you.";
  static constexpr const char* PICTURE_READY = "Messages/message_email_ready";
  static constexpr const char* TEXT_STORED =
      "Your data is already stored.\nPlease use the Import settings to use them.\n\nThank you.";
  static constexpr const char* PICTURE_STORED = "Messages/message_export_stored";
  static constexpr const char* TEXT_NO_MAIL = "No mail program was found.\nYour Infobase is stored\nin Ossel_Current.xml.";
  static constexpr const char* PICTURE_NO_MAIL = "Messages/message_export_no_mail";
  static constexpr const char* SEND_SKIN_UP = "email_infobase_passive";
  static constexpr const char* SEND_SKIN_DOWN = "email_infobase_active";
  static constexpr const char* ATTACHMENT_NAME = "ossel_current.xml";
  static constexpr const char* MAIL_BODY = "This is an auto generated message.";
  static constexpr const char* DELAY_CLOSE = "delayClose";
  // Seconds from the mail's answer to the close.
  static constexpr double CLOSE_DELAY = 0.5;
  // Seconds a picture that tells of a failure stays before the close.
  static constexpr double NOTICE_DELAY = 3;

  explicit ExportInfobasePopup(std::shared_ptr<IModel> model);

  void initialize() override;
  // The confirm button shows, the send button hides, then the entrance runs.
  void onShow() override;
  void onButtonConfirm() override;
  void onButtonSend() override;
  void onHide() override { DiririzPopup::onHide(); }
  void forceClose() override { DiririzPopup::forceClose(); }

  // True for the row "Email" (mail at once), false for "Export" (set before each show).
  [[nodiscard]] bool directEmail() const { return _directEmail; }
  void setDirectEmail(bool directEmail) { _directEmail = directEmail; }
  // The question and its picture for a request.
  [[nodiscard]] static const char* messageFor(bool directEmail);
  [[nodiscard]] static const char* pictureFor(bool directEmail);
  // The XML of the last export answer that held one.
  [[nodiscard]] const std::string& heldExport() const { return _heldExport; }

 private:
  void onExportAnswer(std::uint64_t showing, bool mailAtOnce, const Value& values);
  void startMail(std::uint64_t showing);
  void onMailAnswer(std::uint64_t showing, const Value& result);
  // The failure picture, then the close after NOTICE_DELAY.
  void failAndClose(std::uint64_t showing);
  // Tells the user with a picture, then closes after NOTICE_DELAY.
  void showNotice(std::uint64_t showing, const char* text, const char* picture);
  void closeLater(std::uint64_t showing, double seconds);

  bool _directEmail = false;
  std::string _heldExport;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
