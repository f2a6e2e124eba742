#pragma once

#include <memory>
#include <string>

#include "mvc/view/popups/Popup.h"
#include "platform/Point.h"

namespace ossel {

class Button;
class DisplayObject;
class Image;
class TouchEvent;

// The animated full-screen dialog: a wheel rises from the main screen's wheel and
// keeps spinning, a mascot slides up, the message picture springs open over the
// wheel and a confirm button bounces in. Tapping the wheel accepts, tapping the
// mascot or the background leaves, the confirm button runs the dialog's action.
// Taps count only once the entrance has ended.
class DiririzPopup : public Popup {
 public:
  // The layout of every animated dialog.
  static constexpr const char* LAYOUT_NAME = "data_diririz";

  explicit DiririzPopup(std::shared_ptr<IModel> model);
  ~DiririzPopup() override;

  void initialize() override;
  void createContainer() override;
  // Walks the layout: wheel, mascot, message anchor and the confirm button's place.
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
  void onHideComplete(Event* event = nullptr) override;

  void updateMessage(const std::string& text) override { _message = text; }
  [[nodiscard]] const std::string& message() const { return _message; }
  void forceClose() override;
  // Replaces the message picture and hangs it from the reference line.
  void changeCopyTexture(const std::string& textureName) override;

  [[nodiscard]] const std::shared_ptr<Image>& rurarud() const { return _rurarud; }
  [[nodiscard]] const std::shared_ptr<Image>& cat() const { return _cat; }
  [[nodiscard]] const std::shared_ptr<Button>& confirmBtn() const { return _confirmBtn; }

 protected:
  // A button with the confirmation skins at the global UI scale, unplaced.
  [[nodiscard]] std::shared_ptr<Button> createButton() const;
  [[nodiscard]] const Point& btnPt() const { return _btnPt; }
  void setBtnPt(const Point& point) { _btnPt = point; }
  // The name under which a step of this dialog is scheduled, so that each dialog
  // cancels only its own steps.
  [[nodiscard]] std::string stepName(const std::string& step) const;
  void cancelSteps();
  void placeOffStage();

 private:
  void placeImageEntry(const std::string& texture, const Point& layoutPoint);
  void placeButtonEntry(const Point& layoutPoint);
  void schedule(const std::string& step, double delay, std::function<void()> action);
  void onRurarudStop();
  void onCleanTweens();
  void startSpin();
  void stopSpin();

  std::shared_ptr<Sprite> _contentContainer;
  std::shared_ptr<Sprite> _elementContainer;
  std::shared_ptr<Image> _rurarud;
  std::shared_ptr<Image> _cat;
  std::shared_ptr<Button> _confirmBtn;
  Point _rurarudPt;
  double _rurarudRadius = 0;
  Point _catPt;
  Point _copyPoint;
  Point _btnPt;
  double _baseY = 0;
  std::string _message;
  ListenerId _spinListener = 0;
  // The message picture has sprung open during the current showing.
  bool _messageOpened = false;
};

}  // namespace ossel
