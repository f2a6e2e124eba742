/*
 * Keeps a UTF-16 text with an anchor and a caret, edits it from keys, touches and code, and draws
 * it with its selection. A change of the text ends in textChanged, which drops the cached layout,
 * scrolls the caret into view and then sends CHANGE; code that needs lines has them rebuilt on
 * demand by ensureLayout. Taking the focus registers with FocusManager and adds key and touch
 * listeners to the stage; losing it removes them and resets the scroll. Points go from the
 * editor's coordinates to the layout's through toLayout, and render applies the same offsets the
 * other way.
 */
#include "platform/ui/TextEditor.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include "platform/display/KeyboardEvent.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"
#include "platform/display/TextLineLayout.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/SoftKeyboard.h"
#include "platform/ui/TextCharacters.h"

namespace ossel {

namespace {

const QColor kSelectionColor = QColor::fromRgb(0xa8, 0xce, 0xff);

// Line breaks are kept as "\n" so indexes match what is shown.
std::u16string normalisedText(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  // The pair has to go first: with the lone "\r" replaced first, "a\r\nb" would become "a\n\nb",
  // two breaks instead of one.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text.toStdU16String();
}

bool isLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }
// Line breaks and the tab lie below 0x20 too, so typeText has to test isLineBreak before this.
bool isControl(char32_t c) { return c < 0x20 || c == 0x7f; }

}  // namespace

TextEditor::TextEditor(double width, double height)
    : _layout(std::make_unique<TextLineLayout>()), _width(std::max(0.0, width)),
      _height(std::max(0.0, height)) {
  addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  // The focus can be taken before the editor is on a stage. connectStage finds none then, and the
  // listeners are added here on arrival.
  addEventListener(Event::ADDED_TO_STAGE, [this](Event&) {
    if (_hasFocus) connectStage();
  });
  addEventListener(Event::REMOVED_FROM_STAGE, [this](Event&) { clearFocus(); });
}

// The stage can outlive the editor and its listeners capture this, so they have to go. No
// FOCUS_OUT is sent from here, and the keyboard closes only when no other editor holds the focus.
TextEditor::~TextEditor() {
  disconnectStage();
  if (_hasFocus) {
    FocusManager::releaseFocus(this);
    if (!FocusManager::focusedEditor()) SoftKeyboard::setOpen(false);
  }
}

// --- text and look

std::string TextEditor::text() const { return QString::fromStdU16String(_text).toStdString(); }

int TextEditor::length() const { return static_cast<int>(_text.size()); }

// The comparison comes after normalising: setting "a\r\nb" over "a\nb" sends no event and leaves
// the caret where it is.
void TextEditor::setText(const std::string& text) {
  std::u16string normalised = normalisedText(text);
  if (normalised == _text) return;
  _text = std::move(normalised);
  // Both ends move before textChanged, because keepCaretVisible and the CHANGE listeners read them
  // against the new text.
  _anchor = _caret = length();
  textChanged(true);
}

void TextEditor::setTextFormat(TextFormat format) {
  if (format == _format) return;
  _format = std::move(format);
  layoutChanged();
  // Another size moves the caret: while typing it stays in view, and a text that now
  // fits the box is no longer scrolled.
  keepCaretVisible();
}

// Line breaks already in the text stay; only the layout and what typing and keys do change.
void TextEditor::setMultiline(bool multiline) {
  if (multiline == _multiline) return;
  _multiline = multiline;
  layoutChanged();
}

void TextEditor::setWordWrap(bool wrap) {
  if (wrap == _wordWrap) return;
  _wordWrap = wrap;
  layoutChanged();
}

void TextEditor::setSize(double width, double height) {
  width = std::max(0.0, width);
  height = std::max(0.0, height);
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  layoutChanged();
}

double TextEditor::width() const { return DisplayObject::width(); }
double TextEditor::height() const { return DisplayObject::height(); }
void TextEditor::setWidth(double width) { setSize(width, _height); }
void TextEditor::setHeight(double height) { setSize(_width, height); }

