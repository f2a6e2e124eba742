#pragma once

#include <memory>

#include "mvc/view/Component.h"

namespace ossel {

class Quad;
class TextField;
class TextInput;
class vODataObject;

// A snippet view (unit type 2): a one-line entry with its price; it also shows the
// rows of the Settings slice.
class SnippetComponentOssel : public Component {
 public:
  explicit SnippetComponentOssel(std::shared_ptr<IModel> model);
  ~SnippetComponentOssel() override;

  void initialize() override;
  // Clears the flags and sets the id back to the pooled value.
  void reset() override;

  // Stores the record; a record (not null) also fills the view.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  [[nodiscard]] bool asSettings() const { return _asSettings; }
  void setAsSettings(bool asSettings) { _asSettings = asSettings; }
  [[nodiscard]] bool isSaved() const { return _isSaved; }
  void setSaved(bool saved) { _isSaved = saved; }
  [[nodiscard]] bool isSelected() const { return _isSelected; }
  void setSelected(bool selected) { _isSelected = selected; }
  [[nodiscard]] bool isToggle() const { return _isToggle; }
  void setToggle(bool toggle) { _isToggle = toggle; }
  // The region of the snippet's tray tree, copied into its record when it is saved.
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int region) { _regionId = region; }
  // Sets the selection and shows it.
  void forceUpdateStateChange(bool selected) { setSelected(selected); }

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<TextInput>& nameField() const { return _nameField; }
  [[nodiscard]] const std::shared_ptr<TextField>& priceText() const { return _priceText; }

 private:
  void buildView();
  void showRecord(const vODataObject& record);

  std::shared_ptr<vODataObject> _data;
  bool _asSettings = false;
  bool _isSaved = false;
  bool _isSelected = false;
  bool _isToggle = false;
  int _regionId = -1;
  std::shared_ptr<Quad> _background;
  std::shared_ptr<TextInput> _nameField;
  std::shared_ptr<TextField> _priceText;
};

}  // namespace ossel
