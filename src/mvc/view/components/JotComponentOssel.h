#pragma once

#include <memory>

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

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<TextArea>& editField() const { return _editField; }
  [[nodiscard]] const std::shared_ptr<TextField>& readText() const { return _readText; }

 private:
  void buildView();
  void showRecord(const vODataObject& record);

  std::shared_ptr<vODataObject> _data;
  std::shared_ptr<Quad> _background;
  std::shared_ptr<TextArea> _editField;
  std::shared_ptr<TextField> _readText;
};

}  // namespace ossel
