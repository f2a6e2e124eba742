#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mvc/view/popups/DiririzPopup.h"

namespace ossel {

// The last step before an Infobase file replaces the user's data: the animated
// dialog asks, then sends "importData" with the chosen file's URL and holds the whole
// screen (no tap, no back key) until the worker answers. With the new slice list the
// model and the wheel take it, the dialog says the import is done, and DONE_SECONDS
// later (or at the user's tap or back key) every popup closes. A refused or failed import
// shows a picture that says why, and nothing has changed; so does an import that
// gives no sign of life for WATCHDOG_SECONDS, after which the dialog can be closed
// again (a reply that comes later is still taken). An import without its pictures,
// or with pictures it could not restore, says so (naming them) once the wheel shows
// the new slices.
class ImportInfobaseWaitingScreen : public DiririzPopup {
 public:
  static constexpr double WATCHDOG_SECONDS = 60;
  static constexpr const char* PROGRESS_PREFIX = "Processing.\n\n";
  static constexpr const char* PICTURE_TIMEOUT = "Messages/message_import_timeout";
  static constexpr const char* TEXT_TIMEOUT =
      "The import gave no sign of progress for a minute, so Ossel stopped waiting for it.";
  static constexpr const char* TEXT_NO_FILE = "No file was chosen.";
  static constexpr const char* PICTURE_IMPORT_DONE = "Messages/message_import_done";
  static constexpr const char* TEXT_IMPORT_DONE = "Your Infobase is imported!";
  // Drawn for the import that names the pictures it could not restore.
  static constexpr const char* PICTURE_PICTURES_LOST = "Messages/message_import_pictures_lost";
  static constexpr double DONE_SECONDS = 2.5;

  // The picture that tells an import's outcome (a code of ImportOutcome); the
  // general failure picture for a code it does not know.
  [[nodiscard]] static const char* pictureFor(const std::string& outcomeCode);

  explicit ImportInfobaseWaitingScreen(std::shared_ptr<IModel> model);
  ~ImportInfobaseWaitingScreen() override;

  void initialize() override;
  // Takes the chosen file's path from the request.
  void setPData(PopupRequest data) override;
  void onShow() override;
  // Runs the import.
  void onButtonConfirm() override;
  void onTouch(TouchEvent& event) override;
  // A fade of 0.25 s; ignored while the import runs.
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override { DiririzPopup::onHideComplete(event); }
  // Ignored while the import runs, so the back key cannot take the screen away.
  void forceClose() override;

  [[nodiscard]] const std::string& path() const { return _path; }
  [[nodiscard]] bool isImporting() const { return _importing; }
  // The import is done and the dialog says so until every popup closes.
  [[nodiscard]] bool isShowingDone() const { return _showingDone; }

 private:
  void onProgress(std::uint64_t showing, const Value& values);
  void onReply(std::uint64_t showing, const Value& values);
  void drawPicturesCard(bool all, const std::vector<std::string>& pictures);
  void armWatchdog(std::uint64_t showing);
  void disarmWatchdog();
  void onWatchdog(std::uint64_t showing);
  void showOutcome(std::uint64_t showing, const std::string& picture, const std::string& message);
  // Says the import is done, then closes every popup.
  void finish(std::uint64_t showing);
  // The fade of this dialog, and every other popup closes too.
  void closeAll();

  std::string _path;
  bool _importing = false;
  bool _showingDone = false;
};

}  // namespace ossel
