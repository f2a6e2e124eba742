#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TextFormat.h"
#include "platform/ui/TextEditor.h"

namespace ossel {

class TextField;
class TouchEvent;

// A text field the user types into: a box of width by height points with an
// optional background, a text editor inside the padding and a prompt shown while
// the text is empty. One line, centred across the box; TextArea is the several-line
// kind. Sends the editor's events from itself: "focusIn", "focusOut", Event::CHANGE,
// "softKeyboardActivate", "softKeyboardDeactivate" and "enter".
class TextInput : public DisplayObjectContainer {
 public:
  using EditorFactory = std::function<std::shared_ptr<TextEditor>()>;

  explicit TextInput(double width = 200, double height = 40);
  ~TextInput() override;

  // --- the editor
  [[nodiscard]] const std::shared_ptr<TextEditor>& textEditor() const { return _editor; }
  // Puts a new editor from the factory in place of the current one, keeping the
  // text, format, limits and selection.
  void setTextEditorFactory(EditorFactory factory);

  // --- text
  [[nodiscard]] std::string text() const { return _editor->text(); }
  void setText(const std::string& text) { _editor->setText(text); }
  [[nodiscard]] const std::string& prompt() const { return _prompt; }
  void setPrompt(std::string prompt);
  [[nodiscard]] const TextFormat& textFormat() const { return _editor->textFormat(); }
  void setTextFormat(TextFormat format);
  // The prompt's format; by default the text's, drawn at half opacity.
  void setPromptFormat(std::optional<TextFormat> format);
  // A label drawn in the editor's place while a one-line input has no focus: `fit`
  // gets the label in the editor's box and format and the text, and sets what the
  // label shows (a long text smaller or shortened). Where that differs from the text
  // the label is shown and the editor hidden until the input takes the focus. The
  // text itself never changes. An empty function shows the editor always. The label
  // is fitted when the input is next drawn (or asked about), so that inputs kept off
  // the screen cost nothing.
  using RestingFit = std::function<void(TextField& label, const std::string& text)>;
  void setRestingFit(RestingFit fit);
  [[nodiscard]] const std::shared_ptr<TextField>& restingLabel() const;
  [[nodiscard]] bool showsRestingLabel() const;

  // --- typing
  [[nodiscard]] int maxChars() const { return _editor->maxChars(); }
  void setMaxChars(int maxChars) { _editor->setMaxChars(maxChars); }
  [[nodiscard]] const std::optional<std::string>& restrict() const { return _editor->restrict(); }
  void setRestrict(std::optional<std::string> pattern) { _editor->setRestrict(std::move(pattern)); }
  [[nodiscard]] bool isEditable() const { return _editor->isEditable(); }
  void setEditable(bool editable) { _editor->setEditable(editable); }
  [[nodiscard]] const std::string& softKeyboardType() const { return _editor->softKeyboardType(); }
  void setSoftKeyboardType(std::string type) { _editor->setSoftKeyboardType(std::move(type)); }

  // --- selection and focus
  void selectRange(int beginIndex, int endIndex) { _editor->selectRange(beginIndex, endIndex); }
  void selectAll() { _editor->selectAll(); }
  [[nodiscard]] int selectionBeginIndex() const { return _editor->selectionBeginIndex(); }
  [[nodiscard]] int selectionEndIndex() const { return _editor->selectionEndIndex(); }
  [[nodiscard]] bool hasFocus() const { return _editor->hasFocus(); }
  void setFocus() { _editor->setFocus(); }
  void clearFocus() { _editor->clearFocus(); }

  // --- measuring
  // The character at a point of the input's own space, or -1.
  [[nodiscard]] int getCharIndexAtPoint(double x, double y) const;
  [[nodiscard]] double textWidth() const { return _editor->textWidth(); }
  [[nodiscard]] double textHeight() const { return _editor->textHeight(); }

  // --- box
  void setSize(double width, double height);
  void setWidth(double width) override { setSize(width, _height); }
  void setHeight(double height) override { setSize(_width, height); }
  [[nodiscard]] double boxWidth() const { return _width; }
  [[nodiscard]] double boxHeight() const { return _height; }
  void setPadding(double top, double right, double bottom, double left);
  void setPadding(double all) { setPadding(all, all, all, all); }
  void setBackgroundSkin(std::shared_ptr<DisplayObject> skin);
  // Lays the editor and the prompt out again (after a change the input cannot see).
  void validate();

  [[nodiscard]] Rectangle getBounds(const DisplayObject* targetSpace) const override;
  [[nodiscard]] DisplayObject* hitTest(const Point& localPoint) override;
  void render(const RenderContext& context) override;

 protected:
  // One line (TextInput) or several (TextArea).
  void setMultilineEditing(bool multiline);

 private:
  void attachEditor(const std::shared_ptr<TextEditor>& editor);
  void onTouch(TouchEvent& event);
  void updatePrompt();
  void markRestingLabel();
  void refreshRestingLabel() const;

  double _width;
  double _height;
  double _padding[4] = {0, 0, 0, 0};
  std::shared_ptr<TextEditor> _editor;
  std::shared_ptr<DisplayObject> _background;
  std::shared_ptr<TextField> _promptField;
  std::string _prompt;
  std::optional<TextFormat> _promptFormat;
  std::shared_ptr<TextField> _restingLabel;
  RestingFit _restingFit;
  mutable bool _restingStale = false;
  Point _touchStart;
  std::vector<std::pair<const char*, ListenerId>> _editorListeners;
};

}  // namespace ossel
