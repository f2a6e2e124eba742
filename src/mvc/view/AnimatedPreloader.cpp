/*
 * Builds the start-up screen once a stage is there, then animates it from the frame event while
 * the news request and the asset load run. Background comes first because it sets
 * Config::scaleWidth, which the other builders read. News passes through a cleaning step into one
 * list, from which a random entry is shown and changed by the clock, whereas blink and chase
 * follow a frame counter. The loader's outcome ends in one of two callbacks. destroy() detaches
 * the listeners before it takes the parts down, and the _started and _destroyed flags keep late
 * events from touching missing parts.
 */
#include "mvc/view/AnimatedPreloader.h"

#include <algorithm>
#include <array>

#include "configurations/Config.h"
#include "lib/LoaderSystem.h"
#include "mvc/view/FontEmbeds.h"
#include "platform/display/AssetManager.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "utils/NewsFlashFetcher.h"
#include "utils/Utf8.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

// The tops below are fractions of this height and are multiplied by the real stage height: 10 /
// 1920 on a stage 960 high gives 5.
constexpr double kReferenceHeight = 1920;
constexpr double kTitleTop = 10 / kReferenceHeight;
constexpr double kEyeTop = 0.34;
constexpr double kNewsTop = 394 / kReferenceHeight;
// One design unit of the eye is the scaled width of slice 0 divided by this.
constexpr double kSliceZeroUnits = 415;

// The name is the texture name without its "_preloader" ending; x and y are the part's top left
// corner in design units, measured from the eye assembly's origin.
struct EyePart {
  const char* name;
  double x;
  double y;
};

// In the chase order; later rows lie on top.
constexpr std::array<EyePart, 10> kSlices{{{"slice_1", 550, 552},
                                           {"slice_4", 75, 506},
                                           {"slice_0", 486, 371},
                                           {"slice_2", 487, 506},
                                           {"slice_5", 0, 371},
                                           {"slice_6", 75, 154},
                                           {"slice_7", 212, 0},
                                           {"slice_8", 550, 113},
                                           {"slice_9", 487, 72},
                                           {"slice_3", 211, 577}}};
constexpr EyePart kOpenEye{"startup_brivet", 209, 247};

// Makes a new filter at each call, so the news group and the version group do not share one.
std::shared_ptr<DropShadowFilter> groupShadow() {
  return std::make_shared<DropShadowFilter>(12, 0.72, 0x000000, 0.25, 2);
}

// --- news text: plain, bounded

bool isLineBreakOrControl(char32_t cp) {
  // Takes in the C0 controls with tab and newline, DEL, the C1 controls and the Unicode line and
  // paragraph separators. plainNewsText() treats them all like a space.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

// Direction overrides and isolates would let a text reorder what follows it.
bool isDirectionControl(char32_t cp) {
  // The last two are the left-to-right and right-to-left marks. Characters matched here are
  // dropped without leaving a space.
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F;
}

// The text as one plain line of at most `maxCharacters` characters; a longer text
// is cut and ends in "…".
std::string plainNewsText(const Value& value, std::size_t maxCharacters) {
  if (!value.is_string() || maxCharacters == 0) return {};
  const auto& text = value.get_ref<const std::string&>();
  std::vector<char32_t> characters;
  bool pendingSpace = false;
  // Runs until the limit is passed, not just reached, since that is how a text that is too long is
  // told from one that fits exactly. The rest of a long text is not read. Utf8::next() is what
  // moves the index on.
  for (std::size_t i = 0; i < text.size() && characters.size() <= maxCharacters;) {
    const char32_t cp = Utf8::next(text, i).value_or(Utf8::REPLACEMENT);
    if (isDirectionControl(cp)) continue;
    if (isLineBreakOrControl(cp) || cp == U' ') {
      // A space is only noted here and written when a further character follows. So runs shrink to
      // one space, and none is left at the start or the end.
      pendingSpace = !characters.empty();
      continue;
    }
    if (pendingSpace) characters.push_back(U' ');
    pendingSpace = false;
    characters.push_back(cp);
  }
  // With a limit of 5, "abcdefg" stops at six characters, is cut to "abcd" and gets the ellipsis
  // as its fifth. With a limit of 4, "ab cdef" is cut to "ab " and loses its space, giving "ab…".
  // The count is in code points, so no UTF-8 sequence is split.
  const bool cut = characters.size() > maxCharacters;
  if (cut) {
    characters.resize(maxCharacters - 1);
    while (!characters.empty() && characters.back() == U' ') characters.pop_back();
  }
  std::string out;
  for (const char32_t cp : characters) Utf8::append(out, cp);
  if (cut) out += "\u2026";
  return out;
}

Value plainNewsList(const Value& list) {
  Value result = Value::array();
  if (!list.is_array()) return result;
  for (const Value& item : list) {
    if (result.size() == AnimatedPreloader::MAX_NEWS_ITEMS) break;
    if (!item.is_object()) {
      // An entry that is no object keeps its place as null; when shuffleMessage() picks it, the
      // news group is hidden for that turn.
      result.push_back(nullptr);
      continue;
    }
    // The default is a plain Value, not a string, so a missing member or one of another type
    // reaches plainNewsText() and becomes empty text.
    result.push_back(Value{
        {"title", plainNewsText(item.value("title", Value()), AnimatedPreloader::MAX_TITLE_CHARACTERS)},
        {"content", plainNewsText(item.value("content", Value()), AnimatedPreloader::MAX_CONTENT_CHARACTERS)}});
  }
  return result;
}

// Brings the fetcher's items into the same shape that updateMessage() takes from other callers, so
// both go through the same cleaning.
Value newsListOf(const std::vector<NewsFlashFetcher::NewsItem>& items) {
  Value list = Value::array();
  for (const auto& item : items) list.push_back(Value{{"title", item.title}, {"content", item.content}});
  return list;
}

}  // namespace

