#include "workers/WorkerImageShot.h"

#include <cmath>
#include <new>
#include <numbers>
#include <set>

#include "platform/MessageCodec.h"
#include "platform/MessagePackWriter.h"
#include "utils/DebugLog.h"

namespace ossel {
namespace {

const std::set<std::string> RECTANGLE_BOTTOM_MIDDLE{
    "newTabTutorial",    "newJotTutorial",    "newSnippetTutorial", "newPixieTutorialStorage",
    "newPixieTutorialCamera", "subTabDotTutorial", "nuggetDotTutorial", "searchTutorial",
    "tallyTutorial",     "infobaseTutorial",  "deleteHelp"};
const std::set<std::string> RECTANGLE_BOTTOM_LEFT{"helpTabTutorial", "helpActiveTabTutorial"};
constexpr const char* QUICK_HELP = "quickHelp";
constexpr const char* WHEEL = "wheelTutorial";
const std::set<std::string> TRIANGLE{"domainTutorial", "settingsTutorial"};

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

std::optional<BitmapPainter::Hole> rectangleHole(const Box& box) {
  if (box.width == 0 || box.height == 0) return std::nullopt;  // cuts nothing
  return BitmapPainter::Hole{{{box.x, box.y}, {box.x + box.width, box.y}, {box.x + box.width, box.y + box.height},
                              {box.x, box.y + box.height}},
                             true,
                             0};
}

// Writes into `out` (4 bytes a pixel: alpha, red, green, blue) the snapshot scaled
// by `factor` to the nearest pixel into width x height, under the coverage as
// alpha; without a snapshot, black under the coverage. What the scaled snapshot does
// not reach has no colour.
void underCoverage(std::uint8_t* out, const std::vector<std::uint8_t>& coverage, int width, int height,
                   const Bytes* snapshot, int snapshotWidth, int snapshotHeight, double factor) {
  std::vector<int> columns;
  if (snapshot != nullptr) {
    columns.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columns[x] = static_cast<int>(x / factor);
  }
  // A snapshot of the stage's own size (the usual case) is read straight along its rows.
  const bool sameColumns = snapshot != nullptr && factor == 1 && snapshotWidth >= width;
  for (int y = 0; y < height; ++y) {
    const int sourceRow = snapshot != nullptr ? static_cast<int>(y / factor) : -1;
    const bool coloured = sourceRow >= 0 && sourceRow < snapshotHeight;
    const std::uint8_t* alpha = coverage.data() + static_cast<std::size_t>(y) * width;
    if (!coloured) {
      for (int x = 0; x < width; ++x, out += 4) {
        out[0] = alpha[x];
        out[1] = out[2] = out[3] = 0;
      }
      continue;
    }
    const std::uint8_t* row = snapshot->data() + static_cast<std::size_t>(sourceRow) * snapshotWidth * 4;
    if (sameColumns) {
      for (int x = 0; x < width; ++x, out += 4, row += 4) {
        out[0] = alpha[x];
        out[1] = row[1];
        out[2] = row[2];
        out[3] = row[3];
      }
      continue;
    }
    for (int x = 0; x < width; ++x, out += 4) {
      out[0] = alpha[x];
      const bool inside = columns[x] < snapshotWidth;
      const std::uint8_t* in = inside ? row + static_cast<std::size_t>(columns[x]) * 4 : nullptr;
      out[1] = inside ? in[1] : 0;
      out[2] = inside ? in[2] : 0;
      out[3] = inside ? in[3] : 0;
    }
  }
}

// The serialised answer, written in one pass: the two pictures go straight into
// their place in the message instead of through picture-sized copies.
class AnswerWriter {
 public:
  explicit AnswerWriter(std::size_t pictureBytes) { _bytes.reserve(2 * pictureBytes + 1024); }

  void mapHead(std::size_t fields) { _bytes.push_back(static_cast<std::uint8_t>(0x80 | fields)); }
  void field(const std::string& key, const Value& value) {
    append(MessagePackWriter::write(Value(key)));
    append(MessagePackWriter::write(value));
  }
  // The key and the head of a 32-bit binary; the caller fills the `size` bytes.
  std::uint8_t* binaryField(const std::string& key, std::size_t size) {
    append(MessagePackWriter::write(Value(key)));
    _bytes.push_back(0xc6);
    for (int shift : {24, 16, 8, 0}) _bytes.push_back(static_cast<std::uint8_t>(size >> shift));
    const std::size_t at = _bytes.size();
    _bytes.resize(at + size);
    return _bytes.data() + at;
  }
  Bytes take() { return std::move(_bytes); }

