#pragma once

#include <memory>
#include <string>

#include "mvc/view/Component.h"
#include "platform/display/Rectangle.h"

namespace ossel {

class CustomTextFieldTextEditor;
class Image;
class Quad;
class SnippetComponentOsselController;
class TextInput;
class vODataObject;

// A snippet view (unit type 2): a one-line entry with its price, counted in its
// tray's tally while it is selected; it also shows the rows of the Settings slice,
// without a price. Its controller takes the touches, the edits and the saves.
//
// Events to the parent (the tray), none bubbling, the view as the event's target:
// "componentSaved" after the first save, "componentSavedPrice" after a price save,
// "snipSelection" after every save and "componentDelete" once it is deleted.
class SnippetComponentOssel : public Component {
 public:
  static constexpr const char* EMPTY_TEXT = "Type...";
  static constexpr const char* BACKGROUND_TEXTURE = "snip";
  static constexpr const char* SHADOW_TEXTURE = "shadow_snip";
  // The characters the price field accepts while it shows an amount.
  static constexpr const char* PRICE_CHARACTERS = "0-9.$KMBT,";
  static constexpr double TEXT_MARGIN = 6;
  static constexpr double PRICE_MARGIN = 5;

  explicit SnippetComponentOssel(std::shared_ptr<IModel> model);
  ~SnippetComponentOssel() override;

  void initialize() override;
  // For the pool: flags cleared, the price field shown faintly, the pooled id; the
  // answers still due to the earlier use are dropped and any edit ends.
  void reset() override;
  // Moves the view and clears its controller's gesture state.
  void relocate(double xx, double yy) override;
  // Tells the tray that the snippet is deleted ("componentDelete").
  void onDelete() override;

  // Applies the record to the fields and looks; null is only stored.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  // The selection flag alone: true counts the snippet in the tally.
  [[nodiscard]] bool isSelected() const { return _isSelected; }
  void setSelected(bool selected) { _isSelected = selected; }
  // The selection flag with its look.
  void forceUpdateStateChange(bool selected);
  [[nodiscard]] bool isSaved() const { return _isSaved; }
  void setSaved(bool saved) { _isSaved = saved; }
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int regionId) { _regionId = regionId; }
  [[nodiscard]] bool isToggle() const { return _isToggle; }
  void setToggle(bool toggle) { _isToggle = toggle; }
  [[nodiscard]] bool asSettings() const { return _asSettings; }
  void setAsSettings(bool asSettings) { _asSettings = asSettings; }

  // Re-lays the price field out and sends "snipSelection".
  void priceRecompute();
  // Sends "componentSavedPrice".
  void setPrice();
  // Sends "componentSaved", then asks for the tally tutorial when it is due.
  void savedData();
  void computeSnippetSpace();
  // False after asking for the delete tutorial (the delete must not go on), else true.
  bool hasDeleteTutorial();
  // Opens the text field of a new snippet for typing, at once or once it is on the stage.
  void autoFocus();

  // The price display: "$" faintly without a price, else the abbreviated amount.
  void showPrice(double price);
  // The look of a selection state on an ordinary snippet.
  void applySelectionLook(bool selected);

  // The parts; null before initialize().
  [[nodiscard]] const std::shared_ptr<TextInput>& snippetInput() const { return _snippetInput; }
  [[nodiscard]] const std::shared_ptr<TextInput>& priceInput() const { return _priceInput; }
  [[nodiscard]] const std::shared_ptr<Quad>& hiderTop() const { return _hiderTop; }
  [[nodiscard]] const std::shared_ptr<CustomTextFieldTextEditor>& snipTextRenderer() const { return _snipTextRenderer; }
  [[nodiscard]] const std::shared_ptr<CustomTextFieldTextEditor>& priceTextRenderer() const {
    return _priceTextRenderer;
  }
  // Earlier names of the two fields.
  [[nodiscard]] const std::shared_ptr<TextInput>& nameField() const { return _snippetInput; }
  [[nodiscard]] const std::shared_ptr<TextInput>& priceText() const { return _priceInput; }
  [[nodiscard]] SnippetComponentOsselController* snippetController() const;

  // The fields' boxes in the view's own space.
  [[nodiscard]] Rectangle textFieldArea() const;
  [[nodiscard]] Rectangle priceFieldArea() const;

 private:
  void buildView();
  void buildFields(double backgroundHeight);
  void showRecord(const vODataObject& record);
  void showSettingsRow(const vODataObject& record);
  void setTextWidth(double width);
  void requestTallyTutorial();

  std::shared_ptr<vODataObject> _data;
  bool _isSelected = false;
  bool _isSaved = false;
  int _regionId = -1;
  bool _isToggle = false;
  bool _asSettings = false;
  double _standardTextWidth = 0;
  double _priceWidth = 0;
  ListenerId _focusOnStage = 0;
  std::shared_ptr<Image> _background;
  std::shared_ptr<Image> _shadow;
  std::shared_ptr<TextInput> _snippetInput;
  std::shared_ptr<TextInput> _priceInput;
  std::shared_ptr<CustomTextFieldTextEditor> _snipTextRenderer;
  std::shared_ptr<CustomTextFieldTextEditor> _priceTextRenderer;
  std::shared_ptr<Quad> _hiderTop;
};

}  // namespace ossel
