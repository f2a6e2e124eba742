#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mvc/model/IModel.h"
#include "mvc/view/popups/Popup.h"
#include "platform/Point.h"
#include "platform/Value.h"

namespace ossel {

class Button;
class DisplayObject;
class Image;
class MyResource;
class TouchEvent;
class WorkerManager;

// The animated full-screen dialog: a wheel rises from the main screen's wheel and
// keeps spinning, a mascot slides up, the message picture springs open over the
// wheel and a confirm button bounces in. Tapping the wheel accepts, tapping the
// mascot or the background leaves, the confirm button runs the dialog's action.
// Taps count only once the entrance has ended, and only when the finger lifts on the
// element it went down on without having moved more than TAP_SLOP.
class DiririzPopup : public Popup {
 public:
  // The layout of every animated dialog.
  static constexpr const char* LAYOUT_NAME = "data_diririz";

  // Dialog types; requests pass the bare numbers and only the delete dialog reads them.
  static constexpr int TYPE_DELETION = 1;
  static constexpr int TYPE_EXPORT_INFOBASE = 2;
  static constexpr int TYPE_IMPORT_INFOBASE = 3;
  static constexpr int TYPE_RESTORE_INFOBASE = 4;
  static constexpr int TYPE_DELETION_TABS = 5;
  static constexpr int TYPE_DELETION_SUBTABS = 6;
  static constexpr int TYPE_DELETION_SNIPPETS = 7;
  static constexpr int TYPE_DELETION_JOTS = 8;
  static constexpr int TYPE_DELETION_PIXIE = 9;
  static constexpr int TYPE_DELETION_DOMAINS = 10;

  // How far (stage points) a finger may travel between going down and lifting for
  // the touch to count as a tap.
  static constexpr double TAP_SLOP = 40;
  // Radians the wheel turns on every displayed frame.
  static constexpr double SPIN_PER_FRAME = 0.02;
  // The pictures a dialog shows while the worker runs and when it has failed.
  static constexpr const char* PICTURE_WAITING = "Messages/message_waiting";
  static constexpr const char* PICTURE_FAILED = "Messages/message_failed";
  static constexpr const char* PICTURE_DONE = "Messages/message_done";
  // The confirmation skins, with which the confirm button is built.
  static constexpr const char* CONFIRMATION_SKIN_UP = "confirmation_passive";
  static constexpr const char* CONFIRMATION_SKIN_DOWN = "confirmation_active";
  // The confirm skins of the Infobase dialogs (delete, restore, export, import).
  static constexpr const char* DELETE_SKIN_UP = "button_delete";
  static constexpr const char* DELETE_SKIN_DOWN = "button_delete_down";
  // The message text while a dialog waits for the worker, and after a failure.
  static constexpr const char* TEXT_PROCESSING = "Processing.  Please wait...";
  static constexpr const char* TEXT_FAILED = "Sorry, that did not work.\nPlease try again.";

  explicit DiririzPopup(std::shared_ptr<IModel> model);
  ~DiririzPopup() override;

  void initialize() override;
  void createContainer() override;
  // Walks the layout: wheel, mascot, message anchor and the buttons' place.
  virtual void createUI();
  virtual void onTouch(TouchEvent& event);
  virtual void onButtonSend() {}
  // The accept callback, then onHide.
  virtual void onButtonConfirm();
  // "rurarud": accept; "background" or "cat": exit; each followed by onHide.
  void executeTouches(const std::string& name);

  void onShow() override;
  void onShowComplete(Event* event = nullptr) override;
  virtual void showTextContents();
  virtual void finalAnimation() {}
  virtual void showOtherContents();
  virtual void onFinAllAnimations();
  // Closes at once.
  void onHide() override;
  // The end of a fading exit: back to the built-and-hidden state.
  void onHideComplete(Event* event = nullptr) override;
  // One frame of the wheel's spin.
  void onEnterFrame();

  void updateMessage(const std::string& text) override { _message = text; }
  [[nodiscard]] const std::string& message() const { return _message; }
  void forceClose() override;
  // Replaces the message picture and hangs it from the reference line; the picture
  // is drawn off the main thread at the display's density meanwhile (it shows only
  // when the wheel stops).
  void changeCopyTexture(const std::string& textureName) override;
  // Starts drawing, off the main thread, the pictures every entrance shows from its
  // first frame (the wheel and the mascot), at `density` (display pixels per point),
  // so that the first dialog opens as quickly as the later ones. Nothing when the
  // density is unknown (0).
  void drawPicturesAhead(double density) const;

  [[nodiscard]] const std::shared_ptr<Image>& rurarud() const { return _rurarud; }
  [[nodiscard]] const std::shared_ptr<Image>& cat() const { return _cat; }
  [[nodiscard]] const std::shared_ptr<Button>& confirmBtn() const { return _confirmBtn; }
  [[nodiscard]] const std::shared_ptr<Button>& sendBtn() const { return _sendBtn; }
  // The layout points and the reference line from which the message picture hangs.
  [[nodiscard]] const Point& rurarudPt() const { return _rurarudPt; }
  [[nodiscard]] const Point& catPt() const { return _catPt; }
  [[nodiscard]] const Point& btnPt() const { return _btnPt; }
  [[nodiscard]] const Point& copyPoint() const { return _copyPoint; }
  [[nodiscard]] double baseY() const { return _baseY; }
  [[nodiscard]] bool isSpinning() const { return _spinListener != 0; }

