#pragma once

#include <memory>
#include <string>
#include <utility>

#include "mvc/view/Component.h"

namespace ossel {

class Quad;
class TextArea;
class TextField;
class vODataObject;

// A jot view (unit type 1): a multi-line note with an edit field and a read text.
class JotComponentOssel : public Component {
 public:
  static constexpr const char* EMPTY_TEXT = "Type...";
  static constexpr int MAX_CHARS = 501;

  explicit JotComponentOssel(std::shared_ptr<IModel> model);
  ~JotComponentOssel() override;

  void initialize() override;
  // For the pool: the read text emptied, "Type..." in the edit field, the pooled id.
  void reset() override;

  // Stores the record; a record (not null) also fills the view.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  // Whether the record is stored; the region of the jot's tray tree; the name of
  // its background picture; the height its tray stacks it by.
  [[nodiscard]] bool isSaved() const { return _isSaved; }
  void setSaved(bool saved) { _isSaved = saved; }
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int region) { _regionId = region; }
  [[nodiscard]] const std::string& bgSkin() const { return _bgSkin; }
  void setBgSkin(std::string skin) { _bgSkin = std::move(skin); }
  [[nodiscard]] double getCorrectHeight() const { return height(); }

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<TextArea>& editField() const { return _editField; }
  [[nodiscard]] const std::shared_ptr<TextField>& readText() const { return _readText; }

 private:
  void buildView();
  void showRecord(const vODataObject& record);

  std::shared_ptr<vODataObject> _data;
  bool _isSaved = false;
  int _regionId = -1;
  std::string _bgSkin;
  std::shared_ptr<Quad> _background;
  std::shared_ptr<TextArea> _editField;
  std::shared_ptr<TextField> _readText;
};

}  // namespace ossel