AnimatedPreloader::AnimatedPreloader(std::shared_ptr<LoaderSystem> loader)
    : _loader(std::move(loader)), _random(std::random_device{}()) {
  // The loader's own store comes first. If neither source has one, the pointer stays null and
  // makeImage() falls back to placeholders.
  _assetStore = _loader && _loader->assetStore() ? _loader->assetStore() : MyResource::assetStore();
  _addedListener = addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
    // The target check passes over events meant for another object, such as a child.
    if (event.target() == this) onAddedToStage();
  });
}

// Covers a preloader dropped without destroy(). After destroy() both calls find nothing left to
// do.
AnimatedPreloader::~AnimatedPreloader() {
  stopListeningToLoader();
  stopListeningToNews();
}

// --- building

void AnimatedPreloader::onAddedToStage() {
  // Removed at the first call, so that joining a stage again does not build the contents a second
  // time.
  removeEventListener(Event::ADDED_TO_STAGE, _addedListener);
  if (_started || _destroyed || stage() == nullptr) return;
  const double stageWidth = stage()->stageWidth();
  const double stageHeight = stage()->stageHeight();

  // The atlases have to be in the store before the builders ask makeImage() for their textures.
  if (_assetStore) _graphicEmbed.addPreloaderAtlases(*_assetStore);
  buildBackground(stageWidth, stageHeight);
  buildTitle(stageWidth, stageHeight);
  buildEyeAssembly(stageWidth, stageHeight);
  buildNewsGroup(stageWidth, stageHeight);
  buildVersionGroup(stageHeight);

  _frameListener = addEventListener(Event::ENTER_FRAME, [this](Event&) { onEnterFrame(); });
  // Set before the two requests start, because onNewsSuccess() and onNewsFail() ignore what
  // arrives earlier. The load comes last, so even a success reported at once finds a complete
  // preloader.
  _started = true;
  startNewsRequest();
  startAssetLoad();
}

// On a stage 1000 wide a picture of 1200 is moved to x = -100; on a stage wider than the picture x
// stays 0. The scale set at the end is shared by the whole program, and this must run before the
// other builders.
void AnimatedPreloader::buildBackground(double stageWidth, double stageHeight) {
  _background = makeImage("background_app_preloader");
  _background->setName(BACKGROUND_NAME);
  // At its own size. A stage narrower than the picture shows its middle, so the
  // glow behind the eye and the version plate stay centred on the screen.
  _background->setPosition(std::min(0.0, (stageWidth - _background->width()) / 2), 0);
  addChild(_background);
  Config::scaleWidth =
      Config::scaleForBackground(stageWidth, stageHeight, _background->width(), _background->height());
}