 protected:
  using ReplyHandler = std::function<void(const Value& values)>;

  // A button of the given skins at the global UI scale, unplaced; its label (none is
  // set) would be drawn in the semibold face in textColor.
  [[nodiscard]] std::shared_ptr<Button> createButton(std::uint32_t textColor = 0,
                                                     const std::string& upSkin = CONFIRMATION_SKIN_UP,
                                                     const std::string& downSkin = CONFIRMATION_SKIN_DOWN) const;
  // New skins for the confirm (or send) button, centred again on the layout's button point.
  void setConfirmSkins(const std::string& upSkin, const std::string& downSkin);
  void setSendSkins(const std::string& upSkin, const std::string& downSkin);
  void setBtnPt(const Point& point) { _btnPt = point; }
  // The share of the picture's height between the reference line and its centre.
  [[nodiscard]] virtual double copyHangShare() const { return 0.5; }

  // The name under which a step of this dialog is scheduled, so that each dialog
  // cancels only its own steps.
  [[nodiscard]] std::string stepName(const std::string& step) const;
  void cancelSteps();
  // Every pending step and every tween of the dialog's parts.
  void cancelEntrance();
  void placeOffStage();

  // The fading exit: taps blocked and the spin stopped at once, the pending steps
  // cancelled, then a 0.25 s fade after which onHideComplete runs.
  void fadeOut();
  [[nodiscard]] bool isFadingOut() const { return _fadingOut; }

  // A number that changes at every show; a reply that carries an older one belongs to
  // a showing the user has left.
  [[nodiscard]] std::uint64_t showing() const { return _showing; }
  // True while the dialog still shows the showing the number was taken in: on the
  // popup layer, visible and not shown again since.
  [[nodiscard]] bool isStillShowing(std::uint64_t showing) const;

  [[nodiscard]] const std::shared_ptr<WorkerManager>& workerManager() const { return _workerManager; }
  // Sends the worker command with its arguments (an array); the handlers are dropped
  // once the dialog is gone. False when the worker does not run (nothing was sent).
  bool sendCommand(const std::string& name, Value arguments, ReplyHandler progress, ReplyHandler answer);
  // sendCommand of dataQuery(action[, payload]).
  bool sendDataQuery(const std::string& action, const Value& payload, ReplyHandler progress,
                     ReplyHandler answer);
  // Replaces the model's slice list and tells the wheel.
  void publishDomainList(UnitList domains, const std::string& message = "");
  // Swaps the message picture while the dialog is up and springs it open.
  void showPicture(const std::string& textureName);

  // The steps of a dialog that runs a worker action. beginWorking hides the buttons
  // and shows the waiting picture; the others act only while the dialog still shows
  // the showing in which the action began, so a late reply never touches a dialog the
  // user has left or that serves a newer request.
  void beginWorking();
  void showFailure(std::uint64_t showing);
  void closeIfShowing(std::uint64_t showing);
  // Asks for the slice list; with it, the model and the wheel take it and the dialog
  // closes; without it, the failure picture shows.
  void refreshSlicesThenClose(std::uint64_t showing);

 private:
  struct PressedTouch {
    std::string element;
    Point start;
  };

  void placeImageEntry(const std::string& texture, const Point& layoutPoint);
  void placeButtonEntry(const Point& layoutPoint);
  void centreOnButtonPoint(Button& button) const;
  void schedule(const std::string& step, double delay, std::function<void()> action);
  void onRurarudStop();
  void onCleanTweens();
  void startSpin();
  void stopSpin();
  void resetMessagePicture();
  // The element a display object belongs to: "confirmBtn", "sendBtn", "rurarud",
  // "cat", "background", or "" for the rest (the message picture).
  [[nodiscard]] std::string elementOf(const DisplayObject* object) const;
  void routeTap(const std::string& element);

  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<Sprite> _contentContainer;
  std::shared_ptr<Sprite> _elementContainer;
  std::shared_ptr<Image> _rurarud;
  std::shared_ptr<Image> _cat;
  std::shared_ptr<Button> _confirmBtn;
  std::shared_ptr<Button> _sendBtn;
  Point _rurarudPt;
  double _rurarudRadius = 0;
  Point _catPt;
  Point _copyPoint;
  Point _buttonEntryPt;
  Point _btnPt;
  double _baseY = 0;
  std::string _message;
  ListenerId _spinListener = 0;
  std::map<int, PressedTouch> _pressed;  // by touch id
  std::uint64_t _showing = 0;
  // The message picture has sprung open during the current showing.
  bool _messageOpened = false;
  bool _fadingOut = false;
  // Checked by worker replies, which may arrive after the dialog is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
