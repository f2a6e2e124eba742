// Searching in the real application: the eye opens the bar, a keyword typed into it
// is looked up by the worker over the user's data, a miss is shown on the bar and a
// hit turns the wheel to its slice and opens the trays down to it.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <string>

#include "configurations/EventConfig.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialModule.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/TrayComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/MessageCodec.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextInput.h"
#include "support/AppHarness.h"
#include "support/PhoneScreens.h"
#include "support/PictureChecks.h"
#include "support/UnitRecords.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using test::shareNear;

class SearchApp : public ::testing::Test {
 protected:
  explicit SearchApp(AppHarness::Options options = {}) : app(std::move(options)) {}
  void SetUp() override {
    ASSERT_TRUE(app.waitForStart());
    ASSERT_TRUE(app.passIntro());
    OsselConfig::hasTutorial = false;
    ASSERT_TRUE(app.waitUntil([this] { return !search().hasTransition(); }, 2));
  }

  StartScene& scene() { return *app.app()->startScene(); }
  OsselSearchComponent& search() { return *scene().searchBar(); }
  double wheelDegrees() { return scene().wheel()->rurarud()->rotation() * 180 / std::numbers::pi; }
  // The id of the selected tray of an open layer, and the ids its trays show selected.
  int selectedTrayOf(std::size_t layer) {
    const auto& tray = scene().activeLayers().at(layer)->layerController()->getSelectedTray();
    return tray && tray->data() ? tray->data()->id : -1;
  }
  std::vector<int> shownSelected(std::size_t layer) {
    std::vector<int> ids;
    for (const auto& tray : scene().activeLayers().at(layer)->trayDisplayList()) {
      if (tray->isSelected() && tray->data()) ids.push_back(tray->data()->id);
    }
    return ids;
  }

  // A unit stored through the worker, as the trays store them.
  vODataObject store(int type, int domain, int parent, int region, const std::string& name) {
    const vODataObject record = test::unitRecord(type, domain, parent, region, name);
    bool answered = false;
    vODataObject stored;
    app.app()->workerManager()->command(
        "dataQuery", {},
        [&](const Value& values) {
          if (const auto value = MessageCodec::fromByteArray(values.front())) stored = vODataObject::fromValue(*value);
          answered = true;
        },
        type == 0 ? ModelEvents::DATA_REQUEST_ADD_TRAY : ModelEvents::DATA_REQUEST_ADD_UNIT,
        MessageCodec::toByteArray(record.toValue()));
    EXPECT_TRUE(app.waitUntil([&] { return answered; }));
    return stored;
  }

  void openBar() {
    app.tap(*search().eye());
    app.advanceSeconds(0.6);
    ASSERT_TRUE(search().isSearchOn());
  }
  // Types the keyword into the field and leaves it with the keyboard's return key.
  void searchFor(const std::string& keyword) {
    app.tap(*search().textInput());
    ASSERT_TRUE(search().textInput()->hasFocus());
    app.stageHarness().typeText(keyword);
    app.stageHarness().pressKey(StageHarness::KEY_RETURN);
    ASSERT_TRUE(app.waitUntil([this] { return app.app()->workerManager()->waitingResults("search") == 0; }, 5));
  }

  AppHarness app;
};