Rectangle TextEditor::localBounds() const { return {0, 0, _width, _height}; }

void TextEditor::setEditable(bool editable) {
  if (editable == _editable) return;
  _editable = editable;
  invalidateContent();
}

// A text already longer is not cut; the limit is looked at when something is typed.
void TextEditor::setMaxChars(int maxChars) { _maxChars = std::max(0, maxChars); }

void TextEditor::setRestrict(std::optional<std::string> pattern) { _restrict = TextRestrict(std::move(pattern)); }

// --- selection

int TextEditor::selectionBeginIndex() const { return std::min(_anchor, _caret); }
int TextEditor::selectionEndIndex() const { return std::max(_anchor, _caret); }

// The begin may lie after the end: selectRange(5, 2) puts the anchor at 5 and the caret at 2, and
// the selection still reads as 2 to 5.
void TextEditor::selectRange(int beginIndex, int endIndex) {
  _anchor = std::clamp(beginIndex, 0, length());
  _caret = std::clamp(endIndex, 0, length());
  keepCaretVisible();
  invalidateContent();
}

void TextEditor::selectAll() { selectRange(0, length()); }

void TextEditor::setAlwaysShowSelection(bool show) {
  if (show == _alwaysShowSelection) return;
  _alwaysShowSelection = show;
  invalidateContent();
}

// --- focus

void TextEditor::setFocus() {
  if (_hasFocus) return;
  // The editor must already be owned by a shared pointer here. This reference also keeps it alive
  // while the listeners below run.
  const auto self = std::static_pointer_cast<TextEditor>(shared_from_this());
  // The previous editor lets go first, so its FOCUS_OUT is sent before this editor's FOCUS_IN.
  if (auto previous = FocusManager::focusedEditor(); previous && previous != self) previous->clearFocus();
  if (_hasFocus) return;  // a focus-out listener of the previous editor gave it here already
  // Set before keepCaretVisible, which does nothing without the focus, and before the event, so
  // that a listener calling setFocus again returns at once.
  _hasFocus = true;
  FocusManager::setFocusedEditor(self);
  connectStage();
  keepCaretVisible();
  invalidateContent();
  dispatchEventWith(FOCUS_IN);
  // A FOCUS_IN listener may have ended the edit again, and then the keyboard must not open. If
  // _keyboardActive is still set, the focus came back during this editor's own FOCUS_OUT and the
  // keyboard was not closed.
  if (!_hasFocus || _keyboardActive) return;
  _keyboardActive = true;
  SoftKeyboard::setOpen(true);
  sendKeyboardEvent(SOFT_KEYBOARD_ACTIVATE);
}

void TextEditor::clearFocus() {
  if (!_hasFocus) return;
  // A listener may drop the last other reference to the editor; this one holds it until the method
  // returns.
  const auto keepAlive = weak_from_this().lock();
  _hasFocus = false;
  _touchSelecting = false;
  // The focus and the stage listeners are given up before FOCUS_OUT is sent, so a listener that
  // calls setFocus starts from a finished state.
  FocusManager::releaseFocus(this);
  disconnectStage();
  // Without the focus the text is shown from its beginning again.
  _scrollX = 0;
  _scrollY = 0;
  invalidateContent();
  dispatchEventWith(FOCUS_OUT);
  if (_hasFocus || !_keyboardActive) return;  // focused again by a listener: the keyboard stays
  _keyboardActive = false;
  // A FOCUS_OUT listener may have focused another editor, which needs the keyboard open. The
  // deactivate event is sent in either case.
  if (!FocusManager::focusedEditor()) SoftKeyboard::setOpen(false);
  sendKeyboardEvent(SOFT_KEYBOARD_DEACTIVATE);
}

// The height is read at the time of sending, so setOpen is called before this.
void TextEditor::sendKeyboardEvent(const char* type) {
  Value data = Value::object();
  data["height"] = SoftKeyboard::height();
  dispatchEventWith(type, false, std::move(data));
}

