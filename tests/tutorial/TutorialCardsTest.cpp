// The seventeen tooltip pictures: each one the tutorial table names is drawn, the
// cards share one size, and their arrow points the way the card hangs from its spot.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>

#include "TutorialFixture.h"
#include "platform/display/Texture.h"

namespace ossel::tutorialtest {
namespace {

bool isBrand(const QColor& colour) {
  return std::abs(colour.red() - 0x00) < 12 && std::abs(colour.green() - 0x46) < 12 &&
         std::abs(colour.blue() - 0x8C) < 12;
}

// The share of pixels in the box that are neither white nor transparent: words drawn.
double inkShare(const QImage& image, int x, int y, int width, int height) {
  int inked = 0;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      const QColor colour = image.pixelColor(column, row);
      inked += colour.alpha() > 200 && colour.lightness() < 160 ? 1 : 0;
    }
  }
  return static_cast<double>(inked) / (width * height);
}

class TutorialCardsTest : public TutorialFixture {};

TEST_F(TutorialCardsTest, EveryTutorialHasItsCardWithWordsAndAnArrowTowardsItsSpot) {
  const auto store = MyResource::assetStore();
  QImage sheet(2 * 900 + 60, 8 * 490 + 40, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x6B7C8F));
  QPainter painter(&sheet);
  int placed = 0;
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) {
    SCOPED_TRACE(entry.source);
    const auto texture = store->getTexture(entry.source);
    ASSERT_TRUE(texture);
    if (entry.id == OsselConfig::TUTORIAL_ID_QUICKHELP) continue;  // the full help card
    EXPECT_EQ(texture->width(), 900);
    EXPECT_EQ(texture->height(), 460);
    const QImage card = texture->toImage();
    const bool hangsAbove = entry.id == OsselConfig::TUTORIAL_ID_WHEEL || entry.id == OsselConfig::TUTORIAL_ID_DOMAIN ||
                            entry.id == OsselConfig::TUTORIAL_ID_SETTINGS;
    // The arrow's badge sits on the edge that faces the spot, the other edge is plain card.
    EXPECT_TRUE(isBrand(card.pixelColor(420, hangsAbove ? 415 : 41)));
    EXPECT_EQ(card.pixelColor(420, hangsAbove ? 30 : 430), QColor(Qt::white));
    // A title and three lines of words in the right-hand column.
    const int top = hangsAbove ? 4 : 56;
    EXPECT_GT(inkShare(card, 318, top + 60, 540, 60), 0.04) << "title";
    for (int line = 0; line < 3; ++line) EXPECT_GT(inkShare(card, 318, top + 146 + 54 * line, 540, 40), 0.04) << line;
    painter.drawImage(30 + (placed % 2) * 900, 20 + (placed / 2) * 490, card);
    ++placed;
  }
  painter.end();
  EXPECT_EQ(placed, 16);
  EXPECT_TRUE(sheet.save(QString::fromStdString(StageHarness::outputDirectory() + "/tutorial_cards.png")));
}

}  // namespace
}  // namespace ossel::tutorialtest