TEST_F(SearchApp, AMissIsShownOnTheBarAndAHitOpensTheTraysDownToTheItem) {
  // Domain 7 (Travel): two trays, the first with two sub-trays; the item in the second.
  const vODataObject trips = store(0, 7, 0, 0, "Trips");
  const vODataObject hotels = store(0, 7, 0, 0, "Hotels");
  const vODataObject tickets = store(0, 7, trips.id, trips.id, "Tickets");
  const vODataObject documents = store(0, 7, trips.id, trips.id, "Documents");
  store(2, 7, documents.id, trips.id, "Passport 50%");
  store(2, 7, hotels.id, hotels.id, "Passport copy_1");

  openBar();
  const Rectangle bar = search().bar()->getBounds(nullptr);
  const QImage open = QImage(QString::fromStdString(app.screenshot("search_open_1080x1920")));
  EXPECT_GT(shareNear(open, {bar.x + 100, bar.y + 20, bar.width - 300, 10}, qRgb(0xFF, 0xFF, 0xFF)), 0.9);

  searchFor("abcdefghijk");
  EXPECT_EQ(search().textInput()->text(), "abcdefghij...");
  EXPECT_EQ(search().notFoundText()->text(), "Not Found!");
  app.advanceSeconds(0.3);
  const QImage miss = QImage(QString::fromStdString(app.screenshot("search_miss_1080x1920")));
  const Rectangle label = search().notFoundText()->getBounds(nullptr);
  EXPECT_GT(shareNear(miss, label, qRgb(0xC6, 0x28, 0x28)), 0.03) << "the red words";
  app.advanceSeconds(1.2);
  EXPECT_EQ(search().textInput()->text(), "abcdefghij...");
  EXPECT_EQ(search().notFoundText()->text(), "Not Found!");

  searchFor("_2");  // matched literally: "copy_1" does not hold it
  EXPECT_EQ(search().notFoundText()->text(), "Not Found!");
  EXPECT_TRUE(scene().activeLayers().empty());

  searchFor("0%");
  EXPECT_EQ(search().notFoundText()->text(), "");
  ASSERT_TRUE(OsselConfig::searchObject);
  EXPECT_EQ(OsselConfig::searchObject->name, "Passport 50%");
  ASSERT_TRUE(app.waitUntil([this] { return scene().activeLayers().size() == 2 && !OsselConfig::searchMode; }, 5));
  app.advanceSeconds(1);
  // Domain 7 is slice 6, whose normal angle is 216 degrees.
  EXPECT_NEAR(std::remainder(wheelDegrees() - 216, 360), 0, 1e-6);
  EXPECT_EQ(scene().activeLayers()[0]->data()->domainId, 7);
  EXPECT_EQ(selectedTrayOf(0), trips.id);
  EXPECT_EQ(shownSelected(0), std::vector<int>{trips.id});
  EXPECT_EQ(scene().activeLayers()[1]->data()->id, trips.id);
  EXPECT_EQ(selectedTrayOf(1), documents.id);
  EXPECT_EQ(shownSelected(1), std::vector<int>{documents.id});
  EXPECT_FALSE(OsselConfig::searchMode);
  EXPECT_NE(tickets.id, documents.id);

  const QImage hit = QImage(QString::fromStdString(app.screenshot("search_hit_1080x1920")));
  // Travel's teal now rests on the right of the wheel and colours its trays.
  const Point center = OsselConfig::centerPtRoulette;
  const double radius = scene().wheel()->radius();
  EXPECT_GT(shareNear(hit, {center.x + 0.8 * radius, center.y + 0.05 * radius, 0.1 * radius, 0.1 * radius},
                      qRgb(0x00, 0x83, 0x8F)),
            0.3);
}

// A miss while two layers of trays stand under the bar: "Not Found!" is written inside
// the bar, right-aligned against the eye and clear of the shortened keyword, and
// nothing red lies over the trays below.
class SearchScreens : public SearchApp, public ::testing::WithParamInterface<test::PhoneScreen> {
 protected:
  SearchScreens() : SearchApp(GetParam().options()) {}
};

TEST_P(SearchScreens, AMissIsWrittenInsideTheBarAgainstTheEye) {
  const vODataObject billsRow = store(0, 4, 0, 0, "Bills");
  for (const char* name : {"Power", "Water", "Phone"}) store(0, 4, billsRow.id, billsRow.id, name);
  for (const char* name : {"Bank", "Savings", "Taxes", "Pension", "Insurance", "Loans", "Rent", "Budget",
                           "Receipts", "Gifts", "Car", "School fees"}) {
    store(0, 4, 0, 0, name);
  }
  // Finances' long list rises to just below the bar; its first tray opens its sub-trays beside it.
  const Point center = OsselConfig::centerPtRoulette;
  const double degrees = 36 + wheelDegrees();  // Finances, slice 3, in green
  const double distance = 0.5 * scene().wheel()->radius();
  app.tap(center.x + distance * std::cos(degrees * std::numbers::pi / 180),
          center.y + distance * std::sin(degrees * std::numbers::pi / 180));
  ASSERT_TRUE(app.waitUntil([this] { return scene().activeLayers().size() == 1; }, 5));
  app.advanceSeconds(1);
  const auto& bills = scene().activeLayers()[0]->trayDisplayList().front();
  app.tap(bills->localToGlobal({0.3 * bills->width(), 20}).x, bills->localToGlobal({0, 20}).y);
  ASSERT_TRUE(app.waitUntil([this] { return scene().activeLayers().size() == 2; }, 5));
  app.advanceSeconds(1);
  openBar();
  searchFor("abcdefghijk");
  ASSERT_EQ(search().notFoundText()->text(), "Not Found!");
  app.advanceSeconds(0.3);
  const double scale = app.stageHarness().screenScale();
  const QImage miss = test::screenshotImage(app.screenshot("search_miss_over_trays_" + GetParam().name()));

  const Rectangle bar = search().bar()->getBounds(nullptr);
  const Rectangle label = search().notFoundText()->getBounds(nullptr);
  const Rectangle eye = search().eye()->getBounds(nullptr);
  EXPECT_GE(label.x, bar.x);
  EXPECT_LE(label.x + label.width, eye.x + eye.width / 2) << "left of the eye's centre";
  EXPECT_GE(label.y, bar.y);
  EXPECT_LE(label.y + label.height, bar.y + bar.height * 1.2);
  const TextField& words = *search().notFoundText();
  const Rectangle written{label.x + label.width - words.textWidth(), bar.y, words.textWidth(), bar.height};
  EXPECT_GT(shareNear(miss, written, qRgb(0xC6, 0x28, 0x28), scale), 0.05) << "the red words on the bar";
  const TextInput& field = *search().textInput();
  EXPECT_LT(field.getBounds(nullptr).x + field.textWidth(), written.x) << "clear of the shortened keyword";
  const Rectangle below{bar.x, bar.y + bar.height, bar.width, 2 * bar.height};
  EXPECT_LT(shareNear(miss, below, qRgb(0xC6, 0x28, 0x28), scale), 0.001) << "no red words over the trays";
}

