#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"

namespace ossel {

class Image;
class Sprite;
class TextField;
class TextInput;
class vODataObject;

// A tray or sub-tray view (unit type 0): the tray picture with its name field and
// price text, and the child area that holds its snippets, jots and photo group.
// Its controller starts asleep; an asleep tray ignores touches and model actions.
class TrayComponent : public Component {
 public:
  static constexpr const char* EMPTY_NAME = "Type...";

  explicit TrayComponent(std::shared_ptr<IModel> model);
  ~TrayComponent() override;

  // Builds the view and its controller, which starts asleep.
  void initialize() override;
  // Back to a blank tray: counts, flags and texts cleared, and every child view reset
  // and handed back to its own pool.
  void reset() override;

  // Stores the record only; null is allowed.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  // Puts the controller to sleep or wakes it.
  void setSleep(bool sleep);
  [[nodiscard]] bool sleep() const;

  // Places a snippet, jot or photo group in the child area.
  void addItem(const std::shared_ptr<Component>& item);
  // The child views, in display order.
  [[nodiscard]] std::vector<std::shared_ptr<Component>> items() const;
  [[nodiscard]] const std::vector<int>& childIds() const { return _childIds; }

  [[nodiscard]] int snippetCount() const { return _snippetCount; }
  [[nodiscard]] int jotCount() const { return _jotCount; }
  [[nodiscard]] int pixiesCount() const { return _pixiesCount; }
  [[nodiscard]] int layerIndex() const { return _layerIndex; }
  void setLayerIndex(int index) { _layerIndex = index; }
  [[nodiscard]] bool hasPixies() const { return _hasPixies; }
  [[nodiscard]] bool hasSubTrays() const { return _hasSubTrays; }
  [[nodiscard]] bool isSelected() const { return _isSelected; }
  [[nodiscard]] bool isSaved() const { return _isSaved; }
  void setSaved(bool saved) { _isSaved = saved; }
  [[nodiscard]] bool asSubTray() const { return _asSubTray; }
  void setAsSubTray(bool asSubTray) { _asSubTray = asSubTray; }

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<TextInput>& nameField() const { return _nameField; }
  [[nodiscard]] const std::shared_ptr<TextField>& priceText() const { return _priceText; }

 private:
  void onModelAction(const std::string& action, const std::string& message, const std::any& dataObject);
  void buildView();
  void returnItemsToPools();

  ModelSubscription _modelSubscription;
  std::shared_ptr<vODataObject> _data;
  int _snippetCount = 0;
  int _jotCount = 0;
  int _pixiesCount = 0;
  int _layerIndex = -1;
  bool _hasPixies = false;
  bool _hasSubTrays = false;
  bool _isSelected = false;
  bool _isSaved = false;
  bool _asSubTray = false;
  std::vector<int> _childIds;
  std::shared_ptr<Image> _background;
  std::shared_ptr<TextInput> _nameField;
  std::shared_ptr<TextField> _priceText;
  std::shared_ptr<Sprite> _childArea;
};

}  // namespace ossel
