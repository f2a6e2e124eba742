#include "mvc/view/components/ImportInfobaseNavigationRenderer.h"

#include <algorithm>
#include <cmath>

#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "mvc/view/components/ImportInfobaseNavigationEntry.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/List.h"
#include "platform/ui/TextCharacters.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

constexpr std::uint32_t NAME_COLOR = 0x14202E;
constexpr std::uint32_t PLACEHOLDER_COLOR = 0x51647A;
// The icon's left edge and the label's margins, as shares of the row's width.
constexpr double ICON_INSET = 0.045;
constexpr double LABEL_MARGIN = 0.16;
// A long name is drawn smaller, down to this share of the standard size, then cut.
constexpr double SMALLEST_FONT_SHARE = 0.6;
constexpr double FIT_SLACK = 0.95;
constexpr const char* ELLIPSIS = "\u2026";

}  // namespace

ImportInfobaseNavigationRenderer::ImportInfobaseNavigationRenderer(double width)
    : _width(width), _threshold(Config::appBounds.width / 4) {
  _background = MyResource::getInstance().getImage(ROW_TEXTURE);
  _background->setName("rowBackground");
  _background->setScale(Config::scaleWidth);
  _height = _background->height();
  _background->setWidth(_width);
  addChild(_background);

  _icon = std::make_shared<Image>();
  _icon->setName("rowIcon");
  _icon->setTouchable(false);
  addChild(_icon);

  TextFormat format;
  format.font = "myradpro_semibold";
  format.size = OsselConfig::standardFontSize;
  format.color = NAME_COLOR;
  format.horizontalAlign = TextAlign::Center;
  format.verticalAlign = VerticalAlign::Center;
  _label = std::make_shared<TextField>(_width * (1 - 2 * LABEL_MARGIN), _height, std::string(), format);
  _label->setName("rowLabel");
  _label->setWordWrap(false);
  _label->setPosition(_width * LABEL_MARGIN, 0);
  _label->setTouchable(false);
  addChild(_label);

  _hitArea = std::make_shared<Quad>(_width, _height, 0xFFFFFF);
  _hitArea->setName("rowHitArea");
  _hitArea->setAlpha(0);
  _hitArea->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  addChild(_hitArea);
}

void ImportInfobaseNavigationRenderer::commitData() {
  const auto entry = ImportInfobaseNavigationEntry::fromValue(data());
  TextFormat format = _label->format();
  format.color = entry.isStopper ? PLACEHOLDER_COLOR : NAME_COLOR;
  _label->setFormat(format);
  fitLabel(entry.filename);

  if (entry.isStopper) {
    _icon->setVisible(false);
    return;
  }
  const auto store = MyResource::assetStore();
  const auto texture = store ? store->getTexture(entry.isDirectory ? FOLDER_ICON : FILE_ICON) : nullptr;
  _icon->setVisible(texture != nullptr);
  if (!texture) return;
  _icon->setTexture(texture);
  _icon->setScale(Config::scaleWidth);
  _icon->setPosition(_width * ICON_INSET, (_height - _icon->height()) / 2);
}

void ImportInfobaseNavigationRenderer::fitLabel(const std::string& name) {
  TextFormat format = _label->format();
  format.size = OsselConfig::standardFontSize;
  _label->setFormat(format);
  _label->setText(name);
  // A little short of the exact fit, so that the first and last letters are not cut.
  const double room = FIT_SLACK * _label->width();
  const double needed = _label->textWidth();
  if (needed <= room || needed <= 0) return;
  // Text widths do not shrink quite in proportion to the size: aim a little lower.
  format.size = std::max(SMALLEST_FONT_SHARE, 0.97 * room / needed) * OsselConfig::standardFontSize;
  _label->setFormat(format);
  if (_label->textWidth() <= room) return;
  // Still too long: keep the start and the end (the extension) and drop the middle.
  const int characters = TextCharacters::count(name);
  for (int kept = characters - 1; kept >= 2; --kept) {
    const int head = (kept + 1) / 2;
    const std::string start = TextCharacters::left(name, head);
    const std::string end = name.substr(TextCharacters::left(name, characters - (kept - head)).size());
    _label->setText(start + ELLIPSIS + end);
    if (_label->textWidth() <= room) return;
  }
}

void ImportInfobaseNavigationRenderer::onTouch(TouchEvent& event) {
  const Touch* touch = event.getTouch(*_hitArea);
  if (touch == nullptr) return;
  const Point at{touch->globalX, touch->globalY};
  switch (touch->phase) {
    case TouchPhase::Began:
      _start = at;
      _current = at;
      _distance = 0;
      return;
    case TouchPhase::Moved:
      _current = at;
      _distance = _start.x - _current.x;
      return;
    case TouchPhase::Ended:
      break;
    default:
      return;
  }
  _current = at;
  const double distance = _start.x - _current.x;
  _distance = 0;
  if (owner() != nullptr && owner()->isScrolling()) return;
  const bool up = std::abs(distance) >= _threshold && distance > 0;
  // The navigator may list a new folder in answer, which replaces this row.
  const auto keepAlive = shared_from_this();
  dispatchEventWith(up ? MOVED_LEFT : MOVED_RIGHT, true, Value(data()));
}

}  // namespace ossel
