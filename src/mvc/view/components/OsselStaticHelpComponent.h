#pragma once

#include <memory>

#include "mvc/view/Component.h"

namespace ossel {

class Button;
class Image;
class Quad;
class Sprite;

// The quick help: a small button at the left end of the search bar that opens a
// full-screen help picture over the dimmed scene; the first touch anywhere on the
// picture or beside it closes it again, and nothing beneath receives that touch. The
// component starts transparent and hidden until activateHelp().
class OsselStaticHelpComponent : public Component {
 public:
  static constexpr const char* HELP_TEXTURE = "Help/quick_help";
  static constexpr const char* BUTTON_TEXTURE = "quick_help";
  static constexpr const char* SEARCH_TEXTURE = "search";
  static constexpr double TOP = 80.0 / 1920.0;  // x the stage height
  static constexpr double FADE_SECONDS = 1;
  // The dimming of the scene around the open help picture (the tutorials' own).
  static constexpr double BACKDROP_ALPHA = 0.6;

  explicit OsselStaticHelpComponent(std::shared_ptr<IModel> model);
  ~OsselStaticHelpComponent() override;

  // Builds the button and the help layer, closed, with the component at alpha 0 and hidden.
  void initialize() override;
  // Shows the component and fades it in over 1 s; an open picture stays open.
  void activateHelp();
  [[nodiscard]] bool isStaticHelpOn() const;
  // Closes the picture; the button shows again.
  void hideStaticHelp() { setShown(false); }

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<Button>& button() const { return _button; }
  [[nodiscard]] const std::shared_ptr<Sprite>& helpLayer() const { return _helpLayer; }
  [[nodiscard]] const std::shared_ptr<Image>& helpPicture() const { return _helpPicture; }

 private:
  void setShown(bool shown);

  std::shared_ptr<Sprite> _helpLayer;
  std::shared_ptr<Quad> _backdrop;
  std::shared_ptr<Image> _helpPicture;
  std::shared_ptr<Button> _button;
  bool _shown = false;
};

}  // namespace ossel