// A repeated call leaves one pair of listeners, since the old pair is removed first.
void TextEditor::connectStage() {
  disconnectStage();
  Stage* stage = this->stage();
  if (stage == nullptr) return;
  // Held weakly, so the editor does not keep the stage alive and disconnectStage can tell when it
  // is gone.
  _keyStage = stage->weak_from_this();
  _keyListener = stage->addEventListener(Event::KEY_DOWN, [this](Event& event) {
    if (auto* key = event.as<KeyboardEvent>()) handleKey(*key);
  });
  _stageTouchListener = stage->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onStageTouch(*touch);
  });
}

// Works from the remembered stage, not from stage(), so the listeners leave the stage that got
// them even after the editor has been moved.
void TextEditor::disconnectStage() {
  if (auto stage = _keyStage.lock()) {
    stage->removeEventListener(Event::KEY_DOWN, _keyListener);
    stage->removeEventListener(Event::TOUCH, _stageTouchListener);
  }
  _keyStage.reset();
  _keyListener = 0;
  _stageTouchListener = 0;
}

// A touch that begins anywhere outside the control ends the edit, as on a phone.
void TextEditor::onStageTouch(TouchEvent& event) {
  // With a scope set, a touch on the owning control's padding counts as inside and keeps the edit.
  const DisplayObject& scope = _focusScope != nullptr ? *_focusScope : *this;
  for (const Touch& touch : event.touches()) {
    // Only the start of a touch counts: a drag that begins inside and leaves the control does not
    // end the edit.
    if (touch.phase != TouchPhase::Began) continue;
    const auto target = touch.targetObject();
    if (!target || !scope.contains(target.get())) {
      clearFocus();
      return;
    }
  }
}

void TextEditor::onTouch(TouchEvent& event) {
  const Touch* touch = event.getTouch(*this);
  if (touch == nullptr) return;
  const Point local = touch->getLocation(*this);
  switch (touch->phase) {
    case TouchPhase::Began:
      // Stored without the focus too, because Ended measures the tap from here.
      _touchStart = local;
      if (_hasFocus) {
        moveCaret(getCaretIndexAtPoint(local.x, local.y), event.shiftKey());
        _touchSelecting = true;
      }
      break;
    case TouchPhase::Moved:
      // Began put the anchor down and only the caret follows the finger, so a drag can run
      // backwards past its start. A touch that began before the focus was taken does not select.
      if (_hasFocus && _touchSelecting) {
        _caret = getCaretIndexAtPoint(local.x, local.y);
        keepCaretVisible();
        invalidateContent();
      }
      break;
    case TouchPhase::Ended: {
      _touchSelecting = false;
      // With the focus, Began has already placed the caret and there is nothing left to open.
      if (_hasFocus || !_editable) break;
      // A tap (not the end of a drag that scrolled a list) opens the edit.
      const Stage* stage = this->stage();
      const double slop = stage != nullptr ? stage->tapDistance() : 40;
      // With a distance of 40, a finger that ends 30 across and 20 down has moved about 36 and
      // taps; 30 across and 30 down is about 42 and counts as a drag.
      const bool tap = std::hypot(local.x - _touchStart.x, local.y - _touchStart.y) <= slop;
      if (tap && localBounds().contains(local)) {
        // The caret is placed before the focus is taken, so FOCUS_IN listeners see it, and a
        // selection they make is not overwritten.
        moveCaret(getCaretIndexAtPoint(local.x, local.y), false);
        setFocus();
      }
      break;
    }
    default:
      break;
  }
}

// --- typing

bool TextEditor::typeText(const std::string& text) {
  if (!_editable) return false;
  std::u16string accepted;
  // Goes by whole code points, so the restriction judges an emoji as one value and not as two
  // surrogate halves.
  for (char32_t character : QString::fromStdString(text).toStdU32String()) {
    // Line breaks are not put to the restriction. A one-line editor drops them and keeps the rest,
    // so "a\nb" types "ab".
    if (isLineBreak(character)) {
      if (_multiline) accepted.push_back(u'\n');
      continue;
    }
    if (isControl(character) || !_restrict.allows(character)) continue;
    const std::u32string one(1, character);
    accepted += QString::fromStdU32String(one).toStdU16String();
  }
  // Cut after the filter, so refused characters use up none of the limit.
  if (_maxChars > 0) accepted = withinLimit(accepted);
  // Returning before replaceSelection matters: a key that is refused must not delete the selected
  // text.
  if (accepted.empty()) return false;
  replaceSelection(accepted);
  return true;
}