 private:
  void append(const Bytes& bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }
  Bytes _bytes;
};

std::optional<int> sideOf(const Value& value) {
  if (!value.is_number()) return std::nullopt;
  const double side = value.get<double>();
  if (!(side >= 1) || side > WorkerImageShot::MAX_SIDE) return std::nullopt;
  return static_cast<int>(side);
}

}  // namespace

std::optional<WorkerImageShot::Shape> WorkerImageShot::shapeFor(const Value& request) {
  const Value& data = request.is_object() && request.contains("data") ? request["data"] : Value();
  const std::string source = data.is_object() && data.contains("source") && data["source"].is_string()
                                 ? data["source"].get<std::string>()
                                 : "";
  const auto center = pointOf(request.is_object() && request.contains("centerPt") ? request["centerPt"] : Value());
  if (source == WHEEL) {
    const auto radius = number(data, "radius");
    if (!center || !radius) return std::nullopt;
    const double r = DECAGON_RADIUS_FACTOR * *radius;
    BitmapPainter::Hole decagon{{}, false, DECAGON_STROKE};
    for (int i = 0; i < 10; ++i) {
      const double angle = (-18.0 + 36.0 * i) * std::numbers::pi / 180.0;
      decagon.points.push_back({center->x + r * std::cos(angle), center->y + r * std::sin(angle)});
    }
    return Shape{decagon, {center->x, center->y - r}};
  }
  if (TRIANGLE.count(source) > 0) {
    const auto sliceWidth = number(request, "sliceWidth");
    const auto sliceHeight = number(request, "sliceHeight");
    if (!center || !sliceWidth || !sliceHeight) return std::nullopt;
    const Point a{center->x - 0.2 * *sliceWidth, center->y};
    const Point b{a.x + 1.26 * *sliceWidth, center->y - *sliceHeight};
    const Point d{a.x + 1.26 * *sliceWidth, center->y + *sliceHeight};
    return Shape{BitmapPainter::Hole{{a, b, d, a}, true, TRIANGLE_STROKE}, *center};
  }
  const auto box = boxOf(data.is_object() && data.contains("rectangle") ? data["rectangle"] : Value());
  if (!box) return std::nullopt;
  Point anchor{box->x + box->width / 2, box->y + box->height};
  if (RECTANGLE_BOTTOM_LEFT.count(source) > 0) anchor = {box->x, box->y + box->height};
  if (source == QUICK_HELP) {
    if (!center) return std::nullopt;
    anchor = *center;
  }
  return Shape{rectangleHole(*box), anchor};
}

Value WorkerImageShot::getImageShot(const Value& arguments) {
  if (!arguments.is_array() || arguments.size() < 4) return nullptr;
  const auto request = MessageCodec::fromByteArray(arguments[0]);
  const auto screenWidth = sideOf(arguments[1]);
  const auto screenHeight = sideOf(arguments[2]);
  if (!request || !request->is_object() || !screenWidth || !screenHeight || !arguments[3].is_binary()) {
    DebugLog::log("getImageShot: unreadable request");
    return nullptr;
  }
  const auto pixels = [](int width, int height) { return static_cast<std::size_t>(width) * height; };
  if (pixels(*screenWidth, *screenHeight) > MAX_PIXELS) return nullptr;
  const Bytes& screenData = arguments[3].get_binary();
  if (screenData.size() != static_cast<std::size_t>(*screenWidth) * static_cast<std::size_t>(*screenHeight) * 4) {
    DebugLog::log("getImageShot: the snapshot's pixels do not match its size");
    return nullptr;
  }
  const auto appWidth = sideOf(request->value("appWidth", Value()));
  const auto appHeight = sideOf(request->value("appHeight", Value()));
  const auto shape = shapeFor(*request);
  if (!appWidth || !appHeight || !shape || pixels(*appWidth, *appHeight) > MAX_PIXELS) {
    DebugLog::log("getImageShot: the request lacks its sizes or its shape");
    return nullptr;
  }
  try {
    const double factor = static_cast<double>(*appWidth) / *screenWidth;
    // One mask cuts the hole into the snapshot and into the black layer alike.
    const std::vector<std::uint8_t> coverage = BitmapPainter::maskCoverage(*appWidth, *appHeight, shape->hole);
    if (coverage.empty()) return nullptr;
    Value data = request->value("data", Value::object());
    data["toolTipPoint"] = Value{{"x", shape->toolTipPoint.x}, {"y", shape->toolTipPoint.y}};
    const std::size_t pictureBytes = coverage.size() * 4;
    AnswerWriter answer(pictureBytes);
    answer.mapHead(7);
    underCoverage(answer.binaryField("sShotHoleBA", pictureBytes), coverage, *appWidth, *appHeight, &screenData,
                  *screenWidth, *screenHeight, factor);
    answer.field("sShotWidth", *appWidth);
    answer.field("sShotHeight", *appHeight);
    underCoverage(answer.binaryField("bmdBA", pictureBytes), coverage, *appWidth, *appHeight, nullptr, 0, 0, 1);
    answer.field("bmdWidth", *appWidth);
    answer.field("bmdHeight", *appHeight);
    answer.field("data", data);
    return Value::binary(answer.take());
  } catch (const std::bad_alloc&) {
    DebugLog::log("getImageShot: out of memory");
    return nullptr;
  }
}

}  // namespace ossel
