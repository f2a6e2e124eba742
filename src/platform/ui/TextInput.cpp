/*
 * Stacks an optional background, a prompt, a resting label and a TextEditor into one control and
 * leaves the editing to the editor. The editor's events are sent again on the control, after the
 * prompt and the label have been dealt with. validate places the parts and is run by the setters
 * that affect the layout. The resting label can stand in for the text of an unfocused one-line
 * editor; changes only mark it stale, and it is worked out at the next drawing or query.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"

namespace ossel {
namespace {
constexpr const char* kForwardedEvents[] = {TextEditor::FOCUS_IN,
                                            TextEditor::FOCUS_OUT,
                                            Event::CHANGE,
                                            TextEditor::SOFT_KEYBOARD_ACTIVATE,
                                            TextEditor::SOFT_KEYBOARD_DEACTIVATE,
                                            TextEditor::ENTER};
}  // namespace

TextInput::TextInput(double width, double height)
    : _width(std::max(0.0, width)), _height(std::max(0.0, height)),
      _promptField(std::make_shared<TextField>(width, height)),
      _restingLabel(std::make_shared<TextField>(width, height)) {
  // The prompt and the label let touches pass, so that they reach the editor or the control.
  _promptField->setTouchable(false);
  _promptField->setWordWrap(false);
  _promptField->setVisible(false);
  addChild(_promptField);
  _restingLabel->setName("restingLabel");
  _restingLabel->setTouchable(false);
  _restingLabel->setWordWrap(false);
  _restingLabel->setVisible(false);
  addChild(_restingLabel);
  // Comes after both fields exist, because attachEditor runs validate, which uses them, and
  // because the editor is to lie above them.
  attachEditor(std::make_shared<TextEditor>(width, height));
  addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
}

// The listeners capture this, and the editor may be held by others for longer than the control
// lives.
TextInput::~TextInput() {
  for (const auto& [type, id] : _editorListeners) _editor->removeEventListener(type, id);
}

void TextInput::attachEditor(const std::shared_ptr<TextEditor>& editor) {
  // Empty on the first call, from the constructor. A replaced editor is unhooked completely, so if
  // someone still holds it, it neither sends events here nor points back to this control.
  if (_editor) {
    for (const auto& [type, id] : _editorListeners) _editor->removeEventListener(type, id);
    _editorListeners.clear();
    _editor->setFocusScope(nullptr);
    removeChild(_editor.get());
  }
  _editor = editor;
  _editor->setFocusScope(this);
  addChild(_editor);
  for (const char* type : kForwardedEvents) {
    _editorListeners.emplace_back(type, _editor->addEventListener(type, [this, type](Event& event) {
      // Done before the event is passed on, so the control's listeners find the prompt already
      // right. The focus events matter to the label alone, which shows only without the focus.
      if (std::string(type) == Event::CHANGE) updatePrompt();
      if (std::string(type) == Event::CHANGE || std::string(type) == TextEditor::FOCUS_IN ||
          std::string(type) == TextEditor::FOCUS_OUT) {
        markRestingLabel();
      }
      dispatchEventWith(type, false, event.data());
    }));
  }
  validate();
}

void TextInput::setTextEditorFactory(EditorFactory factory) {
  // Without a factory, or when it returns nothing, the present editor stays.
  if (!factory) return;
  std::shared_ptr<TextEditor> next = factory();
  if (!next) return;
  const TextEditor& old = *_editor;
  next->setTextFormat(old.textFormat());
  next->setMultiline(old.multiline());
  next->setWordWrap(old.wordWrap());
  next->setMaxChars(old.maxChars());
  next->setRestrict(old.restrict());
  next->setEditable(old.isEditable());
  next->setSoftKeyboardType(old.softKeyboardType());
  next->setAlwaysShowSelection(old.alwaysShowSelection());
  // The text goes in before the selection, which is clamped to its length. The new editor is not
  // attached yet, so this CHANGE is not passed on by the control.
  next->setText(old.text());
  next->selectRange(old.selectionBeginIndex(), old.selectionEndIndex());
  const bool focused = old.hasFocus();
  // The old editor loses the focus while it is still attached and the new one takes it once
  // attached, so the control passes on both FOCUS_OUT and FOCUS_IN.
  if (focused) _editor->clearFocus();
  attachEditor(next);
  if (focused) _editor->setFocus();
}

void TextInput::setPrompt(std::string prompt) {
  _prompt = std::move(prompt);
  _promptField->setText(_prompt);
  updatePrompt();
}

void TextInput::setRestingFit(RestingFit fit) {
  _restingFit = std::move(fit);
  markRestingLabel();
}

const std::shared_ptr<TextField>& TextInput::restingLabel() const {
  refreshRestingLabel();
  return _restingLabel;
}

bool TextInput::showsRestingLabel() const {
  refreshRestingLabel();
  return _restingLabel->visible();
}

void TextInput::markRestingLabel() {
  // Without a fit there is nothing to work out, unless a label from an earlier fit is still
  // showing and has to be hidden.
  if (!_restingFit && !_restingLabel->visible()) return;
  _restingStale = true;
  invalidateContent();
}

void TextInput::render(const RenderContext& context) {
  // Has to come before the children are drawn, as it decides which of editor and label is seen.
  refreshRestingLabel();
  DisplayObjectContainer::render(context);
}

void TextInput::refreshRestingLabel() const {
  if (!_restingStale) return;
  // Cleared before the work, so a mark set while the fit runs is kept for the next time.
  _restingStale = false;
  const bool resting = _restingFit && !_editor->multiline() && !_editor->hasFocus() && _editor->length() > 0;
  bool shows = false;
  if (resting) {
    TextFormat format = _editor->textFormat();
    // A smaller text keeps the middle of the line.
    format.verticalAlign = VerticalAlign::Center;
    _restingLabel->setFormat(format);
    _restingLabel->setSize(_editor->boxWidth(), _editor->boxHeight());
    _restingLabel->setPosition(_editor->x(), _editor->y());
    const std::string text = _editor->text();
    // The fit has to put the text into the label itself; until then the label holds what it had
    // before.
    _restingFit(*_restingLabel, text);
    // The label is needed only when the fit changed something, the wording or the size. If both
    // are as in the editor, the editor goes on showing the text itself.
    shows = _restingLabel->text() != text || _restingLabel->format().size != _editor->textFormat().size;
  }
  _restingLabel->setVisible(shows);
  // Hidden by its opacity only, the editor still takes the touches that open an edit.
  _editor->setAlpha(shows ? 0 : 1);
}

void TextInput::setTextFormat(TextFormat format) {
  _editor->setTextFormat(std::move(format));
  validate();
}

void TextInput::setPromptFormat(std::optional<TextFormat> format) {
  _promptFormat = std::move(format);
  validate();
}

void TextInput::setMultilineEditing(bool multiline) {
  _editor->setMultiline(multiline);
  _editor->setWordWrap(multiline);
  validate();
}

void TextInput::setSize(double width, double height) {
  _width = std::max(0.0, width);
  _height = std::max(0.0, height);
  validate();
}

void TextInput::setPadding(double top, double right, double bottom, double left) {
  _padding[0] = top;
  _padding[1] = right;
  _padding[2] = bottom;
  _padding[3] = left;
  validate();
}

void TextInput::setBackgroundSkin(std::shared_ptr<DisplayObject> skin) {
  if (_background) removeChild(_background.get());
  _background = std::move(skin);
  if (_background) {
    _background->setTouchable(false);
    // Index 0 puts the skin beneath the other children.
    addChildAt(_background, 0);
  }
  validate();
}

void TextInput::validate() {
  // Padding is stored as top, right, bottom, left, so 1 and 3 narrow the width and 0 and 2 the
  // height. Padding larger than the box leaves 0.
  const double innerWidth = std::max(0.0, _width - _padding[1] - _padding[3]);
  const double innerHeight = std::max(0.0, _height - _padding[0] - _padding[2]);
  if (_background) {
    _background->setPosition(0, 0);
    _background->setWidth(_width);
    _background->setHeight(_height);
  }
  double editorHeight = innerHeight;
  double editorY = _padding[0];
  if (!_editor->multiline()) {
    // One line sits in the middle of the box, whatever its format's alignment.
    editorHeight = std::min(innerHeight, std::ceil(_editor->measuredHeight()));
    editorY += (innerHeight - editorHeight) / 2;
  }
  _editor->setSize(innerWidth, editorHeight);
  _editor->setPosition(_padding[3], editorY);

  // A prompt without a format of its own takes the editor's at half opacity, which tells it from
  // typed text.
  TextFormat promptFormat = _promptFormat ? *_promptFormat : _editor->textFormat();
  _promptField->setFormat(promptFormat);
  _promptField->setWordWrap(_editor->multiline());
  _promptField->setSize(innerWidth, editorHeight);
  _promptField->setPosition(_padding[3], editorY);
  _promptField->setAlpha(_promptFormat ? 1.0 : 0.5);
  updatePrompt();
  markRestingLabel();
}

// The focus plays no part: the prompt stays until the first character is there.
void TextInput::updatePrompt() { _promptField->setVisible(!_prompt.empty() && _editor->length() == 0); }

int TextInput::getCharIndexAtPoint(double x, double y) const {
  return _editor->getCharIndexAtPoint(x - _editor->x(), y - _editor->y());
}

// Measures the control's box and not its children. All four corners are transformed because the
// box may be turned: 100 by 40 turned by 90 degrees gives 40 by 100.
Rectangle TextInput::getBounds(const DisplayObject* targetSpace) const {
  const Matrix matrix = getTransformationMatrix(targetSpace);
  const Point corners[4] = {matrix.transformPoint({0, 0}), matrix.transformPoint({_width, 0}),
                            matrix.transformPoint({0, _height}), matrix.transformPoint({_width, _height})};
  Rectangle box{corners[0].x, corners[0].y, 0, 0};
  for (const Point& p : corners) box = box.united({p.x, p.y, 0, 0});
  return box;
}

DisplayObject* TextInput::hitTest(const Point& localPoint) {
  if (!visible() || !touchable()) return nullptr;
  if (!Rectangle{0, 0, _width, _height}.contains(localPoint)) return nullptr;
  // The children go first, so the editor gets its own touches; what they leave, such as the
  // padding, goes to the control.
  if (DisplayObject* hit = DisplayObjectContainer::hitTest(localPoint)) return hit;
  return this;
}

// A tap on the padding around the editor opens the edit too, with the caret at the end.
void TextInput::onTouch(TouchEvent& event) {
  const Touch* touch = event.getTouch(*this);
  if (touch == nullptr) return;
  const Point local = touch->getLocation(*this);
  if (touch->phase == TouchPhase::Began) _touchStart = local;
  // If the editor has already taken the focus from this tap, the caret stays where the editor put
  // it.
  if (touch->phase != TouchPhase::Ended || _editor->hasFocus() || !_editor->isEditable()) return;
  const Stage* stage = this->stage();
  const double slop = stage != nullptr ? stage->tapDistance() : 40;
  if (std::hypot(local.x - _touchStart.x, local.y - _touchStart.y) > slop) return;
  if (!Rectangle{0, 0, _width, _height}.contains(local)) return;
  _editor->selectRange(_editor->length(), _editor->length());
  _editor->setFocus();
}

}  // namespace ossel
