/*
 * Builds the about screen in layers and drives its fades by tweening the scene's own alpha. The
 * picture has to exist before the text box, which takes its horizontal place from the picture's
 * bounds. Once the fade-in ends, the settings counters go on screen first and a query goes to the
 * worker; its reply is decoded, counted and shown in their place. The showing number and the alive
 * flag travel with that query, so that a reply coming after a hide, a new show or the scene's
 * destruction is ignored.
 */
#include "mvc/view/AboutUsScene.h"

#include <utility>
#include <vector>

#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "configurations/ModelEvents.h"
#include "configurations/RecordFields.h"
#include "lib/QuorAnimator.h"
#include "manager/DataManager.h"
#include "manager/SceneManager.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/StatisticsTextBox.h"
#include "platform/MessageCodec.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TouchEvent.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "utils/Utils.h"
#include "workers/WorkerManager.h"

namespace ossel {

namespace {

// Rows carrying this domainId are left out of the counts, whatever their type.
constexpr int SETTINGS_DOMAIN = 5;
constexpr int TYPE_TRAY = 0;
constexpr int TYPE_JOT = 1;
constexpr int TYPE_SNIPPET = 2;
constexpr double FONT_SIZE = 38;
constexpr std::uint32_t LABEL_COLOR = 0x000000;
constexpr std::uint32_t VALUE_COLOR = 0x00468C;
// The text box's left edge stands this many box widths left of the picture's right edge.
constexpr double BOX_FROM_RIGHT = 1.12;
// The figures end this far (reference pixels) inside the box, clear of the card's edge.
constexpr double TEXT_INSET = 24;

}  // namespace

AboutUsScene::~AboutUsScene() {
  *_alive = false;
  // The fade's completion callback holds a plain `this`, so the tween has to go before the object
  // does.
  QuorAnimator::removeTween(this);
}

// Kept as a weak pointer, so the scene does not hold the manager alive; once the manager is gone,
// a touch does nothing.
void AboutUsScene::addSceneManager(std::shared_ptr<SceneManager> sceneManager) {
  _sceneManager = sceneManager;
}

void AboutUsScene::initialize() {
  BaseScene::initialize();
  // With a model of another type the cast gives null, no worker manager is set, and updateStats()
  // stops after the settings counters.
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model())) {
    _workerManager = osselModel->workerManager();
  }
  if (!container()) initContainers();
  // The order matters twice: later children lie on top, and createSpecsText() dereferences the
  // picture that createAboutImage() makes.
  createBackground();
  createAboutImage();
  createSpecsText();
  container()->addEventListener(Event::TOUCH, [this](Event& event) { onTouch(event); });
}

void AboutUsScene::createBackground() {
  auto background = MyResource::getInstance().getImage("background_app");
  background->setName("background");
  // The stage's own size: appWidth() is cut to whole units and would leave a sliver.
  background->setWidth(appBounds().width);
  background->setHeight(appBounds().height);
  container()->addChild(background);
  setBackground(std::move(background));
}

void AboutUsScene::createAboutImage() {
  _about = MyResource::getInstance().getImage(ABOUT_TEXTURE);
  _about->setName(ABOUT_TEXTURE);
  _about->setTouchable(false);
  configureAsset(*_about, Config::scaleWidth, appBounds().width / 2, appBounds().height / 2);
  container()->addChild(_about);
}

// Position and size are fractions of the stage. The values set here serve as the fallback and are
// replaced as a whole when the layout object holds the text entry.
void AboutUsScene::createSpecsText() {
  LayoutEntry entry;
  entry.x = 0.6575925925925926;
  entry.y = 0.4427864583333333;
  entry.width = 0.2926851851851852;
  entry.height = 0.3501388888888889;
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(LAYOUT_NAME) : nullptr;
  if (layout != nullptr && layout->is_object() && layout->contains(TEXT_ENTRY)) {
    entry = LayoutEntry::fromValue(layout->at(TEXT_ENTRY));
  } else {
    DebugLog::log("AboutUsScene: no \"" + std::string(TEXT_ENTRY) + "\" in \"" + LAYOUT_NAME + "\"");
  }
  TextFormat labels;
  labels.font = "myradpro_regular";
  labels.size = FONT_SIZE * Config::scaleWidth;
  labels.color = LABEL_COLOR;
  // Copied after font size and colour are set, so labels and values share one size and differ in
  // font, weight, colour and right margin.
  TextFormat values = labels;
  values.font = "myradpro_semibold";
  values.bold = true;
  values.color = VALUE_COLOR;
  values.rightMargin = TEXT_INSET * Config::scaleWidth;
  const double width = appBounds().width;
  const double height = appBounds().height;
  _specsText = std::make_shared<StatisticsTextBox>(width * entry.width, height * entry.height, labels, values);
  _specsText->setName("specsText");
  _specsText->setTouchable(false);
  _specsText->setPosition(entry.x * width, entry.y * height);
  // Asked for in the container's coordinates, because the text box becomes a child of the same
  // container. The x found here replaces the one from the layout entry; for a picture ending at
  // 900 and a box 300 wide it is 900 - 336 = 564, so the box ends 36 inside the picture.
  const Rectangle picture = _about->getBounds(container().get());
  _specsText->setX(picture.right() - BOX_FROM_RIGHT * _specsText->boxWidth());
  container()->addChild(_specsText);
}

