#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/TextFormat.h"
#include "platform/ui/TextRestrict.h"

namespace ossel {

class KeyboardEvent;
class TouchEvent;
class TextLineLayout;

// The editing core of the text controls: text in a box of width by height points in
// one of the registered faces, a caret and a selection, typing from the window (the
// stage's key events while it has the focus) or from code, and the character at a
// point. One line, or several with wrapping at word boundaries.
//
// Events, sent on the editor itself (TextInput passes them on): "focusIn", then
// "softKeyboardActivate" when it takes the focus; "focusOut", then
// "softKeyboardDeactivate" when it loses it (the keyboard events carry
// {"height": SoftKeyboard::height()}); Event::CHANGE after every change of the text;
// "enter" for the Return key of a one-line editor.
//
// Indexes count UTF-16 units of the text, as the platform's text fields do.
class TextEditor : public DisplayObject {
 public:
  static constexpr const char* FOCUS_IN = "focusIn";
  static constexpr const char* FOCUS_OUT = "focusOut";
  static constexpr const char* SOFT_KEYBOARD_ACTIVATE = "softKeyboardActivate";
  static constexpr const char* SOFT_KEYBOARD_DEACTIVATE = "softKeyboardDeactivate";
  static constexpr const char* ENTER = "enter";

  explicit TextEditor(double width = 200, double height = 40);
  ~TextEditor() override;

  // --- text and look
  [[nodiscard]] std::string text() const;
  // Shows the text whole (the character limit and the allowed set bind typing only)
  // and sends Event::CHANGE when it differs. The caret goes to the end.
  void setText(const std::string& text);
  // UTF-16 units, the unit of every index.
  [[nodiscard]] int length() const;
  // Characters as the user sees them (see TextCharacters), the unit of the limit.
  [[nodiscard]] int characterCount() const;
  [[nodiscard]] const TextFormat& textFormat() const { return _format; }
  void setTextFormat(TextFormat format);
  [[nodiscard]] bool multiline() const { return _multiline; }
  void setMultiline(bool multiline);
  // Wrapping at word boundaries within the box (several lines only).
  [[nodiscard]] bool wordWrap() const { return _wordWrap; }
  void setWordWrap(bool wrap);
  // The box; setWidth/setHeight resize it and do not scale the text.
  [[nodiscard]] double boxWidth() const { return _width; }
  [[nodiscard]] double boxHeight() const { return _height; }
  void setSize(double width, double height);
  [[nodiscard]] double width() const override;
  [[nodiscard]] double height() const override;
  void setWidth(double width) override;
  void setHeight(double height) override;

  // --- what typing may do
  [[nodiscard]] bool isEditable() const { return _editable; }
  void setEditable(bool editable);
  // At most this many characters (not UTF-16 units) can be typed; 0 means no limit.
  [[nodiscard]] int maxChars() const { return _maxChars; }
  void setMaxChars(int maxChars);
  // The characters that typing accepts (see TextRestrict); none: every character.
  [[nodiscard]] const std::optional<std::string>& restrict() const { return _restrict.pattern(); }
  void setRestrict(std::optional<std::string> pattern);
  // "default", "number", ... : the kind of soft keyboard asked for.
  [[nodiscard]] const std::string& softKeyboardType() const { return _softKeyboardType; }
  void setSoftKeyboardType(std::string type) { _softKeyboardType = std::move(type); }

  // --- selection; begin == end is a bare caret
  [[nodiscard]] int selectionBeginIndex() const;
  [[nodiscard]] int selectionEndIndex() const;
  [[nodiscard]] int caretIndex() const { return _caret; }
  // Clamped to the text; the caret goes to `endIndex`.
  void selectRange(int beginIndex, int endIndex);
  void selectAll();
  // Shows the selection also while the editor has no focus (off by default).
  [[nodiscard]] bool alwaysShowSelection() const { return _alwaysShowSelection; }
  void setAlwaysShowSelection(bool show);

  // --- focus (one editor at a time has it; see FocusManager)
  [[nodiscard]] bool hasFocus() const { return _hasFocus; }
  void setFocus();
  void clearFocus();
  // The object whose area counts as "inside" for the touches that keep the focus
  // (the text control that owns the editor); the editor itself when none.
  void setFocusScope(DisplayObject* scope) { _focusScope = scope; }

  // --- typing
  // Types the text at the caret, replacing the selection, as the keyboard does: only
  // allowed characters, no more than the limit, line breaks only with several lines.
  // Returns whether the text changed.
  bool typeText(const std::string& text);
  // A key from the window (Backspace, Delete, arrows, Home, End, Return, Ctrl+A/C/X/V,
  // or a character); returns whether the editor used it.
  bool handleKey(const KeyboardEvent& event);

  // --- measuring
  // The index of the character whose box holds the point (the editor's own
  // coordinates), or -1 where there is no character.
  [[nodiscard]] int getCharIndexAtPoint(double x, double y) const;
  // The nearest caret position to a point, for touches.
  [[nodiscard]] int getCaretIndexAtPoint(double x, double y) const;
  // The laid-out text's size in points (margins excluded).
  [[nodiscard]] double textWidth() const;
  [[nodiscard]] double textHeight() const;
  [[nodiscard]] int numLines() const;
  // The height the lines take, counting the one line of an empty text.
  [[nodiscard]] double measuredHeight() const;
  // The caret's rectangle in the editor's coordinates.
  [[nodiscard]] Rectangle caretBounds() const;

  void render(const RenderContext& context) override;
  void dispose() override;

 protected:
  [[nodiscard]] Rectangle localBounds() const override;

 private:
  void replaceSelection(const std::u16string& inserted);
  [[nodiscard]] std::u16string withinLimit(const std::u16string& typed) const;
  void textChanged(bool notify);
  void layoutChanged();
  void ensureLayout() const;
  void keepCaretVisible();
  [[nodiscard]] double contentTop() const;
  [[nodiscard]] Point toLayout(double x, double y) const;
  void moveCaret(int index, bool extendSelection);
  [[nodiscard]] int lineIndexOf(int position) const;
  void connectStage();
  void disconnectStage();
  void onTouch(TouchEvent& event);
  void onStageTouch(TouchEvent& event);
  void copySelection() const;
  void sendKeyboardEvent(const char* type);

  std::u16string _text;
  std::unique_ptr<TextLineLayout> _layout;
  TextFormat _format;
  double _width;
  double _height;
  bool _multiline = false;
  bool _wordWrap = true;
  bool _editable = true;
  int _maxChars = 0;
  TextRestrict _restrict;
  std::string _softKeyboardType = "default";
  int _anchor = 0;
  int _caret = 0;
  bool _alwaysShowSelection = false;
  bool _hasFocus = false;
  bool _keyboardActive = false;
  double _scrollX = 0;
  double _scrollY = 0;
  DisplayObject* _focusScope = nullptr;
  std::weak_ptr<DisplayObject> _keyStage;
  ListenerId _keyListener = 0;
  ListenerId _stageTouchListener = 0;
  bool _touchSelecting = false;
  Point _touchStart;
};

}  // namespace ossel
