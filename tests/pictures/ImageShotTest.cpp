/*
 * Checks how a tutorial picture is cut from a snapshot of the stage: which pixels are left open,
 * where the tool tip points and which requests are refused. Requests are encoded as the worker
 * receives them and handed to the cutting function together with shared pixels, and the answer is
 * decoded into a reply and two pictures, the snapshot and a black layer, which carry the same mask
 * in their alpha. The last test sends the same data through the worker and reads the answer from a
 * recording channel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/MessageCodec.h"
#include "platform/SharedPixels.h"
#include "workers/OsselWorker.h"
#include "workers/RecordingChannel.h"
#include "workers/WorkerImageShot.h"

namespace ossel::picturetest {
namespace {

constexpr int APP_WIDTH = 1080;
constexpr int APP_HEIGHT = 1920;

// A snapshot of one colour, shared as the stage's snapshot is.
SharedPixels snapshot(int width, int height, std::uint32_t argb = 0xFF336699) {
  // The cast makes the product a size_t before it can overflow an int.
  return *SharedPixels::of(width, height, SharedPixels::Alpha::Premultiplied,
                           std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
}

// The command's arguments as the worker receives them: the snapshot travels with the
// message and can be taken while it is delivered.
template <typename Receive>
auto delivered(const Value& request, int screenWidth, int screenHeight, const SharedPixels& pixels, Receive receive) {
  const Value arguments = Value::array({request, screenWidth, screenHeight, pixels.toMessageValue()});
  const SharedPixels::Attachments travelling = SharedPixels::attachmentsOf(arguments);
  // The message holds the pixels as a value that can be turned back into a picture only during a
  // delivery, so receive must run while this object lives.
  const SharedPixels::Delivery delivery(travelling);
  return receive(arguments);
}

Value payload(const std::string& source, const Value& extra = Value::object()) {
  Value data{{"source", source}, {"id", 0}};
  // Adds what the tutorial in question needs, such as a radius or a rectangle, to the common data.
  data.update(extra);
  return Value{{"appWidth", APP_WIDTH},  {"appHeight", APP_HEIGHT}, {"centerPt", {{"x", 540}, {"y", 900}}},
               {"sliceWidth", 400},      {"sliceHeight", 170},      {"data", data}};
}

// The two pictures of an answer.
struct Shot {
  Value reply;
  SharedPixels shot;
  SharedPixels layer;
  [[nodiscard]] static std::uint32_t at(const SharedPixels& pixels, int x, int y) {
    // Pixels lie row by row, so (x, y) is at y times the width plus x.
    return pixels.words()[static_cast<std::size_t>(y) * pixels.width() + x];
  }
  [[nodiscard]] std::uint8_t alpha(int x, int y) const {
    // Each probe also checks that both pictures have the same alpha at this point, so the tests
    // can read the mask from either.
    EXPECT_EQ(at(shot, x, y) >> 24, at(layer, x, y) >> 24);
    return static_cast<std::uint8_t>(at(layer, x, y) >> 24);
  }
  [[nodiscard]] std::size_t transparentPixels() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < layer.pixelCount(); ++i) count += layer.words()[i] >> 24 == 0 ? 1 : 0;
    return count;
  }
};

std::optional<Shot> cut(const Value& request, int screenWidth = APP_WIDTH, int screenHeight = APP_HEIGHT) {
  // The snapshot's size may differ from the stage's, which always comes from the request itself.
  const auto answer = delivered(MessageCodec::toByteArray(request), screenWidth, screenHeight,
                                snapshot(screenWidth, screenHeight), WorkerImageShot::getImageShot);
  if (!answer) return std::nullopt;
  const auto reply = MessageCodec::fromByteArray(answer->description);
  if (!reply) return std::nullopt;
  // The snapshot goes in premultiplied but must come out with straight alpha.
  EXPECT_EQ(answer->shot.alpha(), SharedPixels::Alpha::Straight);
  return Shot{*reply, answer->shot, answer->layer};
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
  // The tool tip points at the top of the wheel, 900 - 388 = 512.
  EXPECT_EQ(shot->reply["data"]["toolTipPoint"], (Value{{"x", 540.0}, {"y", 900 - r}}));
  // The snapshot keeps its colours where it is covered; the layer is black.
  EXPECT_EQ(Shot::at(shot->shot, 0, 0), 0xFF336699u);
  EXPECT_EQ(Shot::at(shot->layer, 0, 0), 0xFF000000u);
}

TEST(ImageShotTest, RectanglesCutOnlyWhatLiesOnTheStage) {
  struct Case {
    const char* source;
    Value rectangle;
    std::size_t open;  // transparent pixels
    Value toolTipPoint;
  };
  // A rectangle may come as an object or as a list of x, y, width and height. The tool tip goes to
  // its lower edge, in the middle for newTabTutorial (100 + 300 / 2 = 250) and at the left for
  // helpTabTutorial. The deleteHelp one sticks out at the right and the top, so 1080 - 1000 = 80
  // columns and 50 rows are opened, yet its tool tip is reckoned from the full rectangle. One
  // without height opens nothing and leaves the tool tip at the centre.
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
  // Scaled by 1080 / 540 = 2, the 960 rows become 1920, so even the last pixel has the snapshot's
  // colour.
  EXPECT_EQ(Shot::at(full->shot, 1079, 1919), 0xFF336699u);
  // Scaled by 2 as well, 600 rows reach down to 1200, which puts row 1500 in the empty band.
  const auto shorter = cut(payload("newTabTutorial", {{"rectangle", Value::array({0, 0, 0, 0})}}), 540, 600);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(Shot::at(shorter->shot, 500, 1500), 0xFF000000u);  // covered by the mask, with no colour under it
  EXPECT_EQ(shorter->reply["sShotHeight"], APP_HEIGHT);
}

TEST(ImageShotTest, ASnapshotWithStraightAlphaOrHalfCoveredKeepsItsColours) {
  // Premultiplied half-transparent blue reads back as full blue under the mask.
  const auto answer = delivered(MessageCodec::toByteArray(payload("quickHelp", {{"rectangle", Value::array({0, 0, 0, 0})}})),
                                2, 2, snapshot(2, 2, 0x80000080), WorkerImageShot::getImageShot);
  ASSERT_TRUE(answer);
  // Alpha and blue are both 0x80, and dividing the one by the other gives full blue, 0xFF. The
  // alpha is then the mask's, not the snapshot's.
  EXPECT_EQ(Shot::at(answer->shot, 0, 0), 0xFF0000FFu);
}

TEST(ImageShotTest, RequestsThatCannotBeServedAnswerNull) {
  const Value rectangle{{"rectangle", Value::array({0, 0, 10, 10})}};
  // A request that could be served, so in the rows that use it the sizes or the pixels are the
  // reason for the refusal.
  const auto request = MessageCodec::toByteArray(payload("newTabTutorial", rectangle));
  struct Case {
    const char* label;
    Value request;
    int width;
    int height;
    SharedPixels pixels;
  };
  for (const Case& row : {
           // The pixels must match the stated size exactly; one row too few or one column too many
           // is refused.
           Case{"pixels short of the size", request, 100, 100, snapshot(100, 99)},
           Case{"pixels beyond the size", request, 100, 100, snapshot(101, 100)},
           Case{"a side too long", request, 100000, 1, snapshot(1, 1)},
           Case{"no size", request, 0, 0, snapshot(1, 1)},
           Case{"no request", Value::binary(Bytes{1, 2}), 1, 1, snapshot(1, 1)},
           Case{"no rectangle", MessageCodec::toByteArray(payload("newTabTutorial")), 1, 1, snapshot(1, 1)},
           Case{"no radius", MessageCodec::toByteArray(payload("wheelTutorial")), 1, 1, snapshot(1, 1)},
       }) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(delivered(row.request, row.width, row.height, row.pixels, WorkerImageShot::getImageShot));
  }
  // Pixels that do not travel shared: an encoded copy, text, or shared pixels asked
  // for once their message has been delivered.
  const Value outside = snapshot(1, 1).toMessageValue();
  for (const Value& pixels : {Value::binary(Bytes{0xFF, 0, 0, 0}), Value("abcd"), outside}) {
    EXPECT_FALSE(WorkerImageShot::getImageShot(Value::array({request, 1, 1, pixels})));
  }
}

TEST(ImageShotTest, TheWorkerAnswersOnceUnderTheCommandsNameWithThePicturesShared) {
  storetest::RecordingChannel channel;
  OsselWorker worker(channel);
  const auto request = MessageCodec::toByteArray(payload("wheelTutorial", {{"radius", 400}}));
  // States 2 by 3 for a snapshot of 2 by 2, so the worker must answer with null and not stay
  // silent.
  delivered(request, 2, 3, snapshot(2, 2), [&](const Value& arguments) {
    Value message = Value::array({OsselWorker::GET_IMAGE_SHOT});
    // The worker expects one flat list, the command's name followed by its arguments.
    for (const Value& argument : arguments) message.push_back(argument);
    worker.onMessage(message);
    return true;
  });
  delivered(request, APP_WIDTH, APP_HEIGHT, snapshot(APP_WIDTH, APP_HEIGHT), [&](const Value& arguments) {
    Value message = Value::array({OsselWorker::GET_IMAGE_SHOT});
    for (const Value& argument : arguments) message.push_back(argument);
    worker.onMessage(message);
    return true;
  });
  ASSERT_EQ(channel.messages.size(), 2u);
  EXPECT_EQ(channel.messages[0], Value::array({OsselWorker::GET_IMAGE_SHOT, nullptr})) << "the sizes disagree";
  const Value& answer = channel.messages[1];
  // The name, the encoded reply, the snapshot and the layer, in this order.
  ASSERT_EQ(answer.size(), 4u);
  EXPECT_EQ(answer[0], OsselWorker::GET_IMAGE_SHOT);
  ASSERT_EQ(channel.pictures[1].size(), 2u) << "both pictures travel with the answer";
  // As on the way in, the pictures can be taken out of the answer only during a delivery, this
  // time of what the channel recorded with it.
  const SharedPixels::Delivery delivery(channel.pictures[1]);
  const auto shot = SharedPixels::fromMessageValue(answer[2]);
  const auto layer = SharedPixels::fromMessageValue(answer[3]);
  ASSERT_TRUE(shot && layer);
  EXPECT_EQ(shot->width(), APP_WIDTH);
  EXPECT_EQ(layer->height(), APP_HEIGHT);
  EXPECT_EQ(MessageCodec::fromByteArray(answer[1])->value("sShotWidth", 0), APP_WIDTH);
}

}  // namespace
}  // namespace ossel::picturetest