// As much of the typed text as the character limit leaves room for, in whole characters.
// A typed mark joins the character before it, so the count of the result decides.
std::u16string TextEditor::withinLimit(const std::u16string& typed) const {
  const auto begin = static_cast<std::size_t>(selectionBeginIndex());
  const auto end = static_cast<std::size_t>(selectionEndIndex());
  const std::u16string before = _text.substr(0, begin);
  const std::u16string after = _text.substr(end);
  auto fits = [&](int characters) {
    return TextCharacters::count(before + TextCharacters::left(typed, characters) + after) <= _maxChars;
  };
  const int typedCount = TextCharacters::count(typed);
  if (fits(typedCount)) return typed;
  // The first guess is the plain room left; the loops then correct it where characters join across
  // the seams. With a limit of 10, 8 characters around the selection and 5 typed, it starts at 2.
  // A text set beyond the limit makes the room negative, which is clamped to 0, and nothing is
  // typed.
  int kept = std::clamp(_maxChars - TextCharacters::count(before + after), 0, typedCount);
  while (kept < typedCount && fits(kept + 1)) ++kept;
  while (kept > 0 && !fits(kept)) --kept;
  return TextCharacters::left(typed, kept);
}

int TextEditor::characterCount() const { return TextCharacters::count(_text); }

// Applies no filter and no limit; typeText does that before. An empty insertion deletes, and a
// bare caret inserts. In "hello" with 1 to 3 selected, inserting "a" gives "halo" with the caret
// at 2.
void TextEditor::replaceSelection(const std::u16string& inserted) {
  const int begin = selectionBeginIndex();
  const int end = selectionEndIndex();
  _text.replace(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin), inserted);
  _anchor = _caret = begin + static_cast<int>(inserted.size());
  textChanged(true);
}

