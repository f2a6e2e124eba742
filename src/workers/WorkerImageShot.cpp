/*
 * Turns a tutorial request and a screen snapshot into two images of the stage's size, one in the
 * snapshot's colours and one black, that share the same cut-out in their alpha, plus an encoded
 * description. getImageShot decodes and checks the raw arguments and passes them to cutOut, which
 * asks shapeFor for the hole and the tooltip anchor, has the painter turn the hole into a coverage
 * mask, and feeds that mask to underCoverage twice. No state is kept between calls. Refused input
 * is answered with nullopt, and sizes are checked before pixel buffers are allocated.
 */
#include "workers/WorkerImageShot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <set>

#include "platform/MessageCodec.h"
#include "utils/DebugLog.h"

namespace ossel {
namespace {

const std::set<std::string> RECTANGLE_BOTTOM_MIDDLE{
    "newTabTutorial",    "newJotTutorial",    "newSnippetTutorial", "newPixieTutorialStorage",
    "newPixieTutorialCamera", "subTabDotTutorial", "nuggetDotTutorial", "searchTutorial",
    "tallyTutorial",     "infobaseTutorial",  "deleteHelp"};
// These sources anchor the tooltip at the rectangle's bottom left corner instead of its bottom
// middle.
const std::set<std::string> RECTANGLE_BOTTOM_LEFT{"helpTabTutorial", "helpActiveTabTutorial"};
constexpr const char* QUICK_HELP = "quickHelp";
constexpr const char* WHEEL = "wheelTutorial";
const std::set<std::string> TRIANGLE{"domainTutorial", "settingsTutorial"};

// Gives nullopt for a non-object, a missing key and a non-numeric value alike, so callers need
// only one test for a usable number.
std::optional<double> number(const Value& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

// A point as {x, y} or [x, y].
std::optional<Point> pointOf(const Value& value) {
  if (value.is_array() && value.size() >= 2 && value[0].is_number() && value[1].is_number()) {
    return Point{value[0].get<double>(), value[1].get<double>()};
  }
  // An array that failed the test above ends as nullopt here, because number() accepts objects
  // only.
  const auto x = number(value, "x");
  const auto y = number(value, "y");
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

struct Box {
  double x, y, width, height;
};

// A rectangle as {x, y, width, height} or [x, y, width, height].
std::optional<Box> boxOf(const Value& value) {
  if (value.is_array() && value.size() >= 4) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (!value[i].is_number()) return std::nullopt;
    }
    return Box{value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
  }
  const auto x = number(value, "x");
  const auto y = number(value, "y");
  const auto width = number(value, "width");
  const auto height = number(value, "height");
  if (!x || !y || !width || !height) return std::nullopt;
  return Box{*x, *y, *width, *height};
}

// nullopt means "no hole", not failure: shapeFor still returns a shape with its anchor, and the
// images are made without a cut.
std::optional<BitmapPainter::Hole> rectangleHole(const Box& box) {
  if (box.width == 0 || box.height == 0) return std::nullopt;  // cuts nothing
  return BitmapPainter::Hole{{{box.x, box.y}, {box.x + box.width, box.y}, {box.x + box.width, box.y + box.height},
                              {box.x, box.y + box.height}},
                             true,
                             0};
}

// The straight colour of a pixel, 0x00RRGGBB.
std::uint32_t straightColour(std::uint32_t word, SharedPixels::Alpha alpha) {
  const std::uint32_t a = word >> 24;
  if (alpha == SharedPixels::Alpha::Straight || a == 255) return word & 0xFFFFFF;
  if (a == 0) return 0;
  // Undoes premultiplication, rounding to nearest by adding a / 2. With a = 128 a stored 64
  // becomes (16320 + 64) / 128 = 128. The cap at 255 keeps a channel stored larger than its alpha
  // from spilling into the neighbouring channel. Alpha 0 has returned already, so the division is
  // defined.
  const auto channel = [a](std::uint32_t value) { return std::min<std::uint32_t>(255, (value * 255 + a / 2) / a); };
  return channel((word >> 16) & 0xFF) << 16 | channel((word >> 8) & 0xFF) << 8 | channel(word & 0xFF);
}

// The snapshot scaled by `factor` to the nearest pixel into width x height, under the
// coverage as alpha (0xAARRGGBB, straight); what the scaled snapshot does not reach
// has no colour. Without a snapshot, black under the coverage.
std::optional<SharedPixels> underCoverage(const std::vector<std::uint8_t>& coverage, int width, int height,
                                          const SharedPixels* snapshot, double factor) {
  // Every word is written below, so none is cleared first.
  std::shared_ptr<std::uint32_t[]> out =
      std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const int sourceWidth = snapshot != nullptr ? snapshot->width() : 0;
  const int sourceHeight = snapshot != nullptr ? snapshot->height() : 0;
  const SharedPixels::Alpha sourceAlpha = snapshot != nullptr ? snapshot->alpha() : SharedPixels::Alpha::Straight;
  const std::uint32_t* sourceWords = snapshot != nullptr ? snapshot->words() : nullptr;
  std::vector<int> columns(static_cast<std::size_t>(width));
  // Source columns are worked out once, as they are the same for each row. With factor 2, x = 5
  // reads column 2. The cap at sourceWidth marks a column beyond the snapshot, which the row loop
  // turns into black.
  for (int x = 0; x < width; ++x) columns[x] = std::min(static_cast<int>(x / factor), sourceWidth);
  // A snapshot of the stage's own size (the usual case) is read straight along its rows.
  const bool sameColumns = factor == 1 && sourceWidth >= width;
  for (int y = 0; y < height; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * width;
    const std::uint8_t* alpha = coverage.data() + rowStart;
    std::uint32_t* row = out.get() + rowStart;
    // The -1 sends a call without a snapshot into the black branch, so sourceWords is not touched
    // while null.
    const int sourceRow = snapshot != nullptr ? static_cast<int>(y / factor) : -1;
    if (sourceRow < 0 || sourceRow >= sourceHeight) {
      for (int x = 0; x < width; ++x) row[x] = static_cast<std::uint32_t>(alpha[x]) << 24;
      continue;
    }
    const std::uint32_t* source = sourceWords + static_cast<std::size_t>(sourceRow) * sourceWidth;
    for (int x = 0; x < width; ++x) {
      const int column = sameColumns ? x : columns[x];
      const std::uint32_t word = column < sourceWidth ? source[column] : 0;
      // Opaque pixels skip the conversion. The source's own alpha is dropped either way: the
      // result's alpha comes from the coverage alone.
      const std::uint32_t colour = (word >> 24) == 255 ? word & 0xFFFFFF : straightColour(word, sourceAlpha);
      row[x] = static_cast<std::uint32_t>(alpha[x]) << 24 | colour;
    }
  }
  // Taken before the call because the order in which arguments are evaluated is unspecified: out
  // could already be moved from when out.get() ran.
  const std::uint32_t* words = out.get();
  return SharedPixels::over(width, height, SharedPixels::Alpha::Straight, words, std::move(out));
}

std::optional<int> sideOf(const Value& value) {
  if (!value.is_number()) return std::nullopt;
  // The negated comparison also refuses NaN, and the upper bound is tested before the cast, so the
  // conversion to int stays in range. Fractions are cut off: 640.7 gives 640.
  const double side = value.get<double>();
  if (!(side >= 1) || side > WorkerImageShot::MAX_SIDE) return std::nullopt;
  return static_cast<int>(side);
}

}  // namespace

std::optional<WorkerImageShot::Shape> WorkerImageShot::shapeFor(const Value& request) {
  // Missing data becomes a null value, which the lookups below treat as having no keys.
  const Value& data = request.is_object() && request.contains("data") ? request["data"] : Value();
  const std::string source = data.is_object() && data.contains("source") && data["source"].is_string()
                                 ? data["source"].get<std::string>()
                                 : "";
  // May stay empty: only the wheel, the triangles and quick help require a centre.
  const auto center = pointOf(request.is_object() && request.contains("centerPt") ? request["centerPt"] : Value());
  if (source == WHEEL) {
    const auto radius = number(data, "radius");
    if (!center || !radius) return std::nullopt;
    const double r = DECAGON_RADIUS_FACTOR * *radius;
    BitmapPainter::Hole decagon{{}, false, DECAGON_STROKE};
    for (int i = 0; i < 10; ++i) {
      // Corners sit 36 degrees apart, starting at -18. The one at i = 8 falls on 270 degrees,
      // which is (center x, center y - r), exactly the tooltip point returned below.
      const double angle = (-18.0 + 36.0 * i) * std::numbers::pi / 180.0;
      decagon.points.push_back({center->x + r * std::cos(angle), center->y + r * std::sin(angle)});
    }
    return Shape{decagon, {center->x, center->y - r}};
  }
  if (TRIANGLE.count(source) > 0) {
    const auto sliceWidth = number(request, "sliceWidth");
    const auto sliceHeight = number(request, "sliceHeight");
    if (!center || !sliceWidth || !sliceHeight) return std::nullopt;
    // With centre (100, 100), sliceWidth 50 and sliceHeight 30, the tip a is (90, 100) and the far
    // corners are (153, 70) and (153, 130). The outline repeats a to close itself.
    const Point a{center->x - 0.2 * *sliceWidth, center->y};
    const Point b{a.x + 1.26 * *sliceWidth, center->y - *sliceHeight};
    const Point d{a.x + 1.26 * *sliceWidth, center->y + *sliceHeight};
    return Shape{BitmapPainter::Hole{{a, b, d, a}, true, TRIANGLE_STROKE}, *center};
  }
  // Sources not handled above, unknown or empty ones included, need a rectangle.
  const auto box = boxOf(data.is_object() && data.contains("rectangle") ? data["rectangle"] : Value());
  if (!box) return std::nullopt;
  // A box at (10, 20) of 100 x 40 gives the anchor (60, 60), or (10, 60) for the bottom left
  // sources.
  Point anchor{box->x + box->width / 2, box->y + box->height};
  if (RECTANGLE_BOTTOM_LEFT.count(source) > 0) anchor = {box->x, box->y + box->height};
  if (source == QUICK_HELP) {
    if (!center) return std::nullopt;
    anchor = *center;
  }
  return Shape{rectangleHole(*box), anchor};
}

std::optional<WorkerImageShot::Answer> WorkerImageShot::getImageShot(const Value& arguments) {
  // Expected order: encoded request, screen width, screen height, snapshot. Further elements are
  // ignored.
  if (!arguments.is_array() || arguments.size() < 4) return std::nullopt;
  const auto request = MessageCodec::fromByteArray(arguments[0]);
  const auto screenWidth = sideOf(arguments[1]);
  const auto screenHeight = sideOf(arguments[2]);
  const auto snapshot = SharedPixels::fromMessageValue(arguments[3]);
  if (!request || !request->is_object() || !screenWidth || !screenHeight || !snapshot) {
    DebugLog::log("getImageShot: unreadable request");
    return std::nullopt;
  }
  if (snapshot->width() != *screenWidth || snapshot->height() != *screenHeight) {
    DebugLog::log("getImageShot: the snapshot's pixels do not match its size");
    return std::nullopt;
  }
  return cutOut(*request, *snapshot);
}

std::optional<WorkerImageShot::Answer> WorkerImageShot::cutOut(const Value& request, const SharedPixels& snapshot) {
  const auto pixels = [](int width, int height) { return static_cast<std::size_t>(width) * height; };
  if (snapshot.width() > MAX_SIDE || snapshot.height() > MAX_SIDE || snapshot.pixelCount() > MAX_PIXELS) {
    return std::nullopt;
  }
  // request must be an object here, which getImageShot has checked. An absent size reads as null
  // and is refused by sideOf.
  const auto appWidth = sideOf(request.value("appWidth", Value()));
  const auto appHeight = sideOf(request.value("appHeight", Value()));
  const auto shape = shapeFor(request);
  if (!appWidth || !appHeight || !shape || pixels(*appWidth, *appHeight) > MAX_PIXELS) {
    DebugLog::log("getImageShot: the request lacks its sizes or its shape");
    return std::nullopt;
  }
  try {
    // Taken from the widths alone and applied to both axes. A 500 x 250 snapshot on a 1000 x 600
    // stage gives 2, so rows from 500 down lie beyond the snapshot and come out black.
    const double factor = static_cast<double>(*appWidth) / snapshot.width();
    // One mask cuts the hole into the snapshot and into the black layer alike.
    const std::vector<std::uint8_t> coverage = BitmapPainter::maskCoverage(*appWidth, *appHeight, shape->hole);
    // underCoverage reads width x height bytes of the mask without a bounds check, so an empty
    // mask must stop here.
    if (coverage.empty()) return std::nullopt;
    // The caller's data goes back in the description with toolTipPoint added, replacing one
    // already present.
    Value data = request.value("data", Value::object());
    data["toolTipPoint"] = Value{{"x", shape->toolTipPoint.x}, {"y", shape->toolTipPoint.y}};
    auto shot = underCoverage(coverage, *appWidth, *appHeight, &snapshot, factor);
    auto layer = underCoverage(coverage, *appWidth, *appHeight, nullptr, 1);
    if (!shot || !layer) return std::nullopt;
    const Value description{{"sShotWidth", *appWidth}, {"sShotHeight", *appHeight}, {"bmdWidth", *appWidth},
                            {"bmdHeight", *appHeight}, {"data", std::move(data)}};
    return Answer{MessageCodec::toByteArray(description), std::move(*shot), std::move(*layer)};
  } catch (const std::bad_alloc&) {
    DebugLog::log("getImageShot: out of memory");
    return std::nullopt;
  }
}

}  // namespace ossel
