#pragma once

#include <memory>
#include <string>

#include "mvc/view/Component.h"

namespace ossel {

class Image;
class Quad;
class Sprite;
class TextField;
class TextInput;
class TouchEvent;

// The search bar at the top of the start scene: the bar with its keyword field and
// "Not Found!" label, and at its right end the eye that shows and hides the bar. The
// bar fades in and out; while hidden a cover takes the touches on its area. It tells
// its parent when it starts to show ("searchVisibleOn") and to hide
// ("searchVisibleOff"). The keyword search itself is the search controller's
// (OsselSearchController). The first time the bar has finished showing while
// tutorials are on, it asks for the search tutorial.
class OsselSearchComponent : public Component {
 public:
  static constexpr const char* SEARCH_VISIBLE_ON = "searchVisibleOn";
  static constexpr const char* SEARCH_VISIBLE_OFF = "searchVisibleOff";
  static constexpr const char* BAR_TEXTURE = "search";
  static constexpr const char* EYE_TEXTURE = "brivet_shadow";
  static constexpr const char* RESTING_TEXT = "Search...";
  static constexpr const char* NOT_FOUND_TEXT = "Not Found!";
  static constexpr double FADE_SECONDS = 0.5;
  static constexpr double EYE_SECONDS = 1;
  static constexpr double EYE_DIM_ALPHA = 0.6;

  explicit OsselSearchComponent(std::shared_ptr<IModel> model);
  ~OsselSearchComponent() override;

  // Builds the bar hidden, with the eye invisible until activateSearch(), and its
  // controller.
  void initialize() override;
  // Brings the eye in over 1 s; until then it takes no touches.
  void activateSearch();
  // Hides the bar and keeps the toggle; ends a search whose descent is still due.
  void hideSearch();
  // Hides the bar, turns the toggle off and dims the eye.
  void forceHideSearch();
  // True while the keyword field is visible (from the end of a show fade to the end
  // of a hide fade).
  [[nodiscard]] bool isSearchOn() const;
  void clearAnimations() { _isAnimating = false; }
  // Ends a missed search 1.2 s after the miss: the toggle stored again, the search
  // state cleared and the eye back at rest; the shortened keyword and "Not Found!"
  // stay until the field is focused or the bar hides.
  void searchFail();
  void setNotFoundText(const std::string& text);

  [[nodiscard]] bool searchAllowed() const { return _searchAllowed; }
  void setSearchAllowed(bool allowed) { _searchAllowed = allowed; }
  [[nodiscard]] bool isAnimating() const { return _isAnimating; }
  [[nodiscard]] bool hasTransition() const { return _hasTransition; }

  // The bar's size on the stage.
  [[nodiscard]] double barWidth() const;
  [[nodiscard]] double barHeight() const;
  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<TextInput>& textInput() const { return _textInput; }
  [[nodiscard]] const std::shared_ptr<TextField>& notFoundText() const { return _notFoundText; }
  [[nodiscard]] const std::shared_ptr<Image>& eye() const { return _eye; }
  [[nodiscard]] const std::shared_ptr<Sprite>& bar() const { return _barGroup; }

 private:
  void buildBar();
  void buildEye();
  void onEyeTouch(TouchEvent& event);
  void show();
  void hide();
  void fadeTo(int target);
  void onFadeEnd();
  void requestSearchTutorial();
  void restEye();
  void storeToggle() const;

  std::shared_ptr<Sprite> _barGroup;
  std::shared_ptr<Image> _bar;
  std::shared_ptr<TextInput> _textInput;
  std::shared_ptr<TextField> _notFoundText;
  std::shared_ptr<Quad> _cover;
  std::shared_ptr<Image> _eye;
  double _eyeRestX = 0;
  double _eyeRestY = 0;
  // The toggle starts off at every start, as the bar does (hidden, eye dimmed), so the
  // first tap on the eye always opens the bar; the stored value is only written.
  bool _searchAllowed = false;
  int _shownTarget = 0;
  bool _isAnimating = false;
  bool _hasTransition = false;
};

}  // namespace ossel