// A key can count as used and still change nothing, such as Backspace in an editor that is not
// editable.
bool TextEditor::handleKey(const KeyboardEvent& event) {
  const int key = event.keyCode();
  const bool shift = event.shiftKey();
  const bool hasSelection = selectionBeginIndex() != selectionEndIndex();
  // Steps over a surrogate pair as one, so no index ends up in its middle. With a pair in units 1
  // and 2, going back from 3 reaches 2, a low surrogate, and so goes on to 1.
  auto previousPosition = [this](int position) {
    int result = std::max(0, position - 1);
    if (result > 0 && QChar::isLowSurrogate(_text[static_cast<std::size_t>(result)])) --result;
    return result;
  };
  // The mirror of the step back: from 1 it reaches 2 and goes on to 3. The length test comes first
  // because there is no unit to read at the end.
  auto nextPosition = [this](int position) {
    int result = std::min(length(), position + 1);
    if (result < length() && QChar::isLowSurrogate(_text[static_cast<std::size_t>(result)])) ++result;
    return result;
  };

  // Each combination with Ctrl is answered here, so none falls through to the typing at the end.
  if (event.ctrlKey()) {
    switch (key) {
      case Qt::Key_A:
        selectAll();
        return true;
      case Qt::Key_C:
        copySelection();
        return true;
      case Qt::Key_X:
        // Copied first, because the deletion collapses the selection. Without editing allowed,
        // this still copies.
        copySelection();
        if (_editable && hasSelection) replaceSelection({});
        return true;
      case Qt::Key_V:
        // Pasting goes through typeText, so the restriction and the character limit hold for it as
        // well.
        if (QGuiApplication::clipboard() != nullptr) typeText(QGuiApplication::clipboard()->text().toStdString());
        return true;
      default:
        return false;
    }
  }

  switch (key) {
    case Qt::Key_Backspace:
      if (!_editable) return true;
      // A bare caret first selects the character before it by moving the anchor, then takes the
      // same path as deleting a selection. At position 0 both ends stay equal and no CHANGE is
      // sent.
      if (!hasSelection && _caret > 0) _anchor = previousPosition(_caret);
      if (_anchor != _caret) replaceSelection({});
      return true;
    case Qt::Key_Delete:
      if (!_editable) return true;
      if (!hasSelection && _caret < length()) _anchor = nextPosition(_caret);
      if (_anchor != _caret) replaceSelection({});
      return true;
    case Qt::Key_Left:
      // Without shift, an arrow closes a selection at its edge and does not step: with 2 to 5
      // selected, Left goes to 2 and Right to 5.
      moveCaret(hasSelection && !shift ? selectionBeginIndex() : previousPosition(_caret), shift);
      return true;
    case Qt::Key_Right:
      moveCaret(hasSelection && !shift ? selectionEndIndex() : nextPosition(_caret), shift);
      return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
      ensureLayout();
      int target = key == Qt::Key_Home ? 0 : length();
      // With several lines, Home and End go to the ends of the laid-out line, so a line made by
      // wrapping counts as well.
      if (_multiline) {
        const QTextLine line = _layout->layout()->lineAt(lineIndexOf(_caret));
        target = key == Qt::Key_Home ? line.textStart() : line.textStart() + line.textLength();
        // End stops before the line's break.
        if (key == Qt::Key_End && target > line.textStart() && _text[static_cast<std::size_t>(target - 1)] == u'\n') {
          --target;
        }
      }
      moveCaret(target, shift);
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (!_multiline) return false;
      ensureLayout();
      const int current = lineIndexOf(_caret);
      const int wanted = current + (key == Qt::Key_Up ? -1 : 1);
      // The target when there is no line that way: Up from the first line goes to the start of the
      // text, Down from the last to its end.
      int target = key == Qt::Key_Up ? 0 : length();
      if (wanted >= 0 && wanted < _layout->layout()->lineCount()) {
        // The caret's x is carried to the other line, not its index within the line, since letters
        // differ in width.
        const double x = _layout->layout()->lineAt(current).cursorToX(_caret);
        target = _layout->layout()->lineAt(wanted).xToCursor(x);
      }
      moveCaret(target, shift);
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (_multiline) {
        typeText("\n");
      } else {
        dispatchEventWith(ENTER);
      }
      return true;
    default:
      break;
  }
  if (event.text().empty()) return false;
  // One printable character is enough, as typeText drops the control characters itself. The key
  // counts as used even when the restriction or the limit refuses it.
  bool printable = false;
  for (char32_t character : QString::fromStdString(event.text()).toStdU32String()) {
    if (!isControl(character)) printable = true;
  }
  if (!printable) return false;
  typeText(event.text());
  return true;
}

// With nothing selected the clipboard keeps what it holds.
void TextEditor::copySelection() const {
  if (QGuiApplication::clipboard() == nullptr || selectionBeginIndex() == selectionEndIndex()) return;
  const std::u16string selected = _text.substr(static_cast<std::size_t>(selectionBeginIndex()),
                                               static_cast<std::size_t>(selectionEndIndex() - selectionBeginIndex()));
  QGuiApplication::clipboard()->setText(QString::fromStdU16String(selected));
}

void TextEditor::moveCaret(int index, bool extendSelection) {
  _caret = std::clamp(index, 0, length());
  if (!extendSelection) _anchor = _caret;
  keepCaretVisible();
  invalidateContent();
}

// --- layout and measuring

void TextEditor::textChanged(bool notify) {
  // The order matters: the old layout has to be dropped before keepCaretVisible measures, and the
  // event goes last so that listeners find text, caret and scroll in agreement.
  layoutChanged();
  keepCaretVisible();
  if (notify) dispatchEventWith(Event::CHANGE);
}

