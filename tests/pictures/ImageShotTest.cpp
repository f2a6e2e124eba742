#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/MessageCodec.h"
#include "workers/OsselWorker.h"
#include "workers/RecordingChannel.h"
#include "workers/WorkerImageShot.h"

namespace ossel::picturetest {
namespace {

constexpr int APP_WIDTH = 1080;
constexpr int APP_HEIGHT = 1920;

// A snapshot of one colour, 4 bytes a pixel (alpha, red, green, blue).
Bytes snapshot(int width, int height, std::uint32_t argb = 0xFF336699) {
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int i = 0; i < width * height; ++i) {
    for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  return bytes;
}

Value payload(const std::string& source, const Value& extra = Value::object()) {
  Value data{{"source", source}, {"id", 0}};
  data.update(extra);
  return Value{{"appWidth", APP_WIDTH},  {"appHeight", APP_HEIGHT}, {"centerPt", {{"x", 540}, {"y", 900}}},
               {"sliceWidth", 400},      {"sliceHeight", 170},      {"data", data}};
}

// The two pictures of an answer.
struct Shot {
  Value reply;
  Bytes shot;
  Bytes layer;
  [[nodiscard]] std::uint8_t alphaAt(const Bytes& pixels, int x, int y) const {
    return pixels[(static_cast<std::size_t>(y) * reply["sShotWidth"].get<int>() + x) * 4];
  }
  [[nodiscard]] std::uint8_t alpha(int x, int y) const {
    EXPECT_EQ(alphaAt(shot, x, y), alphaAt(layer, x, y));
    return alphaAt(layer, x, y);
  }
  [[nodiscard]] std::size_t transparentPixels() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < layer.size(); i += 4) count += layer[i] == 0 ? 1 : 0;
    return count;
  }
};

std::optional<Shot> cut(const Value& request, int screenWidth = APP_WIDTH, int screenHeight = APP_HEIGHT) {
  const Value answer = WorkerImageShot::getImageShot(Value::array(
      {MessageCodec::toByteArray(request), screenWidth, screenHeight, Value::binary(snapshot(screenWidth, screenHeight))}));
  const auto reply = MessageCodec::fromByteArray(answer);
  if (!reply) return std::nullopt;
  const auto& shot = (*reply)["sShotHoleBA"].get_binary();
  const auto& layer = (*reply)["bmdBA"].get_binary();
  return Shot{*reply, Bytes(shot.begin(), shot.end()), Bytes(layer.begin(), layer.end())};
}

TEST(ImageShotTest, TheWheelDecagonIsOpaqueOnItsEdgeAndOpenTenPixelsInside) {
  const auto shot = cut(payload("wheelTutorial", {{"radius", 400}}));
  ASSERT_TRUE(shot);
  const double r = 0.97 * 400;
  // The middle of the edge between the vertices at -18 and 18 degrees, and inwards.
  const double apothem = r * std::cos(18 * std::numbers::pi / 180);
  EXPECT_EQ(shot->alpha(static_cast<int>(std::lround(540 + apothem)), 900), 255);
  EXPECT_EQ(shot->alpha(static_cast<int>(std::lround(540 + apothem - 10)), 900), 0);
  EXPECT_EQ(shot->alpha(540, 900), 0);     // the centre
  EXPECT_EQ(shot->alpha(540, 1400), 255);  // outside the wheel
  EXPECT_EQ(shot->reply["data"]["toolTipPoint"], (Value{{"x", 540.0}, {"y", 900 - r}}));
  // The snapshot keeps its colours where it is covered.
  const std::size_t corner = 0;
  EXPECT_EQ(shot->shot[corner + 1], 0x33);
  EXPECT_EQ(shot->shot[corner + 3], 0x99);
  EXPECT_EQ(shot->layer[corner + 1], 0);  // the layer is black
}

