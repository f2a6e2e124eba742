#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mvc/view/Component.h"
#include "mvc/view/popups/PopupRequest.h"

namespace ossel {

class Image;
class Quad;

// The base of every popup: its containers, the dimming overlay, the accept and exit
// callbacks, the message picture and the guard that makes a popup ignore touches
// while it animates. The popup manager builds each popup once, keeps it hidden and
// shows it on request.
class Popup : public Component {
 public:
  using Callback = std::function<void()>;

  explicit Popup(std::shared_ptr<IModel> model);
  ~Popup() override;

  // Builds the popup; the base makes its containers and overlay.
  void initialize() override;
  // The root container with the background and controls layers.
  virtual void createContainer();
  // The overlay in the background layer and `top` at the top-left corner.
  virtual void createOverlay();

  // Visible, then scale and alpha to 1 over the popup animation time.
  void onShow() override;
  void onShowComplete(Event* event = nullptr) override;
  // Scale and alpha to 0 over the popup animation time, then invisible.
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override;

  [[nodiscard]] const Callback& acceptCallback() const { return _acceptCallback; }
  void setAcceptCallback(Callback callback) { _acceptCallback = std::move(callback); }
  [[nodiscard]] const Callback& exitCallback() const { return _exitCallback; }
  void setExitCallback(Callback callback) { _exitCallback = std::move(callback); }

  // The request data the manager hands over (the import waiting screen takes its path).
  [[nodiscard]] const PopupRequest& pData() const { return _pData; }
  virtual void setPData(PopupRequest data) { _pData = std::move(data); }

  // The message text is kept, never drawn: the message picture carries the words.
  virtual void updateMessage(const std::string& /*text*/) {}
  [[nodiscard]] const std::string& copyTextureName() const { return _copyTextureName; }
  void setCopyTextureName(std::string name) { _copyTextureName = std::move(name); }
  // Replaces the message picture with one of the named texture at the global UI scale.
  virtual void changeCopyTexture(const std::string& textureName);

  // Hidden at once; the manager calls it right after building the popup.
  virtual void forceStop() { setVisible(false); }
  // Closed at once, without animation.
  virtual void forceClose();

  [[nodiscard]] bool isAnimating() const { return _isAnimating; }
  void setIsAnimating(bool animating) { _isAnimating = animating; }

  [[nodiscard]] const std::shared_ptr<Image>& copyImage() const { return _copyImage; }
  [[nodiscard]] double copyImageFinScale() const { return _copyImageFinScale; }

 protected:
  // The stage size, taken when the popup is made.
  [[nodiscard]] int appWidth() const { return _appWidth; }
  [[nodiscard]] int appHeight() const { return _appHeight; }

  [[nodiscard]] const std::shared_ptr<Sprite>& container() const { return _container; }
  void setRootContainer(std::shared_ptr<Sprite> container) { _container = std::move(container); }
  [[nodiscard]] const std::shared_ptr<Sprite>& bgContainer() const { return _bgContainer; }
  void setBgContainer(std::shared_ptr<Sprite> container) { _bgContainer = std::move(container); }
  [[nodiscard]] const std::shared_ptr<Sprite>& uiContainer() const { return _uiContainer; }
  void setUiContainer(std::shared_ptr<Sprite> container) { _uiContainer = std::move(container); }
  [[nodiscard]] const std::shared_ptr<Quad>& overlay() const { return _overlay; }
  [[nodiscard]] const std::shared_ptr<Quad>& top() const { return _top; }

  // Takes the current message picture off and forgets it.
  void disposeCopyImage();
  void setCopyImage(std::shared_ptr<Image> image, double finalScale);

 private:
  int _appWidth;
  int _appHeight;
  std::shared_ptr<Sprite> _container;
  std::shared_ptr<Sprite> _bgContainer;
  std::shared_ptr<Sprite> _uiContainer;
  std::shared_ptr<Quad> _overlay;
  std::shared_ptr<Quad> _top;
  std::shared_ptr<Image> _copyImage;
  std::string _copyTextureName;
  double _copyImageFinScale = 0;
  Callback _acceptCallback;
  Callback _exitCallback;
  PopupRequest _pData;
  bool _isAnimating = false;
};

}  // namespace ossel