// Only marks the layout as out of date. The work waits for ensureLayout, so several setters in a
// row need not each lay the text out.
void TextEditor::layoutChanged() {
  _layout->invalidate();
  invalidateContent();
}

// The same layout as TextField's, so an editor and a text field in one format look alike.
void TextEditor::ensureLayout() const {
  // Methods that read _layout call this first. It can be const because the layout sits behind a
  // pointer.
  if (_layout->isValid()) return;
  const bool wrap = _multiline && _wordWrap;
  _layout->layOut(TextLineLayout::displayText(QString::fromStdU16String(_text)), _format,
                  {.boxWidth = _width, .wrap = wrap, .justify = wrap});
}

double TextEditor::contentTop() const {
  ensureLayout();
  return _layout->top(_format.verticalAlign, _height);
}

// Scrolled 30 across and with the text starting at 5, the point (10, 12) becomes (40, 7).
Point TextEditor::toLayout(double x, double y) const { return {x + _scrollX, y - contentTop() + _scrollY}; }

// A position that no line holds falls to the last line, or to 0 when there are no lines.
int TextEditor::lineIndexOf(int position) const {
  ensureLayout();
  const QTextLine line = _layout->layout()->lineForTextPosition(position);
  if (line.isValid()) return line.lineNumber();
  return std::max(0, _layout->layout()->lineCount() - 1);
}

int TextEditor::getCharIndexAtPoint(double x, double y) const {
  if (_text.empty()) return -1;
  ensureLayout();
  const Point point = toLayout(x, y);
  const QTextLayout& layout = *_layout->layout();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // The lower edge is left out, so a point on the border of two touching lines belongs to the
    // second.
    if (point.y < line.y() || point.y >= line.y() + line.height()) continue;
    const QRectF box = line.naturalTextRect();
    if (point.x < box.left() || point.x >= box.right() || line.textLength() == 0) return -1;
    const int last = line.textStart() + line.textLength() - 1;
    // The cursor position can lie just past the last character, so it is held within the line. A
    // point on the line's break gives -1.
    const int index = std::clamp(line.xToCursor(point.x, QTextLine::CursorOnCharacter), line.textStart(), last);
    return _text[static_cast<std::size_t>(index)] == u'\n' ? -1 : index;
  }
  return -1;
}

int TextEditor::getCaretIndexAtPoint(double x, double y) const {
  ensureLayout();
  const Point point = toLayout(x, y);
  const QTextLayout& layout = *_layout->layout();
  if (layout.lineCount() == 0) return 0;
  int lineIndex = layout.lineCount() - 1;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // Only the lower edge is tested, so a point above the text takes the first line; one below it
    // keeps the last.
    if (point.y < line.y() + line.height()) {
      lineIndex = i;
      break;
    }
  }
  const QTextLine line = layout.lineAt(lineIndex);
  int index = line.xToCursor(point.x, QTextLine::CursorBetweenCharacters);
  const int lineEnd = line.textStart() + line.textLength();
  // The caret stands before a line's break, not after it.
  if (index == lineEnd && lineEnd > line.textStart() && _text[static_cast<std::size_t>(lineEnd - 1)] == u'\n') {
    --index;
  }
  return std::clamp(index, 0, length());
}

double TextEditor::textWidth() const {
  ensureLayout();
  return _layout->textWidth();
}

double TextEditor::textHeight() const {
  ensureLayout();
  return _layout->textHeight();
}

int TextEditor::numLines() const {
  ensureLayout();
  return _layout->lineCount();
}

double TextEditor::measuredHeight() const {
  ensureLayout();
  return _layout->contentHeight();
}

Rectangle TextEditor::caretBounds() const {
  ensureLayout();
  const QTextLayout& layout = *_layout->layout();
  if (layout.lineCount() == 0) return {};
  const QTextLine line = layout.lineAt(lineIndexOf(_caret));
  // A twentieth of the text size but at least 1: size 40 gives a caret 2 wide, size 12 one of 1.
  const double caretWidth = std::max(1.0, _format.size / 20);
  return {line.cursorToX(_caret) - _scrollX, line.y() + contentTop() - _scrollY, caretWidth, line.height()};
}