void AnimatedPreloader::buildTitle(double stageWidth, double stageHeight) {
  _title = makeImage("qv_logo_large_preloader");
  _title->setName(TITLE_NAME);
  // Scaled before it is placed, as the centring below uses the scaled width.
  _title->setScale(Config::scaleWidth);
  _title->setPosition((stageWidth - _title->width()) / 2, stageHeight * kTitleTop);
  addChild(_title);
}

void AnimatedPreloader::buildEyeAssembly(double stageWidth, double stageHeight) {
  const double scale = Config::scaleWidth;
  _eyeAssembly = std::make_shared<Sprite>();
  _eyeAssembly->setName(EYE_ASSEMBLY_NAME);
  // Made for measuring only and not added to the assembly; the visible slice 0 is created in the
  // loop. At this point its width is unscaled: 830 at a scale of 0.5 gives 830 * 0.5 / 415 = 1 for
  // the unit.
  auto sliceZero = makeImage("slice_0_preloader");
  const double unit = sliceZero->width() * scale / kSliceZeroUnits;

  for (const EyePart& part : kSlices) {
    auto slice = makeImage(std::string(part.name) + "_preloader");
    slice->setName(part.name);
    slice->setScale(scale);
    slice->setPosition(part.x * unit, part.y * unit);
    _eyeAssembly->addChild(slice);
    // The table order thus sets both the layering and the order in which onEnterFrame() lights the
    // slices.
    _slices.push_back(std::move(slice));
  }

  // Both eyes turn about their centres; the half-closed one sits on the open one's centre.
  auto openEye = makeImage(std::string(kOpenEye.name) + "_preloader");
  openEye->setName(EYE_OPEN_NAME);
  openEye->setScale(scale);
  // Worked out while the position still means the top left corner. After alignPivotToCenter() it
  // means the centre, and keeping the old values would shift the eye up and left by half its size.
  const double openCentreX = kOpenEye.x * unit + openEye->width() / 2;
  const double openCentreY = kOpenEye.y * unit + openEye->height() / 2;
  openEye->alignPivotToCenter();
  openEye->setPosition(openCentreX, openCentreY);
  _eyeAssembly->addChild(openEye);

  auto halfClosedEye = makeImage(std::string(EYE_HALF_CLOSED_NAME) + "_preloader");
  halfClosedEye->setName(EYE_HALF_CLOSED_NAME);
  halfClosedEye->setScale(scale);
  halfClosedEye->alignPivotToCenter();
  halfClosedEye->setPosition(openCentreX, openCentreY);
  // onEnterFrame() flips both eyes together, so they must start in opposite states for exactly one
  // to show at a time.
  halfClosedEye->setVisible(false);
  _eyeAssembly->addChild(halfClosedEye);
  _eyes = {openEye, halfClosedEye};

  const Rectangle box = _eyeAssembly->bounds();
  // Subtracts how far the leftmost part lies from the assembly's origin. For a stage of 1000, a
  // box 600 wide and parts starting at 20, x is 200 - 20 = 180, and the visible left edge lands on
  // 200.
  _eyeAssembly->setPosition((stageWidth - box.width) / 2 - (box.x - _eyeAssembly->x()), stageHeight * kEyeTop);
  addChild(_eyeAssembly);
}

