/*
 * Draws one page of display primitives at texture scales 1 and 2 and checks that both pictures
 * agree. Small helpers make the SVG, pixel and PNG sources; buildSheet lays them out at fixed
 * stage positions and hands back the objects needed later. renderSheet presses a button, focuses
 * the editor, saves a screenshot and loads it as an image. The test shrinks the larger picture to
 * compare the two, then probes pixels whose colours depend on the positions in buildSheet, so
 * moving a probed primitive means moving its probe.
 */
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "support/StageHarness.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/Button.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextInput.h"

namespace ossel {
namespace {

// The svg delimiter is needed because the text itself holds a closing bracket followed by a quote,
// after url(#g, which would end a plain raw string. The atlas region and a pixel probe in the test
// rely on the size of 180 by 180.
const char* const kBadgeSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="180" height="180" viewBox="0 0 180 180">
  <defs><radialGradient id="g" cx="40%" cy="35%" r="70%">
    <stop offset="0" stop-color="#7fd3ff"/><stop offset="1" stop-color="#0a5bb5"/></radialGradient></defs>
  <circle cx="90" cy="90" r="84" fill="url(#g)" stroke="#063a75" stroke-width="6"/>
  <path d="M90 30 L104 72 L148 72 L112 98 L126 140 L90 114 L54 140 L68 98 L32 72 L76 72 Z" fill="#ffffff"/>
</svg>)svg";

const char* const kButtonUpSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="110">
  <rect x="3" y="3" width="294" height="104" rx="52" fill="#2e8b57" stroke="#1b5e3a" stroke-width="6"/></svg>)svg";

// Same outline as the button at rest, in darker colours, so a press changes the colour and not the
// shape.
const char* const kButtonDownSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="110">
  <rect x="3" y="3" width="294" height="104" rx="52" fill="#1b5e3a" stroke="#0e3320" stroke-width="6"/></svg>)svg";

// A 4 by 4 checkerboard of 8-pixel squares as raw ARGB bytes.
Bytes checkerboardPixels() {
  Bytes pixels;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Whole squares are counted in both directions and an even sum is dark: pixel (8, 0) gives 1
      // and is light, (8, 8) gives 2 and is dark.
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      pixels.push_back(0xff);
      pixels.push_back(dark ? 0x33 : 0xff);
      pixels.push_back(dark ? 0x33 : 0xcc);
      pixels.push_back(dark ? 0x99 : 0x00);
    }
  }
  return pixels;
}

