/*
 * Lays out text when it is first needed, draws it into an image and reuses that image for later
 * frames. A setter that changes something ends in textChanged, which drops layout and image and
 * measures again if the field sizes itself. The measuring getters and render go through
 * ensureLayout, which keeps a layout that is still valid. render redraws the image only after such
 * a change or when the target's scale differs.
 */
#include "platform/display/TextField.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "platform/display/RenderContext.h"
#include "platform/display/TextLineLayout.h"

namespace ossel {

// Lines and image expire separately: a new scale redraws the image but keeps the layout.
struct TextLayoutCache {
  TextLineLayout lines;
  QImage image;
  double resolution = 0;
  bool imageValid = false;
};

namespace {

// Takes the longer axis, so rotation does not matter: a scale of 2 turned by 90 degrees has m11 =
// 0 and m12 = 2 and still gives 2. The clamp bounds the image size; a scale of 20 is rasterised at
// 8.
double resolutionOf(const QTransform& t) {
  return std::clamp(std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())), 0.05, 8.0);
}

}  // namespace

TextField::TextField(double width, double height, std::string text, TextFormat format)
    : _width(width), _height(height), _text(std::move(text)), _format(std::move(format)),
      _cache(std::make_unique<TextLayoutCache>()) {
  applyAutoSize();
}

// Defined here, where TextLayoutCache is complete, because the unique_ptr has to delete it.
TextField::~TextField() = default;

void TextField::setText(std::string text) {
  if (text == _text) return;
  _text = std::move(text);
  textChanged();
}

void TextField::setFormat(TextFormat format) {
  if (format == _format) return;
  _format = std::move(format);
  textChanged();
}

void TextField::setWordWrap(bool wrap) {
  if (wrap == _wordWrap) return;
  _wordWrap = wrap;
  textChanged();
}

void TextField::setAutoSize(TextFieldAutoSize autoSize) {
  if (autoSize == _autoSize) return;
  _autoSize = autoSize;
  textChanged();
}

double TextField::width() const { return DisplayObject::width(); }
double TextField::height() const { return DisplayObject::height(); }

void TextField::setWidth(double width) { setSize(width, _height); }
void TextField::setHeight(double height) { setSize(_width, height); }

void TextField::setSize(double width, double height) {
  if (width == _width && height == _height) return;
  _width = std::max(0.0, width);
  _height = std::max(0.0, height);
  textChanged();
}

double TextField::textWidth() const {
  ensureLayout();
  return _cache->lines.textWidth();
}

double TextField::textHeight() const {
  ensureLayout();
  return _cache->lines.textHeight();
}

int TextField::numLines() const {
  ensureLayout();
  return _cache->lines.lineCount();
}

Rectangle TextField::localBounds() const { return {0, 0, _width, _height}; }

void TextField::textChanged() {
  // The old lines must go before applyAutoSize, which would otherwise measure them again through
  // ensureLayout.
  _cache->lines.invalidate();
  _cache->imageValid = false;
  applyAutoSize();
  invalidateContent();
}

void TextField::applyAutoSize() {
  if (_autoSize == TextFieldAutoSize::None) return;
  const bool horizontal = _autoSize == TextFieldAutoSize::Horizontal || _autoSize == TextFieldAutoSize::Both;
  const bool vertical = _autoSize == TextFieldAutoSize::Vertical || _autoSize == TextFieldAutoSize::Both;
  if (horizontal) {
    _cache->lines.invalidate();
    _width = TextLineLayout::UNBOUNDED;  // lay out unwrapped first
    ensureLayout();
    // A text 100.3 wide with margins of 2 on each side becomes 105. The unbounded lines are then
    // dropped, since the height below and the drawing need lines laid out for this final width.
    _width = std::ceil(_cache->lines.textWidth() + _format.leftMargin + _format.rightMargin);
    _cache->lines.invalidate();
  }
  if (vertical) {
    ensureLayout();
    _height = std::ceil(_cache->lines.textHeight());
  }
  _cache->imageValid = false;
}

void TextField::ensureLayout() const {
  TextLineLayout& lines = _cache->lines;
  if (lines.isValid()) return;
  lines.layOut(TextLineLayout::displayText(QString::fromStdString(_text)), _format,
               {.boxWidth = _width, .wrap = _wordWrap, .justify = true});
}

void TextField::render(const RenderContext& context) {
  if (_text.empty() || _width <= 0 || _height <= 0) return;
  ensureLayout();
  TextLayoutCache& cache = *_cache;
  const double resolution = resolutionOf(context.transform);
  if (!cache.imageValid || std::abs(cache.resolution - resolution) > 1e-3) {
    // Rounded up so that a part pixel at the edge is kept: a width of 100.5 at resolution 1.5
    // takes 151 pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(_width * resolution)));
    const int h = std::max(1, static_cast<int>(std::ceil(_height * resolution)));
    cache.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    cache.image.fill(Qt::transparent);
    QPainter painter(&cache.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(resolution, resolution);
    painter.setPen(QColor::fromRgb(_format.color & 0xffffff));
    // The text is not empty here, so its lines' height is the content's.
    cache.lines.layout()->draw(&painter, QPointF(0, cache.lines.top(_format.verticalAlign, _height)));
    painter.end();
    cache.resolution = resolution;
    cache.imageValid = true;
  }
  QPainter& painter = *context.painter;
  // Opacity is applied here and not in the cached image, so a fade reuses the image.
  painter.setOpacity(context.alpha);
  drawImageMapped(painter, context.transform, cache.image, QRectF(cache.image.rect()), cache.resolution);
}

}  // namespace ossel
