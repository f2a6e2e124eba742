// A frame skips what an opaque picture covering the whole stage hides, and only that.
#include <memory>
#include <ostream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/display/BlurFilter.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Quad.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

constexpr double WIDTH = 90;
constexpr double HEIGHT = 160;

// Counts the frames that draw it.
class CountedDrawing : public Quad {
 public:
  CountedDrawing() : Quad(WIDTH, HEIGHT, 0xff0000) {}
  void render(const RenderContext& context) override {
    ++draws;
    Quad::render(context);
  }
  int draws = 0;
};

struct Cover {
  std::string name;
  std::uint32_t argb = 0xff336699;  // the picture's colour
  double size = 1;                  // of the stage's sides
  double alpha = 1;                 // of the picture
  double parentAlpha = 1;
  bool visible = true;
  bool filteredParent = false;
  double textureScale = 1;  // the picture drawn from a texture of this many points per stage point
  bool hides = true;
};

void PrintTo(const Cover& cover, std::ostream* out) { *out << cover.name; }

class CoveredDrawing : public ::testing::TestWithParam<Cover> {};

TEST_P(CoveredDrawing, OnlyAnOpaquePictureOverTheWholeStageAtFullAlphaHidesWhatIsBeneath) {
  const Cover& cover = GetParam();
  Stage stage(WIDTH, HEIGHT, std::make_shared<ManualFrameClock>());
  auto beneath = stage.addChild(std::make_shared<CountedDrawing>());
  auto parent = stage.addChild(std::make_shared<Sprite>());
  parent->setAlpha(cover.parentAlpha);
  if (cover.filteredParent) parent->setFilter(std::make_shared<BlurFilter>(1, 1));
  auto picture = parent->addChild(std::make_shared<Image>(
      Texture::fromColor(WIDTH * cover.size / cover.textureScale, HEIGHT * cover.size / cover.textureScale,
                         cover.argb)));
  picture->setScale(cover.textureScale);
  picture->setAlpha(cover.alpha);
  picture->setVisible(cover.visible);
  auto above = stage.addChild(std::make_shared<CountedDrawing>());
  above->setSize(10, 10);

  const QImage frame = stage.drawToImage(1);
  EXPECT_EQ(beneath->draws, cover.hides ? 0 : 1);
  EXPECT_EQ(above->draws, 1) << "what lies above the picture is drawn";
  if (cover.hides) {
    // Every pixel is the picture's but those of the object above it, also where the
    // stage's colour was not laid first.
    int covered = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) covered += frame.pixel(x, y) == 0xff336699u ? 1 : 0;
    EXPECT_EQ(covered, WIDTH * HEIGHT - 100);
    EXPECT_EQ(frame.pixel(5, 5), 0xffff0000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CoveredDrawing,
    ::testing::Values(Cover{"OpaqueOverTheWholeStage"},
                      // Scaled, its smoothed edge pixels let what is beneath show through.
                      Cover{"ScaledUpToTheWholeStage", 0xff336699, 1, 1, 1, true, false, 4, false},
                      Cover{"LargerThanTheStage", 0xff336699, 1.5},
                      Cover{"HalfFaded", 0xff336699, 1, 0.5, 1, true, false, 1, false},
                      Cover{"InAHalfFadedParent", 0xff336699, 1, 1, 0.5, true, false, 1, false},
                      Cover{"Hidden", 0xff336699, 1, 1, 1, false, false, 1, false},
                      Cover{"InAFilteredParent", 0xff336699, 1, 1, 1, true, true, 1, false},
                      Cover{"SmallerThanTheStage", 0xff336699, 0.98, 1, 1, true, false, 1, false},
                      Cover{"NotQuiteOpaque", 0xfe336699, 1, 1, 1, true, false, 1, false}),
    [](const ::testing::TestParamInfo<Cover>& info) { return info.param.name; });

}  // namespace
}  // namespace ossel