void AnimatedPreloader::buildNewsGroup(double stageWidth, double stageHeight) {
  const double scale = Config::scaleWidth;
  _newsGroup = std::make_shared<Sprite>();
  _newsGroup->setName(NEWS_GROUP_NAME);

  auto plate = makeImage("tray_2_preloader");
  plate->setScale(scale);
  auto sheet = makeImage("jot_preloader");
  sheet->setScale(scale);
  // Lines up the right edges and hangs the sheet directly below the plate: a plate 500 wide and a
  // sheet 480 wide give x = 20.
  sheet->setPosition(plate->width() - sheet->width(), plate->height());
  auto shadow = makeImage("shadow_snip");
  shadow->setScale(scale);
  shadow->setPosition(sheet->x(), sheet->y());

  // Labels are laid out in reference points and scaled with the pictures, so the
  // text keeps its size relative to the plate and the sheet on every screen.
  constexpr double titleTopMargin = 3;
  // Taken from the texture, so it is unscaled, while plate->height() is scaled. For a texture 100
  // high at 0.5 the box is 98, the label 95 high, and its y is (50 - 49) / 2 + 1.5 = 2.
  const double titleBoxHeight = plate->texture()->height() * 0.98;
  _titleLabel = makeLabel(plate->texture()->width() * 0.95, titleBoxHeight - titleTopMargin, 0xFFFFFF);
  _titleLabel->setName(NEWS_TITLE_NAME);
  _titleLabel->setWordWrap(false);
  _titleLabel->setPosition((plate->width() - _titleLabel->width()) / 2,
                           (plate->height() - titleBoxHeight * scale) / 2 + titleTopMargin * scale);

  constexpr double contentTopMargin = 3;
  const double contentBoxHeight = sheet->texture()->height() * 0.98;
  _contentLabel = makeLabel(sheet->texture()->width() * 0.98, contentBoxHeight - contentTopMargin, 0x000000);
  _contentLabel->setName(NEWS_CONTENT_NAME);
  // This is a copy, so the margin takes effect only once the format is set back.
  TextFormat contentFormat = _contentLabel->format();
  contentFormat.leftMargin = 5;
  _contentLabel->setFormat(contentFormat);
  _contentLabel->setWordWrap(true);
  _contentLabel->setPosition(sheet->x() + (sheet->width() - _contentLabel->width()) / 2,
                             sheet->y() + (sheet->height() - contentBoxHeight * scale) / 2 + contentTopMargin * scale);

  // The shadow lies over the sheet but below both texts.
  _newsGroup->addChild(plate);
  _newsGroup->addChild(sheet);
  _newsGroup->addChild(shadow);
  _newsGroup->addChild(_titleLabel);
  _newsGroup->addChild(_contentLabel);
  // The group's width comes from its children, so it is centred after they are in.
  _newsGroup->setPosition((stageWidth - _newsGroup->width()) / 2, stageHeight * kNewsTop);
  _newsGroup->setFilter(groupShadow());
  // Stays out of sight until showNews() has something to put in the labels.
  _newsGroup->setVisible(false);
  addChild(_newsGroup);
}

void AnimatedPreloader::buildVersionGroup(double stageHeight) {
  const double scale = Config::scaleWidth;
  _versionGroup = std::make_shared<Sprite>();
  _versionGroup->setName(VERSION_GROUP_NAME);
  auto plate = makeImage("tray_4");
  plate->setScale(scale);
  _versionGroup->addChild(plate);

  // A negative top margin lifts the line 3 points into the plate's top edge.
  constexpr double topMargin = -3;
  const double boxHeight = plate->texture()->height() * 0.95;
  // Taking away the negative margin makes the label 3 points taller, which makes up for its higher
  // start, so its lower edge stays where it would be without the margin.
  _versionLabel = makeLabel(plate->texture()->width(), boxHeight - topMargin, 0xFFFFFF);
  _versionLabel->setName(VERSION_LABEL_NAME);
  TextFormat format = _versionLabel->format();
  format.horizontalAlign = TextAlign::Center;
  _versionLabel->setFormat(format);
  _versionLabel->setWordWrap(true);
  _versionLabel->setPosition(0, (plate->height() - boxHeight * scale) / 2 + topMargin * scale);
  _versionLabel->setText(std::string(VERSION_PREFIX) + Utils::getBuildVersionLabel());
  _versionGroup->addChild(_versionLabel);

  // Centred on the background picture instead of the stage: with the picture at -100 and 1200
  // wide, a plate of 300 gets x = 350. One plate height stays free below it, so on a stage 1920
  // high a plate of 80 runs from 1760 to 1840.
  _versionGroup->setPosition(_background->x() + (_background->width() - plate->width()) / 2,
                             stageHeight - 2 * plate->height());
  _versionGroup->setFilter(groupShadow());
  addChild(_versionGroup);
}

// Gives an image in every case, with the placeholder standing in for a missing or disposed
// texture; the builders use the result without a null check.
std::shared_ptr<Image> AnimatedPreloader::makeImage(const std::string& textureName) const {
  std::shared_ptr<Texture> texture = _assetStore ? _assetStore->getTexture(textureName) : nullptr;
  if (!texture || texture->isDisposed()) {
    DebugLog::log("AnimatedPreloader: no texture named \"" + textureName + "\"");
    texture = MyResource::getInstance().placeholderTexture();
  }
  return std::make_shared<Image>(std::move(texture));
}