void TextEditor::keepCaretVisible() {
  if (!_hasFocus) return;
  ensureLayout();
  const QTextLayout& layout = *_layout->layout();
  if (layout.lineCount() == 0) return;
  const QTextLine line = layout.lineAt(lineIndexOf(_caret));
  const double caretWidth = std::max(1.0, _format.size / 20);
  const double left = _format.leftMargin;
  // The caret's own width is kept free, so that it is not clipped when it stands at the right end.
  const double right = _width - _format.rightMargin - caretWidth;
  if (!_multiline) {
    if (_layout->textWidth() <= right - left) {
      _scrollX = 0;
      return;
    }
    const double caretX = line.cursorToX(_caret);
    // Scrolls just far enough: with left 0, right 98 and the caret at x 150, the scroll goes from
    // 0 to 52.
    if (caretX - _scrollX < left) _scrollX = caretX - left;
    if (caretX - _scrollX > right) _scrollX = caretX - right;
    const QRectF text = line.naturalTextRect();
    // After a deletion this pulls the text back, so no gap stays open at its end. The inner max
    // keeps the upper bound from falling below the lower one, which clamp requires.
    _scrollX = std::clamp(_scrollX, text.left() - left, std::max(text.left() - left, text.right() - right));
    return;
  }
  const double top = contentTop();
  // Content 100 high in a box of 40 with top 0 can scroll by 60; content that fits gives 0.
  const double maxScroll = std::max(0.0, _layout->contentHeight() + top - _height);
  // The bottom edge is handled second, so a line taller than the box is scrolled to its lower end,
  // as far as the clamp allows.
  if (line.y() + top - _scrollY < 0) _scrollY = line.y() + top;
  if (line.y() + line.height() + top - _scrollY > _height) _scrollY = line.y() + line.height() + top - _height;
  _scrollY = std::clamp(_scrollY, 0.0, maxScroll);
}

// --- drawing

void TextEditor::render(const RenderContext& context) {
  if (_width <= 0 || _height <= 0) return;
  ensureLayout();
  const QTextLayout& layout = *_layout->layout();
  QPainter& painter = *context.painter;
  painter.save();
  painter.setTransform(context.transform);
  painter.setOpacity(context.alpha);
  // The transform is set before this, as the box is in the editor's own coordinates. A clip
  // already on the painter is narrowed, so the text stays inside it.
  painter.setClipRect(QRectF(0, 0, _width, _height), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPointF origin(-_scrollX, contentTop() - _scrollY);

  const int begin = selectionBeginIndex();
  const int end = selectionEndIndex();
  if ((_hasFocus || _alwaysShowSelection) && begin != end) {
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      // The part of the selection on this line: with 3 to 12 selected, a line covering 5 to 9 is
      // filled from 5 to 9. A line outside it gives from >= to.
      const int from = std::max(begin, line.textStart());
      const int to = std::min(end, line.textStart() + line.textLength());
      if (from >= to) continue;
      const double x1 = line.cursorToX(from);
      const double x2 = line.cursorToX(to);
      // In right-to-left text the later index can have the smaller x, hence the min and the abs.
      painter.fillRect(QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height()),
                       kSelectionColor);
    }
  }
  painter.setPen(QColor::fromRgb(_format.color & 0xffffff));
  // Drawn over the selection's fill, which would otherwise cover the letters.
  layout.draw(&painter, origin);
  if (_hasFocus && _editable && begin == end) {
    const Rectangle caret = caretBounds();
    painter.fillRect(QRectF(caret.x, caret.y, caret.width, caret.height), QColor::fromRgb(_format.color & 0xffffff));
  }
  painter.restore();
}

void TextEditor::dispose() {
  // The focus is given up before the base class disposes of the object, so that FOCUS_OUT still
  // goes out first.
  clearFocus();
  DisplayObject::dispose();
}

}  // namespace ossel
