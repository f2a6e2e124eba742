#pragma once

#include <memory>
#include <string>

#include "mvc/view/Component.h"

namespace ossel {

class CustomTextFieldTextEditor;
class Image;
class JotComponentOsselController;
class ScrollContainer;
class TextArea;
class TextField;
class vODataObject;

// A jot view (unit type 1): a note of up to 500 characters on a card of its slice's
// colour, read in a scroller and edited in place. Its controller takes the touches,
// the edit, the lift above the keyboard and the saves.
//
// Events to the parent (the tray), not bubbling, the view as the event's target:
// "componentSaved" after each save and "componentDelete" once it is deleted.
class JotComponentOssel : public Component {
 public:
  static constexpr const char* EMPTY_TEXT = "Type...";
  // The edit field takes one character more than a jot keeps, so that the limit
  // check sees the 501st.
  static constexpr int MAX_CHARS = 501;
  static constexpr int MAX_LENGTH = 500;
  static constexpr const char* DEFAULT_SKIN = "jot_light_0";
  static constexpr const char* SKIN_PREFIX = "jot_light_";
  static constexpr const char* MAX_JOTS_MESSAGE = "You have reached\nthe maximum characters for this Jot.";
  static constexpr const char* MAX_JOTS_TEXTURE = "Messages/message_max_jots";

  explicit JotComponentOssel(std::shared_ptr<IModel> model);
  ~JotComponentOssel() override;

  void initialize() override;
  // For the pool: the read text emptied, "Type..." in the edit field, the pooled id;
  // the answers still due to the earlier use are dropped and any edit ends.
  void reset() override;
  // Moves the view and makes its place the controller's home point.
  void relocate(double xx, double yy) override;
  // Tells the tray that the jot is deleted ("componentDelete").
  void onDelete() override;

  // Shows the record: its text to read, or the blank card; null is only stored.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  [[nodiscard]] bool isSaved() const { return _isSaved; }
  void setSaved(bool saved) { _isSaved = saved; }
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int regionId) { _regionId = regionId; }
  // The card's picture, "jot_light_" and the slice index.
  [[nodiscard]] const std::string& bgSkin() const { return _bgSkin; }
  void setBgSkin(const std::string& textureName);

  // Opens the edit field for typing, at once or once it is on the stage.
  void autoFocus();
  // Sends "componentSaved".
  void savedData();
  // The card's height; the tray stacks its items by it.
  [[nodiscard]] double getCorrectHeight() const;
  [[nodiscard]] static int getMaxChars() { return MAX_CHARS; }
  // True for a length (in characters) a jot may hold; past that it tells the user and
  // answers false.
  bool allowType(int length);
  // False after asking for the delete tutorial (the delete must not go on), else true.
  bool hasDeleteTutorial();

  // Sizes the read text to its text (half the card at least, the stage at most).
  void fitReadText();
  // Shows the read text in its scroller, or the edit field alone.
  void showReading(bool reading);

  // The parts; null before initialize().
  [[nodiscard]] const std::shared_ptr<TextArea>& editField() const { return _editField; }
  [[nodiscard]] const std::shared_ptr<CustomTextFieldTextEditor>& textEditor() const { return _textEditor; }
  [[nodiscard]] const std::shared_ptr<TextField>& readText() const { return _readText; }
  [[nodiscard]] const std::shared_ptr<ScrollContainer>& readScroller() const { return _readScroller; }
  [[nodiscard]] const std::shared_ptr<Image>& background() const { return _background; }
  [[nodiscard]] JotComponentOsselController* jotController() const;

 private:
  void buildView();
  void showRecord(const vODataObject& record);

  std::shared_ptr<vODataObject> _data;
  bool _isSaved = false;
  int _regionId = -1;
  std::string _bgSkin = DEFAULT_SKIN;
  ListenerId _focusOnStage = 0;
  std::shared_ptr<Image> _background;
  std::shared_ptr<Image> _shadow;
  std::shared_ptr<TextArea> _editField;
  std::shared_ptr<CustomTextFieldTextEditor> _textEditor;
  std::shared_ptr<ScrollContainer> _readScroller;
  std::shared_ptr<TextField> _readText;
};

}  // namespace ossel