// Width and height are in unscaled points, as the label gets the common scale itself. Callers that
// need another alignment or margin change the format afterwards.
std::shared_ptr<TextField> AnimatedPreloader::makeLabel(double width, double height, std::uint32_t color) const {
  TextFormat format;
  format.font = FontEmbeds::MyradProSemiBold;
  format.size = LABEL_FONT_SIZE;
  format.color = color;
  format.horizontalAlign = TextAlign::Left;
  format.verticalAlign = VerticalAlign::Top;
  format.leading = LINE_SPACING;
  auto label = std::make_shared<TextField>(width, height, std::string(), format);
  label->setScale(Config::scaleWidth);
  label->setTouchable(false);
  return label;
}

// --- the news request and the load

void AnimatedPreloader::startNewsRequest() {
  _newsFetcher = NewsFlashFetcher::create();
  // The listeners go with the preloader (destroy or destructor), so `this` stays valid.
  _newsSuccessConnection =
      _newsFetcher->success.add([this] { onNewsSuccess(newsListOf(_newsFetcher->payload())); });
  _newsFailConnection = _newsFetcher->fail.add([this] { onNewsFail(); });
  // Started after both listeners are connected, so an answer given at once is not missed.
  _newsFetcher->fetchNews();
}

// Can be called repeatedly: the reset pointer makes a second call return at once.
void AnimatedPreloader::stopListeningToNews() {
  if (!_newsFetcher) return;
  _newsFetcher->success.remove(_newsSuccessConnection);
  _newsFetcher->fail.remove(_newsFailConnection);
  _newsFetcher.reset();
}

void AnimatedPreloader::startAssetLoad() {
  // Without a loader nothing is loaded and neither callback is called.
  if (!_loader) return;
  const std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
  // Turns a member function into a listener that holds the preloader weakly. The lock keeps it
  // alive until the handler returns, even if the callback run there lets go of the last other
  // reference.
  const auto withSelf = [weakSelf](void (AnimatedPreloader::*handler)()) {
    return [weakSelf, handler](Event&) {
      if (auto self = std::static_pointer_cast<AnimatedPreloader>(weakSelf.lock())) ((*self).*handler)();
    };
  };
  _loaderSuccessListener = _loader->addEventListener(LoaderSystem::SUCCESS, withSelf(&AnimatedPreloader::onLoaderSuccess));
  _loaderProgressListener = _loader->addEventListener(LoaderSystem::PROGRESS, [](Event&) {});
  _loaderFailListener = _loader->addEventListener(LoaderSystem::FAIL, withSelf(&AnimatedPreloader::onLoaderFail));
  // Set before the loader starts, so that a result reported from within initialize() can already
  // detach the listeners.
  _listeningToLoader = true;
  _loader->initialize();
}

void AnimatedPreloader::stopListeningToLoader() {
  if (!_listeningToLoader || !_loader) return;
  _loader->removeEventListener(LoaderSystem::SUCCESS, _loaderSuccessListener);
  _loader->removeEventListener(LoaderSystem::PROGRESS, _loaderProgressListener);
  _loader->removeEventListener(LoaderSystem::FAIL, _loaderFailListener);
  _listeningToLoader = false;
}

void AnimatedPreloader::onLoaderSuccess() {
  // Detached before the callback runs, so a repeated event cannot call it twice and the callback
  // is free to call destroy().
  stopListeningToLoader();
  if (_startCallback) _startCallback();
}

void AnimatedPreloader::onLoaderFail() {
  // This removes the success listener too, which is why the start callback cannot follow a
  // failure.
  stopListeningToLoader();
  DebugLog::log("AnimatedPreloader: the asset load failed");
  if (_failCallback) _failCallback();
}

// --- frames

void AnimatedPreloader::onEnterFrame() {
  if (!_started || _destroyed) return;
  // Measured in milliseconds, so the news changes at the same pace at any frame rate, unlike the
  // two animations below.
  if (_hasNews && nowMs() - _lastNewsChangeMs >= NEWS_CHANGE_MS) {
    _lastNewsChangeMs = nowMs();
    shuffleMessage();
  }

  // Raised before the tests, so the first chase step comes at frame 2 and the first blink at frame
  // 8.
  ++_frameCounter;
  if (_frameCounter % BLINK_TIME == 0) {
    for (const auto& eye : _eyes) eye->setVisible(!eye->visible());
  }
  if (_frameCounter % ANIM_TIME == 0 && !_slices.empty()) {
    // Frame 2 lights slice 0 and frame 20 slice 9; the position is then 10 and goes back to 0 at
    // frame 22. The slices not lit are held at half alpha.
    if (_chasePosition >= _slices.size()) _chasePosition = 0;
    for (std::size_t i = 0; i < _slices.size(); ++i) _slices[i]->setAlpha(i == _chasePosition ? 1.0 : 0.5);
    ++_chasePosition;
  }
}