// The pixel size grows with the scale, 120 by 60 at 1 and 240 by 120 at 2, to match the scale the
// caller gives the texture.
Bytes pngOfStripes(int scale) {
  QImage image(120 * scale, 60 * scale, QImage::Format_ARGB32);
  QPainter painter(&image);
  for (int i = 0; i < 6; ++i) {
    // Six stripes of 20 fill the width of 120 exactly. They have to cover it all, because a new
    // QImage starts with undefined pixels.
    painter.fillRect(QRectF(i * 20.0 * scale, 0, 20.0 * scale, 60.0 * scale), QColor::fromHsv(i * 60, 200, 230));
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(bytes.begin(), bytes.end());
}

TextFormat format(const std::string& face, double size, std::uint32_t color = 0x222222,
                  TextAlign align = TextAlign::Left) {
  TextFormat f;
  f.font = face;
  f.size = size;
  f.color = color;
  f.horizontalAlign = align;
  return f;
}

std::shared_ptr<TextField> label(const std::string& text, double x, double y, double width = 480) {
  auto field = std::make_shared<TextField>(width, 40, text, format(FontRegistry::SEMIBOLD, 26, 0x666666));
  field->setPosition(x, y);
  return field;
}

// Builds the sheet on the harness's stage: every primitive the screens are made of.
struct Sheet {
  // What renderSheet acts on or checks after the build; the other objects are left to the stage.
  std::shared_ptr<Button> pressedButton;
  std::shared_ptr<TextArea> editor;
  std::shared_ptr<ScrollContainer> scroller;
};

// Later children are drawn over earlier ones, so the order of the calls matters where things
// overlap. Positions are in stage points and the same at both scales.
Sheet buildSheet(StageHarness& harness) {
  Stage& stage = harness.stage();
  const double scale = harness.textureScaleId();
  Sheet sheet;

  auto title = std::make_shared<TextField>(1000, 80, "Primitives sheet",
                                           format(FontRegistry::SEMIBOLD, 60, 0x0a3d62));
  title->setPosition(40, 30);
  stage.addChild(title);

  // Images: SVG, raw pixels, PNG, an atlas region, and a scaled, turned, tinted copy.
  stage.addChild(label("Images (SVG, ARGB, PNG, atlas region)", 40, 130, 1000));
  const auto badge = Texture::fromSvgData(kBadgeSvg, scale);
  auto svg = std::make_shared<Image>(badge);
  svg->setPosition(40, 180);
  stage.addChild(svg);
  // The scale is 1 on both sheets: 32 pixels enlarged four times cover 128 points, and without
  // smoothing the squares keep hard edges.
  auto pixels = std::make_shared<Image>(Texture::fromArgbPixels(32, 32, checkerboardPixels(), 1));
  pixels->setScale(4);
  pixels->setSmoothing(false);
  pixels->setPosition(250, 180);
  stage.addChild(pixels);
  auto png = std::make_shared<Image>(Texture::fromPngData(pngOfStripes(static_cast<int>(scale)), scale));
  png->setPosition(420, 180);
  stage.addChild(png);
  auto region = std::make_shared<Image>(Texture::fromTexture(badge, {45, 45, 90, 90}));
  region->setPosition(420, 260);
  stage.addChild(region);
  auto turned = std::make_shared<Image>(badge);
  // With the pivot in the centre, the position set below is where the badge's middle goes. The
  // copy is 180 * 0.6 = 108 wide before it is turned.
  turned->alignPivotToCenter();
  turned->setScale(0.6);
  turned->setRotation(0.5);
  turned->setColor(0xffb0b0);
  turned->setAlpha(0.8);
  turned->setPosition(640, 270);
  stage.addChild(turned);

  // Text in both faces, wrapped, aligned and with leading.
  stage.addChild(label("Text: both faces, wrapping, alignment", 40, 390, 1000));
  const std::string paragraph =
      "The wheel holds ten domains; each opens trays of snippets, jots and photo groups.";
  auto regular = std::make_shared<TextField>(480, 220, paragraph, format(FontRegistry::REGULAR, 40));
  regular->setPosition(40, 440);
  stage.addChild(regular);
  TextFormat semiboldCentred = format(FontRegistry::SEMIBOLD, 40, 0x8e2c1f, TextAlign::Center);
  semiboldCentred.leading = 10;
  auto semibold = std::make_shared<TextField>(480, 250, paragraph, semiboldCentred);
  semibold->setPosition(560, 440);
  stage.addChild(semibold);
  TextFormat right = format(FontRegistry::SEMIBOLD, 48, 0x1e6b2e, TextAlign::Right);
  right.rightMargin = 5;
  auto price = std::make_shared<TextField>(480, 60, "$1,250.50", right);
  price->setPosition(560, 695);
  stage.addChild(price);
  auto priceBox = std::make_shared<Quad>(480, 60, 0xf1f8e9);
  priceBox->setPosition(560, 695);
  // Put in at the price's index, the box pushes the text one place up and so lies behind it,
  // although it is added later.
  stage.addChildAt(priceBox, stage.getChildIndex(price.get()));

  // Buttons: one at rest, one held down, one disabled.
  stage.addChild(label("Buttons (up, down, disabled)", 40, 760, 1000));
  const auto up = Texture::fromSvgData(kButtonUpSvg, scale);
  const auto down = Texture::fromSvgData(kButtonDownSvg, scale);
  TextFormat buttonText = format(FontRegistry::SEMIBOLD, 40, 0xffffff, TextAlign::Center);
  buttonText.verticalAlign = VerticalAlign::Center;
  // Steps of 340 leave 40 between buttons 300 wide: they start at 40, 380 and 720, and the last
  // ends at 1020 of the 1080.
  double x = 40;
  for (const char* text : {"Save", "Held", "Off"}) {
    auto button = std::make_shared<Button>(up, text, down);
    button->setTextFormat(buttonText);
    button->setPosition(x, 805);
    stage.addChild(button);
    if (std::string(text) == "Held") sheet.pressedButton = button;
    if (std::string(text) == "Off") button->setEnabled(false);
    x += 340;
  }

  // Filters: drop shadow, blur and glow.
  stage.addChild(label("Filters (drop shadow, blur, glow)", 40, 930, 1000));
  auto shadowed = std::make_shared<Quad>(260, 150, 0xfafafa);
  shadowed->setPosition(40, 990);
  // The shadow has to fall to the right and below, since the test probes it 8 and 6 points beyond
  // that corner.
  shadowed->setFilter(std::make_shared<DropShadowFilter>(12, 0.72, 0x000000, 0.45, 6));
  stage.addChild(shadowed);
  auto blurred = std::make_shared<Image>(badge);
  blurred->setPosition(420, 975);
  blurred->setFilter(std::make_shared<BlurFilter>(6, 6));
  stage.addChild(blurred);
  auto glowing = std::make_shared<TextField>(300, 150, "Glow", format(FontRegistry::SEMIBOLD, 80, 0x0a5bb5));
  glowing->setPosition(700, 1000);
  glowing->setFilter(std::make_shared<GlowFilter>(0xffcc00, 1, 10, 2));
  stage.addChild(glowing);

  // A scroll container scrolled part way, with its bar.
  stage.addChild(label("Scroll container (scrolled to 130)", 40, 1190, 480));
  sheet.scroller = std::make_shared<ScrollContainer>();
  sheet.scroller->setSize(460, 400);
  sheet.scroller->setPosition(40, 1240);
  TextFormat rowText = format(FontRegistry::REGULAR, 40, 0x0d47a1);
  rowText.verticalAlign = VerticalAlign::Center;
  rowText.leftMargin = 20;
  // Eight rows of 100 in a view of 400 leave 400 to scroll, so 130 is in range and the view starts
  // 30 points into Tray 2. Each band goes in before its text to lie beneath it.
  for (int row = 0; row < 8; ++row) {
    auto band = std::make_shared<Quad>(460, 100, row % 2 == 0 ? 0xe3f2fd : 0x90caf9);
    band->setY(row * 100);
    sheet.scroller->addContent(band);
    auto text = std::make_shared<TextField>(440, 100, "Tray " + std::to_string(row + 1), rowText);
    text->setY(row * 100);
    sheet.scroller->addContent(text);
  }
  auto thumb = std::make_shared<Quad>(10, 160, 0x263238);
  thumb->setAlpha(0.5);
  sheet.scroller->setVerticalScrollBar(thumb);
  stage.addChild(sheet.scroller);
  sheet.scroller->scrollToPosition(0, 130, 0);

  // A text editor with a selection, and a one-line input with its prompt.
  stage.addChild(label("Editor with a selection; prompt", 560, 1190, 500));
  sheet.editor = std::make_shared<TextArea>(480, 300);
  sheet.editor->setBackgroundSkin(std::make_shared<Quad>(480, 300, 0xfff8e1));
  sheet.editor->setPadding(10);
  TextFormat jot = format(FontRegistry::SEMIBOLD, 40, 0x000000);
  jot.leading = -5;
  sheet.editor->setTextFormat(jot);
  sheet.editor->setText("A jot of several lines wraps at word boundaries.\nA new line after a break.");
  sheet.editor->setPosition(560, 1240);
  stage.addChild(sheet.editor);
  // Left without text or focus, so that the prompt is what shows.
  auto input = std::make_shared<TextInput>(480, 80);
  input->setBackgroundSkin(std::make_shared<Quad>(480, 80, 0xeceff1));
  input->setPadding(0, 10, 0, 10);
  input->setTextFormat(format(FontRegistry::SEMIBOLD, 44, 0x000000));
  input->setPrompt("Search...");
  input->setPosition(560, 1560);
  stage.addChild(input);

  return sheet;
}

// Mean absolute difference per channel (0..255) of two images of the same size.
double meanDifference(const QImage& a, const QImage& b) {
  // One fixed format makes every pixel a QRgb, which the casts below rely on.
  const QImage first = a.convertToFormat(QImage::Format_ARGB32);
  const QImage second = b.convertToFormat(QImage::Format_ARGB32);
  double total = 0;
  for (int y = 0; y < first.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = 0; x < first.width(); ++x) {
      total += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
               std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
  }
  // Three colour channels a pixel, alpha left out: a difference of 6 in red alone on every pixel
  // gives 2.
  return total / (3.0 * first.width() * first.height());
}

// The checks here are EXPECT because ASSERT needs a function that returns void. If the screenshot
// can't be loaded, a null image goes back and the test stops on it before reading pixels.
QImage renderSheet(double screenWidth, double screenHeight, const std::string& name, int expectedScaleId) {
  StageHarness harness(screenWidth, screenHeight);
  EXPECT_EQ(harness.textureScaleId(), expectedScaleId);
  // Both screens must give this same stage, as 2160 by 3840 is just twice 1080 by 1920; otherwise
  // one layout could not serve both.
  EXPECT_DOUBLE_EQ(harness.stageWidth(), 1080);
  EXPECT_DOUBLE_EQ(harness.stageHeight(), 1920);
  const Sheet sheet = buildSheet(harness);
  // The centre of the Held button, at 380 + 150 and 805 + 55. The finger stays down until the
  // screenshot is taken, so the picture shows the pressed look.
  harness.touchDown(StageHarness::centerOf(*sheet.pressedButton).x, StageHarness::centerOf(*sheet.pressedButton).y);
  harness.advanceFrames(2);
  EXPECT_EQ(sheet.pressedButton->state(), Button::State::Down);
  // After the press, which would have ended an edit.
  sheet.editor->setFocus();
  sheet.editor->selectRange(2, 14);  // "jot of sever"
  harness.advanceFrames(1);
  EXPECT_DOUBLE_EQ(sheet.scroller->verticalScrollPosition(), 130);
  EXPECT_TRUE(sheet.editor->hasFocus());

  const std::string path = harness.screenshot(name);
  EXPECT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  EXPECT_EQ(image.width(), static_cast<int>(screenWidth));
  EXPECT_EQ(image.height(), static_cast<int>(screenHeight));
  harness.touchUp(0, 0);
  return image;
}

TEST(PrimitivesSheetTest, LooksTheSameAtTextureScaleIdsOneAndTwo) {
  const QImage one = renderSheet(1080, 1920, "primitives_sheet_scale1", 1);
  const QImage two = renderSheet(2160, 3840, "primitives_sheet_scale2", 2);
  ASSERT_FALSE(one.isNull());
  ASSERT_FALSE(two.isNull());
  // The sharper sheet, brought down to the first one's size, shows the same picture.
  const QImage reduced = two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // 4 of 255 is about 1.6 percent, which leaves room for edges that are smoothed differently at
  // the two scales.
  EXPECT_LT(meanDifference(one, reduced), 4.0);

  // A few places where each primitive must have drawn (stage points of the first sheet).
  auto colorAt = [&](int x, int y) { return one.pixelColor(x, y); };
  EXPECT_EQ(colorAt(1000, 1900), QColor(Qt::white));           // the stage's own colour
  // The badge stands at (40, 180), so this is its point (20, 90): inside the circle, whose edge is
  // at 6, and left of the star, which begins at 32. Bare white stage would give 255.
  EXPECT_LT(colorAt(60, 270).red(), 140);                        // the badge's blue
  // This point is inside the editor, whose skin 0xfff8e1 has blue 0xe1 and red 0xff, so each of
  // the two checks tells the selection from bare skin.
  EXPECT_EQ(colorAt(680, 1254).blue(), 0xff);                    // the selection's light blue
  EXPECT_LT(colorAt(680, 1254).red(), 0xc0);
  EXPECT_LT(colorAt(40 + 260 + 8, 990 + 150 + 6).value(), 245);  // the shadow beyond the card
  // The card's 0xfafafa has a value of 250, just above the limit that the shadow has to stay
  // below.
  EXPECT_GT(colorAt(40 + 260 - 5, 990 + 75).value(), 245);       // the card itself
}

}  // namespace
}  // namespace ossel
