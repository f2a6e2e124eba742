#pragma once

#include <memory>
#include <string>

#include "mvc/view/popups/DiririzPopup.h"
#include "platform/Point.h"

namespace ossel {

class Button;
class Callout;
class ImportInfobaseNavigationComponent;
class Image;
class Sprite;
class TextField;
class TouchEvent;

// The screen on which the user picks the Infobase file to import: a header, the two
// arrows (up a folder, into the first sub-folder) with the current folder's name
// between them, the file navigator, the mascot (hold it for help) and a not-now
// button that slides the screen away. Until the user has dismissed it once, a help
// card lies over everything; its first touch only dismisses it. Choosing a file asks
// for the import waiting screen with the file's path. Of the animated dialog it keeps
// only the layers, the button factory and the animating guard.
class ImportInfobasePopup : public DiririzPopup {
 public:
  static constexpr const char* TEXTURE_HEADER = "import";
  static constexpr const char* TEXTURE_ARROW_LEFT = "arrow_left";
  static constexpr const char* TEXTURE_ARROW_RIGHT = "arrow_right";
  static constexpr const char* TEXTURE_MASCOT = "fennick_big";
  static constexpr const char* TEXTURE_HELP = "Help/infobase_import";
  static constexpr const char* NOT_NOW_SKIN_UP = "not_now_passive";
  static constexpr const char* NOT_NOW_SKIN_DOWN = "not_now_active";
  static constexpr const char* ROW_TEXTURE = "navigator_row";
  // The question of the waiting screen and the picture that carries it.
  static constexpr const char* CONFIRM_MESSAGE =
      "Are you sure you want to import this data?\n\nThis will replace\n\nyour existing Infobase.";
  static constexpr const char* CONFIRM_PICTURE = "Messages/message_import_infobase";
  static constexpr double FADE_SECONDS = 0.25;
  static constexpr double SLIDE_SECONDS = 0.2;

  explicit ImportInfobasePopup(std::shared_ptr<IModel> model);
  ~ImportInfobasePopup() override;

  void initialize() override;
  void onShow() override;
  void onShowComplete(Event* event = nullptr) override;
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override;
  void forceClose() override;
  // The not-now slide.
  void onButtonConfirm() override;

  [[nodiscard]] bool inTransition() const { return _inTransition; }
  [[nodiscard]] const std::shared_ptr<ImportInfobaseNavigationComponent>& navigator() const { return _navigator; }
  [[nodiscard]] const std::shared_ptr<Image>& header() const { return _header; }
  [[nodiscard]] const std::shared_ptr<Button>& leftArrow() const { return _leftArrow; }
  [[nodiscard]] const std::shared_ptr<Button>& rightArrow() const { return _rightArrow; }
  [[nodiscard]] const std::shared_ptr<TextField>& folderCaption() const { return _folderCaption; }
  [[nodiscard]] const std::shared_ptr<Image>& mascot() const { return _mascot; }
  [[nodiscard]] const std::shared_ptr<Button>& notNowButton() const { return _notNow; }
  [[nodiscard]] const std::shared_ptr<Sprite>& helpOverlay() const { return _helpOverlay; }
  [[nodiscard]] const std::shared_ptr<DisplayObject>& calloutAnchor() const { return _calloutAnchor; }
  // The mascot's help while a finger holds the mascot; null otherwise.
  [[nodiscard]] const std::shared_ptr<Callout>& callout() const { return _callout; }

 private:
  void buildBackground();
  void buildHeaderAndArrows();
  void buildMascot();
  void buildNotNow();
  void buildNavigator();
  void buildHelpOverlay();
  [[nodiscard]] Point buttonPoint() const;
  [[nodiscard]] std::shared_ptr<Button> makeArrow(const char* texture, const char* name);

  void onMascotTouch(TouchEvent& event);
  void closeCallout();
  void onHelpTouch(TouchEvent& event);
  void showHelpAsStored();
  void onFileChosen(const std::string& path);
  void showFolderName(const std::string& folder);
  // Closed: transparent, hidden, at home, the navigator back in the Infobase folder.
  void endClosed();
  void setControlsTouchable(bool touchable);

  std::shared_ptr<Image> _header;
  std::shared_ptr<Button> _leftArrow;
  std::shared_ptr<Button> _rightArrow;
  std::shared_ptr<TextField> _folderCaption;
  std::shared_ptr<Image> _mascot;
  std::shared_ptr<Button> _notNow;
  std::shared_ptr<ImportInfobaseNavigationComponent> _navigator;
  std::shared_ptr<Sprite> _helpOverlay;
  std::shared_ptr<DisplayObject> _calloutAnchor;
  std::shared_ptr<Callout> _callout;
  Point _home;
  bool _inTransition = false;
  bool _built = false;
};

}  // namespace ossel