void AboutUsScene::onShow() {
  // Read before the base class runs, so it tells how the scene came in. A scene caught in the
  // middle of its fade-out is still visible, keeps its present alpha and brightens from there
  // instead of flashing to 0.
  const bool wasHidden = !visible();
  ++_showing;
  BaseScene::onShow();
  // Drops a fade-out still under way; otherwise its completion could hide the scene that has just
  // been shown.
  QuorAnimator::removeTween(this);
  if (wasHidden) setAlpha(0);
  QuorAnimator::justTween(this, {{"alpha", 1}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onShowComplete(); });
}

void AboutUsScene::onShowComplete(Event* /*event*/) {
  QuorAnimator::removeTween(this);
  updateStats();
}

// The base class hears of the hide through onHideComplete(), after the fade, so the scene can be
// seen while it darkens.
void AboutUsScene::onHide() {
  ++_showing;
  QuorAnimator::removeTween(this);
  QuorAnimator::justTween(this, {{"alpha", 0}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onHideComplete(); });
}

void AboutUsScene::onHideComplete(Event* /*event*/) {
  QuorAnimator::removeTween(this);
  BaseScene::onHideComplete();
}

void AboutUsScene::updateStats() {
  auto& settings = SettingsManager::getInstance();
  showFigures({settings.getConceptCount(), settings.getSubConceptCount(), settings.getNuggetCount(),
               settings.getSnippetCount()});
  if (!_workerManager) return;
  // Copied by value into the reply callback, to be compared with the counter as it stands when the
  // reply comes.
  const std::uint64_t showing = _showing;
  const std::weak_ptr<bool> alive = _alive;
  _workerManager->command(
      "dataQuery", [](const Value&) {},
      [this, alive, showing](const Value& values) {
        if (const auto living = alive.lock(); living && *living) onAllData(showing, values);
      },
      ModelEvents::DATA_REQUEST_ALL);
}

void AboutUsScene::onAllData(std::uint64_t showing, const Value& values) {
  // A reply for a showing the user has left changes nothing.
  if (showing != _showing) return;
  // The reply may be an array with the bytes as its first element or the bytes themselves; an
  // empty array is passed on as it is and fails the check below.
  const Value& payload = values.is_array() && !values.empty() ? values.front() : values;
  const auto rows = MessageCodec::fromByteArray(payload);
  if (!rows || !rows->is_array()) {
    DebugLog::log("AboutUsScene: the row list did not come; the counters stay");
    return;
  }
  showFigures(countUserRows(*rows));
}

// Rows of typeId 0 with parentId 0, typeId 0 with parentId 7 and typeId 1 give one tray, one
// sub-tray and one jot. The fallback of -1 means that a row without a domainId still counts, a row
// without a typeId counts nowhere, and a typeId 0 row without a parentId is a sub-tray.
AboutUsScene::Figures AboutUsScene::countUserRows(const Value& rows) {
  Figures figures;
  if (!rows.is_array()) return figures;
  for (const Value& row : rows) {
    if (RecordFields::readInt(row, "domainId", -1) == SETTINGS_DOMAIN) continue;
    const int type = RecordFields::readInt(row, "typeId", -1);
    if (type == TYPE_TRAY) {
      ++(RecordFields::readInt(row, "parentId", -1) == 0 ? figures.trays : figures.subTrays);
    } else if (type == TYPE_JOT) {
      ++figures.jots;
    } else if (type == TYPE_SNIPPET) {
      ++figures.snippets;
    }
  }
  return figures;
}

void AboutUsScene::showFigures(const Figures& figures) {
  const std::vector<StatisticsTextBox::Line> lines = {
      {"Version:", Utils::getBuildVersion()},
      {"Infobase:", DataManager::getInstance().getInfoBase()},
      {"Tabs:", std::to_string(figures.trays) + " "},
      {"Sub-Tabs:", std::to_string(figures.subTrays) + " "},
      {"Nuggets:", std::to_string(figures.jots) + " "},
      {"Snippets:", std::to_string(figures.snippets) + " "},
  };
  // Before createSpecsText() there is no box, and the last built text stays as it was.
  if (!_specsText) return;
  _specsText->setLines(lines);
  _statsText = _specsText->text();
}

// Reacts to the end of a touch, not its start, and ignores events that are not touch events.
void AboutUsScene::onTouch(Event& event) {
  auto* touches = dynamic_cast<TouchEvent*>(&event);
  if (touches == nullptr || touches->getTouch(*this, TouchPhase::Ended) == nullptr) return;
  if (const auto sceneManager = _sceneManager.lock()) sceneManager->changeScreen(Config::PAGE_START);
}

}  // namespace ossel
