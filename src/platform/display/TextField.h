#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/TextFormat.h"

namespace ossel {

struct TextLayoutCache;

enum class TextFieldAutoSize { None, Horizontal, Vertical, Both };

// Static text in a box of width by height points, in one of the registered faces.
// Text that does not fit the box is clipped; auto-size grows the box to the text.
class TextField : public DisplayObject {
 public:
  TextField(double width, double height, std::string text = {}, TextFormat format = {});
  ~TextField() override;

  [[nodiscard]] const std::string& text() const { return _text; }
  void setText(std::string text);
  [[nodiscard]] const TextFormat& format() const { return _format; }
  void setFormat(TextFormat format);
  // Wrapping at word boundaries within the box width (minus the margins); on by default.
  [[nodiscard]] bool wordWrap() const { return _wordWrap; }
  void setWordWrap(bool wrap);
  [[nodiscard]] TextFieldAutoSize autoSize() const { return _autoSize; }
  void setAutoSize(TextFieldAutoSize autoSize);

  // The box; setWidth/setHeight resize it (they do not scale the text).
  [[nodiscard]] double width() const override;
  [[nodiscard]] double height() const override;
  void setWidth(double width) override;
  void setHeight(double height) override;
  void setSize(double width, double height);

  // The laid-out text's size in points, margins excluded.
  [[nodiscard]] double textWidth() const;
  [[nodiscard]] double textHeight() const;
  [[nodiscard]] int numLines() const;

  void render(const RenderContext& context) override;

 protected:
  [[nodiscard]] Rectangle localBounds() const override;

 private:
  void textChanged();
  void ensureLayout() const;
  void applyAutoSize();

  double _width;
  double _height;
  std::string _text;
  TextFormat _format;
  bool _wordWrap = true;
  TextFieldAutoSize _autoSize = TextFieldAutoSize::None;
  mutable std::unique_ptr<TextLayoutCache> _cache;
};

}  // namespace ossel