TEST(ImageShotTest, RectanglesCutOnlyWhatLiesOnTheStage) {
  struct Case {
    const char* source;
    Value rectangle;
    std::size_t open;  // transparent pixels
    Value toolTipPoint;
  };
  for (const Case& row : {
           Case{"newTabTutorial", {{"x", 100}, {"y", 200}, {"width", 300}, {"height", 100}}, 300 * 100,
                {{"x", 250.0}, {"y", 300.0}}},
           Case{"helpTabTutorial", Value::array({100, 200, 300, 100}), 300 * 100, {{"x", 100.0}, {"y", 300.0}}},
           Case{"deleteHelp", {{"x", 1000}, {"y", -50}, {"width", 200}, {"height", 100}}, 80 * 50,
                {{"x", 1100.0}, {"y", 50.0}}},
           Case{"quickHelp", {{"x", 0}, {"y", 0}, {"width", 500}, {"height", 0}}, 0, {{"x", 540.0}, {"y", 900.0}}},
       }) {
    SCOPED_TRACE(row.source);
    const auto shot = cut(payload(row.source, {{"rectangle", row.rectangle}}));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->transparentPixels(), row.open);
    EXPECT_EQ(shot->reply["data"]["toolTipPoint"], row.toolTipPoint);
    EXPECT_EQ(shot->reply["sShotWidth"], APP_WIDTH);
    EXPECT_EQ(shot->reply["bmdHeight"], APP_HEIGHT);
  }
}

TEST(ImageShotTest, TheSliceTriangleOpensRightOfTheWheelCentre) {
  const auto shot = cut(payload("domainTutorial"));
  ASSERT_TRUE(shot);
  // A = (460, 900), B = (964, 730), D = (964, 1070).
  EXPECT_EQ(shot->alpha(800, 900), 0);
  EXPECT_EQ(shot->alpha(440, 900), 255);
  EXPECT_EQ(shot->alpha(800, 760), 255);
  EXPECT_EQ(shot->alpha(980, 900), 255);
  EXPECT_EQ(shot->reply["data"]["toolTipPoint"], (Value{{"x", 540.0}, {"y", 900.0}}));
}

TEST(ImageShotTest, TheSnapshotIsScaledByTheWidthAndCutOrPaddedToTheStage) {
  // A half-size snapshot fills the stage; a short one leaves an empty band below.
  const auto full = cut(payload("newTabTutorial", {{"rectangle", Value::array({0, 0, 0, 0})}}), 540, 960);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->shot[(static_cast<std::size_t>(1919) * APP_WIDTH + 1079) * 4 + 3], 0x99);
  const auto shorter = cut(payload("newTabTutorial", {{"rectangle", Value::array({0, 0, 0, 0})}}), 540, 600);
  ASSERT_TRUE(shorter);
  const std::size_t below = (static_cast<std::size_t>(1500) * APP_WIDTH + 500) * 4;
  EXPECT_EQ(shorter->shot[below], 255);      // covered by the mask
  EXPECT_EQ(shorter->shot[below + 3], 0);    // with no colour under it
  EXPECT_EQ(shorter->reply["sShotHeight"], APP_HEIGHT);
}

TEST(ImageShotTest, RequestsThatCannotBeServedAnswerNull) {
  const Value rectangle{{"rectangle", Value::array({0, 0, 10, 10})}};
  const auto request = MessageCodec::toByteArray(payload("newTabTutorial", rectangle));
  struct Case {
    const char* label;
    Value arguments;
  };
  for (const Case& row : {
           Case{"pixels short of the size", Value::array({request, 100, 100, Value::binary(snapshot(100, 99))})},
           Case{"pixels beyond the size", Value::array({request, 100, 100, Value::binary(snapshot(101, 100))})},
           Case{"a side too long", Value::array({request, 100000, 1, Value::binary(snapshot(1, 1))})},
           Case{"no size", Value::array({request, 0, 0, Value::binary(Bytes{})})},
           Case{"pixels as text", Value::array({request, 1, 1, "abcd"})},
           Case{"no request", Value::array({Value::binary(Bytes{1, 2}), 1, 1, Value::binary(snapshot(1, 1))})},
           Case{"no rectangle",
                Value::array({MessageCodec::toByteArray(payload("newTabTutorial")), 1, 1, Value::binary(snapshot(1, 1))})},
           Case{"no radius",
                Value::array({MessageCodec::toByteArray(payload("wheelTutorial")), 1, 1, Value::binary(snapshot(1, 1))})},
       }) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(WorkerImageShot::getImageShot(row.arguments).is_null());
  }
}

TEST(ImageShotTest, TheWorkerAnswersOnceUnderTheCommandsName) {
  storetest::RecordingChannel channel;
  OsselWorker worker(channel);
  worker.onMessage(Value::array({OsselWorker::GET_IMAGE_SHOT, MessageCodec::toByteArray(payload("wheelTutorial")), 2, 2,
                                 Value::binary(snapshot(2, 3))}));
  ASSERT_EQ(channel.messages.size(), 1u);
  EXPECT_EQ(channel.messages[0], Value::array({OsselWorker::GET_IMAGE_SHOT, nullptr}));
}

}  // namespace
}  // namespace ossel::picturetest