// The fallback clock serves calls made off the stage, such as updateMessage() before the preloader
// has joined one.
std::int64_t AnimatedPreloader::nowMs() const {
  if (const Stage* onStage = stage()) return onStage->clock().milliseconds();
  return FrameClock::current()->milliseconds();
}

// --- news

void AnimatedPreloader::onNewsSuccess(const Value& payload) {
  if (!_started || _destroyed) return;
  updateMessage(payload);
}

void AnimatedPreloader::onNewsFail() {
  if (!_started || _destroyed) return;
  hideNews();
}

void AnimatedPreloader::updateMessage(const Value& list) {
  if (_destroyed) return;
  // Restarts the interval, so the first item of a new list stays for the full time. A list given
  // before the parts are built is kept, and the frame handler shows it from a later change on.
  _lastNewsChangeMs = nowMs();
  _newsList = plainNewsList(list);
  shuffleMessage();
  _hasNews = true;
}

void AnimatedPreloader::shuffleMessage() {
  // Has to come before the draw: for an empty list size() - 1 would wrap round to a huge index.
  if (_newsList.empty()) {
    _shownIndex = -1;
    hideNews();
    return;
  }
  std::uniform_int_distribution<std::size_t> pick(0, _newsList.size() - 1);
  // Each draw is independent, so the same item can come up twice in a row.
  const std::size_t index = pick(_random);
  _shownIndex = static_cast<int>(index);
  const Value& item = _newsList[index];
  // A null entry yields empty texts here and so takes the hiding branch below.
  const std::string title = item.is_object() ? item.value("title", std::string()) : std::string();
  const std::string content = item.is_object() ? item.value("content", std::string()) : std::string();
  if (title.empty() && content.empty()) {
    hideNews();
    return;
  }
  showNews(title, content);
}

void AnimatedPreloader::showNews(const std::string& title, const std::string& content) {
  // The group and its two labels are created and released together, so this one check covers all
  // three.
  if (!_newsGroup) return;
  _titleLabel->setText(title);
  _contentLabel->setText(content);
  _newsGroup->setVisible(true);
}

void AnimatedPreloader::hideNews() {
  if (!_newsGroup) return;
  _titleLabel->setText({});
  _contentLabel->setText({});
  _newsGroup->setVisible(false);
}

// --- the end

void AnimatedPreloader::destroy() {
  if (_destroyed) return;
  // Set first, so that an event raised during the teardown is turned away by the handlers.
  _destroyed = true;
  if (_frameListener != 0) removeEventListener(Event::ENTER_FRAME, _frameListener);
  // Needed when destroy() comes before the preloader has joined a stage; joining one later then
  // builds nothing.
  removeEventListener(Event::ADDED_TO_STAGE, _addedListener);
  stopListeningToLoader();
  stopListeningToNews();

  // The groups are emptied first and then taken off the preloader themselves. Each pointer is
  // tested, as nothing has been built if no stage was ever joined.
  if (_eyeAssembly) _eyeAssembly->removeChildren(0, -1, true);
  if (_newsGroup) _newsGroup->removeChildren(0, -1, true);
  if (_versionGroup) _versionGroup->removeChildren(0, -1, true);
  for (const std::shared_ptr<DisplayObject>& part :
       std::initializer_list<std::shared_ptr<DisplayObject>>{_title, _eyeAssembly, _newsGroup, _versionGroup, _background}) {
    if (part) part->removeFromParent(true);
  }
  _slices.clear();
  _eyes.clear();
  _newsList = Value::array();
  _shownIndex = -1;
  _title.reset();
  _eyeAssembly.reset();
  _newsGroup.reset();
  _titleLabel.reset();
  _contentLabel.reset();
  _versionGroup.reset();
  _versionLabel.reset();
  _background.reset();
  // Comes last, after the images that use textures from these atlases have been released.
  if (_assetStore) _graphicEmbed.removePreloaderAtlases(*_assetStore);
}

}  // namespace ossel
