#include "platform/display/TextField.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "platform/display/FontRegistry.h"
#include "platform/display/RenderContext.h"

namespace ossel {

struct TextLayoutCache {
  std::unique_ptr<QTextLayout> layout;
  bool layoutValid = false;
  double textWidth = 0;
  double textHeight = 0;
  int lines = 0;
  QImage image;
  double resolution = 0;
  bool imageValid = false;
};

namespace {

constexpr double kUnbounded = 1e7;

QString displayText(const std::string& text) {
  QString result = QString::fromStdString(text);
  result.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  result.replace(QLatin1Char('\n'), QChar::LineSeparator);
  result.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return result;
}

double resolutionOf(const QTransform& t) {
  return std::clamp(std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())), 0.05, 8.0);
}

}  // namespace

TextField::TextField(double width, double height, std::string text, TextFormat format)
    : _width(width), _height(height), _text(std::move(text)), _format(std::move(format)),
      _cache(std::make_unique<TextLayoutCache>()) {
  applyAutoSize();
}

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
  return _cache->textWidth;
}

double TextField::textHeight() const {
  ensureLayout();
  return _cache->textHeight;
}

int TextField::numLines() const {
  ensureLayout();
  return _cache->lines;
}

Rectangle TextField::localBounds() const { return {0, 0, _width, _height}; }

void TextField::textChanged() {
  _cache->layoutValid = false;
  _cache->imageValid = false;
  applyAutoSize();
  invalidateContent();
}

void TextField::applyAutoSize() {
  if (_autoSize == TextFieldAutoSize::None) return;
  const bool horizontal = _autoSize == TextFieldAutoSize::Horizontal || _autoSize == TextFieldAutoSize::Both;
  const bool vertical = _autoSize == TextFieldAutoSize::Vertical || _autoSize == TextFieldAutoSize::Both;
  if (horizontal) {
    _cache->layoutValid = false;
    _width = kUnbounded;  // lay out unwrapped first
    ensureLayout();
    _width = std::ceil(_cache->textWidth + _format.leftMargin + _format.rightMargin);
    _cache->layoutValid = false;
  }
  if (vertical) {
    ensureLayout();
    _height = std::ceil(_cache->textHeight);
  }
  _cache->imageValid = false;
}

void TextField::ensureLayout() const {
  TextLayoutCache& cache = *_cache;
  if (cache.layoutValid) return;
  cache.layout = std::make_unique<QTextLayout>(displayText(_text),
                                               FontRegistry::instance().font(_format.font, _format.size, _format.bold));
  QTextOption option;
  option.setWrapMode(_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  if (_format.horizontalAlign == TextAlign::Justify) option.setAlignment(Qt::AlignJustify);
  cache.layout->setTextOption(option);

  const double available = std::max(1.0, _width - _format.leftMargin - _format.rightMargin);
  const double lineWidth = _wordWrap ? available : kUnbounded;
  cache.textWidth = 0;
  cache.textHeight = 0;
  cache.lines = 0;
  double y = 0;
  cache.layout->beginLayout();
  while (true) {
    QTextLine line = cache.layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    const double natural = line.naturalTextWidth();
    double x = _format.leftMargin;
    if (_format.horizontalAlign == TextAlign::Center) x += (available - natural) / 2;
    if (_format.horizontalAlign == TextAlign::Right) x += available - natural;
    if (cache.lines > 0) y += _format.leading;
    line.setPosition(QPointF(x, y));
    y += line.height();
    cache.textWidth = std::max(cache.textWidth, natural);
    ++cache.lines;
  }
  cache.layout->endLayout();
  cache.textHeight = _text.empty() ? 0 : y;
  if (_text.empty()) cache.lines = 0;
  cache.layoutValid = true;
}

void TextField::render(const RenderContext& context) {
  if (_text.empty() || _width <= 0 || _height <= 0) return;
  ensureLayout();
  TextLayoutCache& cache = *_cache;
  const double resolution = resolutionOf(context.transform);
  if (!cache.imageValid || std::abs(cache.resolution - resolution) > 1e-3) {
    const int w = std::max(1, static_cast<int>(std::ceil(_width * resolution)));
    const int h = std::max(1, static_cast<int>(std::ceil(_height * resolution)));
    cache.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    cache.image.fill(Qt::transparent);
    QPainter painter(&cache.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(resolution, resolution);
    painter.setPen(QColor::fromRgb(_format.color & 0xffffff));
    double top = 0;
    if (_format.verticalAlign == VerticalAlign::Center) top = (_height - cache.textHeight) / 2;
    if (_format.verticalAlign == VerticalAlign::Bottom) top = _height - cache.textHeight;
    cache.layout->draw(&painter, QPointF(0, std::max(0.0, top)));
    painter.end();
    cache.resolution = resolution;
    cache.imageValid = true;
  }
  QPainter& painter = *context.painter;
  painter.setOpacity(context.alpha);
  drawImageMapped(painter, context.transform, cache.image, QRectF(cache.image.rect()), cache.resolution);
}

}  // namespace ossel