INSTANTIATE_TEST_SUITE_P(Phones, SearchScreens, test::phoneScreens(), test::phoneScreenName);

TEST_F(SearchApp, ALongKeywordIsDrawnInsideTheFieldAndSearchedWhole) {
  const std::string keyword = "Passport renewal form for the whole family, signed";
  store(2, 7, store(0, 7, 0, 0, "Trips").id, 0, keyword);
  openBar();
  searchFor(keyword);
  ASSERT_TRUE(OsselConfig::searchObject);
  EXPECT_EQ(OsselConfig::searchObject->name, keyword) << "the whole keyword was searched";
  const TextInput& field = *search().textInput();
  EXPECT_EQ(field.text(), keyword);
  ASSERT_TRUE(field.showsRestingLabel());
  EXPECT_LT(field.restingLabel()->textWidth(), field.restingLabel()->width());
}

TEST_F(SearchApp, AHitWhoseSliceAsksForItsTutorialLeavesNoSearchForTheSliceOpenedNext) {
  const vODataObject plans = store(0, 1, 0, 0, "Plans");  // Calendar's only tray
  // A user who has seen every tutorial but the Settings slice's.
  OsselConfig::hasTutorial = true;
  auto& settings = SettingsManager::getInstance();
  settings.saveProperty(SettingsManager::KEY_INITIAL_TOUCH, true);
  for (const char* seen : {"quickHelp", "wheelTutorial", "domainTutorial", "searchTutorial"}) {
    settings.saveProperty(seen, 1);
  }
  openBar();
  searchFor("Rurarud");  // a Settings row: the wheel turns to Settings, which asks for its tutorial
  const auto& tutorial = *app.app()->tutorialModule();
  ASSERT_TRUE(app.waitUntil([&] { return tutorial.canClick(); }, 3));
  EXPECT_TRUE(scene().activeLayers().empty());
  app.tap(60, 1700);
  ASSERT_TRUE(app.waitUntil([] { return !OsselConfig::hasTriggeredTutorial; }, 3));

  // Calendar (slice 0) lies 72 degrees back from Settings, left of the top.
  const double degrees = -72 + wheelDegrees();
  const Point center = OsselConfig::centerPtRoulette;
  const double distance = 0.5 * scene().wheel()->radius();
  app.tap(center.x + distance * std::cos(degrees * std::numbers::pi / 180),
          center.y + distance * std::sin(degrees * std::numbers::pi / 180));
  ASSERT_TRUE(app.waitUntil([this] { return !scene().activeLayers().empty(); }, 3));
  app.advanceSeconds(1);
  EXPECT_EQ(scene().activeLayers().front()->data()->domainId, 1);
  EXPECT_EQ(selectedTrayOf(0), plans.id);
  EXPECT_EQ(shownSelected(0), std::vector<int>{plans.id}) << "the lone tray stays selected";
  EXPECT_FALSE(OsselConfig::searchMode);
}

}  // namespace
}  // namespace ossel
