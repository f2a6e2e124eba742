// Renders a phone-sized stage with many objects, a tenth of them moving each frame,
// and reports the median frame time: offscreen at the stage's own size (and twice
// it), and as the desktop window draws it, letterboxed into a window of 540x960 or
// 1080x1920 pixels with the textures at the same texture scale.
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "BenchStats.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/StageWindow.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"

namespace {

using namespace ossel;

std::string iconSvg(int hue) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96'>"
         "<circle cx='48' cy='48' r='44' fill='hsl(" + std::to_string(hue) + ",70%,50%)'/>"
         "<rect x='28' y='28' width='40' height='40' rx='8' fill='white' fill-opacity='0.7'/></svg>";
}

struct Scene {
  std::shared_ptr<ManualFrameClock> clock = std::make_shared<ManualFrameClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, clock);
  std::vector<std::shared_ptr<DisplayObject>> objects;

  explicit Scene(double textureScale) {
    stage->setColor(0xf0f0f0);
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 8; ++i) textures.push_back(Texture::fromSvgData(iconSvg(i * 45), textureScale));
    for (int i = 0; i < 200; ++i) {
      auto image = stage->addChild(std::make_shared<Image>(textures[i % textures.size()]));
      image->setPosition((i * 97) % 1000, (i * 53) % 1850);
      objects.push_back(image);
    }
    TextFormat format;
    format.size = 34;
    format.color = 0x333333;
    for (int i = 0; i < 50; ++i) {
      if (i % 2 == 1) format.font = "myradpro_semibold";
      auto text = stage->addChild(std::make_shared<TextField>(
          420, 90, "Jot " + std::to_string(i) + ": a line of text that wraps in its box", format));
      text->setPosition((i * 131) % 660, (i * 37) % 1830);
      objects.push_back(text);
    }
    for (int i = 0; i < 20; ++i) {
      auto card = stage->addChild(std::make_shared<Sprite>());
      card->addChild(std::make_shared<Quad>(220, 120, 0xffffff));
      card->addChild(std::make_shared<Image>(textures[i % textures.size()]))->setPosition(10, 12);
      if (i % 3 == 0) card->setFilter(std::make_shared<DropShadowFilter>(6, 0.785, 0x000000, 0.4, 8));
      if (i % 3 == 1) card->setFilter(std::make_shared<GlowFilter>(0x33aaff, 0.8, 10, 1.5));
      if (i % 3 == 2) card->setFilter(std::make_shared<BlurFilter>(4, 4));
      card->setPosition((i * 211) % 860, (i * 97) % 1800);
      objects.push_back(card);
    }
  }

  void moveATenth(int frame) {
    const std::size_t count = objects.size() / 10;
    for (std::size_t i = 0; i < count; ++i) {
      auto& object = objects[(frame * count + i * 10) % objects.size()];
      object->setX(std::fmod(object->x() + 7, 1000));
      object->setY(std::fmod(object->y() + 3, 1850));
    }
  }
};

// Times frames of `drawFrame` after one frame that fills the caches.
template <typename DrawFrame>
void timeFrames(benchmark::State& state, Scene& scene, DrawFrame&& drawFrame) {
  drawFrame();
  std::vector<double> frameMs;
  int frame = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    scene.moveATenth(frame++);
    scene.clock->advance(1.0 / 60.0);
    drawFrame();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  const BenchStats stats(frameMs);
  if (!stats.empty()) state.counters["median_ms"] = stats.median();
  state.counters["objects"] = static_cast<double>(scene.objects.size());
}

void renderFrames(benchmark::State& state, double textureScale) {
  Scene scene(textureScale);
  timeFrames(state, scene, [&] {
    QImage image = scene.stage->drawToImage(textureScale);
    benchmark::DoNotOptimize(image.constBits());
  });
}

// The window's frame: the stage letterboxed into width x height pixels, the textures
// rasterised for `rasterScale` (the window's density, or 0 for the textures' own scale).
void windowFrames(benchmark::State& state, int width, int height, double rasterScale) {
  Scene scene(1);
  QImage window(width, height, QImage::Format_ARGB32_Premultiplied);
  const QSize size(width, height);
  const double density = rasterScale > 0 ? rasterScale : 1;
  timeFrames(state, scene, [&] {
    QPainter painter(&window);
    StageWindow::paintStage(*scene.stage, painter, size, density);
    painter.end();
    benchmark::DoNotOptimize(window.constBits());
  });
}

void BM_RenderStage(benchmark::State& state) { renderFrames(state, 1); }
BENCHMARK(BM_RenderStage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Textures rasterised at scale 2 and the stage drawn at twice its size, as on a
// 2160-pixel-wide screen.
void BM_RenderStageScale2(benchmark::State& state) { renderFrames(state, 2); }
BENCHMARK(BM_RenderStageScale2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window at 540x960 draws at density 0.5: textures rasterised for it copy 1:1.
void BM_RenderWindow540x960(benchmark::State& state) { windowFrames(state, 540, 960, 0.5); }
BENCHMARK(BM_RenderWindow540x960)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderWindow1080x1920(benchmark::State& state) { windowFrames(state, 1080, 1920, 1); }
BENCHMARK(BM_RenderWindow1080x1920)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// For comparison: the 540x960 window with the textures at their own scale, every
// bitmap scaled down smoothly on every frame.
void BM_RenderWindow540x960ScaledEachFrame(benchmark::State& state) { windowFrames(state, 540, 960, 0); }
BENCHMARK(BM_RenderWindow540x960ScaledEachFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
