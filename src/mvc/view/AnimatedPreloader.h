#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mvc/view/GraphicEmbed.h"
#include "platform/Value.h"
#include "platform/display/Sprite.h"

namespace ossel {

class AssetManager;
class Image;
class LoaderSystem;
class NewsFlashFetcher;
class TextField;

// The preloader the user sees while the assets load: background, logo, an eye of ten
// slices with a light chasing round them and a blink, the start-up news and the
// version. It builds itself when it joins the stage, then sends the news request and
// starts the asset load; on the load's success it calls the start callback.
// The animation counts display frames (not time) and does not use the animation clock.
// Make it with std::make_shared.
class AnimatedPreloader : public Sprite {
 public:
  static constexpr int ANIM_TIME = 2;   // frames per chase step
  static constexpr int BLINK_TIME = 8;  // frames per eye toggle
  static constexpr double LINE_SPACING = -5;
  static constexpr double LABEL_FONT_SIZE = 50;
  static constexpr std::int64_t NEWS_CHANGE_MS = 2000;
  static constexpr const char* VERSION_PREFIX = "Ossel \u2022 ";

  // News from the network or the cache is outside input: shown as plain text, at
  // most this many items of at most this many characters.
  static constexpr std::size_t MAX_NEWS_ITEMS = 20;
  static constexpr std::size_t MAX_TITLE_CHARACTERS = 60;
  static constexpr std::size_t MAX_CONTENT_CHARACTERS = 200;

  // Child names, for finding the parts.
  static constexpr const char* BACKGROUND_NAME = "preloaderBackground";
  static constexpr const char* TITLE_NAME = "preloaderTitle";
  static constexpr const char* EYE_ASSEMBLY_NAME = "eyeAssembly";
  static constexpr const char* EYE_OPEN_NAME = "startup_brivet";
  static constexpr const char* EYE_HALF_CLOSED_NAME = "startup_brivet_shrink";
  static constexpr const char* NEWS_GROUP_NAME = "newsGroup";
  static constexpr const char* NEWS_TITLE_NAME = "newsTitle";
  static constexpr const char* NEWS_CONTENT_NAME = "newsContent";
  static constexpr const char* VERSION_GROUP_NAME = "versionGroup";
  static constexpr const char* VERSION_LABEL_NAME = "versionLabel";

  explicit AnimatedPreloader(std::shared_ptr<LoaderSystem> loader);
  ~AnimatedPreloader() override;

  // Called once when the asset load succeeds.
  void setStartCallback(std::function<void()> callback) { _startCallback = std::move(callback); }
  [[nodiscard]] const std::function<void()>& startCallback() const { return _startCallback; }
  // Called once at the load's first error; the start callback then never runs.
  void setFailCallback(std::function<void()> callback) { _failCallback = std::move(callback); }

  // Takes a news list (objects with "title" and "content") and starts showing it.
  void updateMessage(const Value& list);
  // Releases everything it built; later news and frames change nothing.
  void destroy();

  // The outcome of the news request (the fetcher's events end here). Both are
  // ignored before the contents are built and after destroy().
  void onNewsSuccess(const Value& payload);
  void onNewsFail();

  // --- state, for the application and its tests
  [[nodiscard]] bool isStarted() const { return _started; }
  [[nodiscard]] bool isDestroyed() const { return _destroyed; }
  [[nodiscard]] bool hasNews() const { return _hasNews; }
  [[nodiscard]] int frameCounter() const { return _frameCounter; }
  [[nodiscard]] const Value& newsList() const { return _newsList; }
  // The slices in the chase order.
  [[nodiscard]] const std::vector<std::shared_ptr<Image>>& slices() const { return _slices; }
  // The open eye, then the half-closed eye.
  [[nodiscard]] const std::vector<std::shared_ptr<Image>>& eyes() const { return _eyes; }
  [[nodiscard]] const std::shared_ptr<Sprite>& eyeAssembly() const { return _eyeAssembly; }
  [[nodiscard]] const std::shared_ptr<Sprite>& newsGroup() const { return _newsGroup; }
  [[nodiscard]] const std::shared_ptr<TextField>& newsTitleLabel() const { return _titleLabel; }
  [[nodiscard]] const std::shared_ptr<TextField>& newsContentLabel() const { return _contentLabel; }
  [[nodiscard]] const std::shared_ptr<Sprite>& versionGroup() const { return _versionGroup; }
  [[nodiscard]] const std::shared_ptr<TextField>& versionLabel() const { return _versionLabel; }
  [[nodiscard]] const std::shared_ptr<Image>& background() const { return _background; }
  [[nodiscard]] const std::shared_ptr<Image>& title() const { return _title; }

 private:
  void onAddedToStage();
  void buildBackground(double stageWidth, double stageHeight);
  void buildTitle(double stageWidth, double stageHeight);
  void buildEyeAssembly(double stageWidth, double stageHeight);
  void buildNewsGroup(double stageWidth, double stageHeight);
  void buildVersionGroup(double stageHeight);
  void startNewsRequest();
  void stopListeningToNews();
  void startAssetLoad();

  void onEnterFrame();
  void shuffleMessage();
  void showNews(const std::string& title, const std::string& content);
  void hideNews();

  void stopListeningToLoader();
  void onLoaderSuccess();
  void onLoaderFail();

  [[nodiscard]] std::shared_ptr<Image> makeImage(const std::string& textureName) const;
  [[nodiscard]] std::shared_ptr<TextField> makeLabel(double width, double height, std::uint32_t color) const;
  [[nodiscard]] std::int64_t nowMs() const;

  std::shared_ptr<LoaderSystem> _loader;
  std::shared_ptr<AssetManager> _assetStore;
  std::function<void()> _startCallback;
  std::function<void()> _failCallback;
  GraphicEmbed _graphicEmbed;
  // Let go by destroy(): a fetch still under way runs to its end on its own (the
  // cache is still written), and the preloader no longer hears it.
  std::shared_ptr<NewsFlashFetcher> _newsFetcher;
  std::uint64_t _newsSuccessConnection = 0;
  std::uint64_t _newsFailConnection = 0;

  std::shared_ptr<Image> _background;
  std::shared_ptr<Image> _title;
  std::shared_ptr<Sprite> _eyeAssembly;
  std::vector<std::shared_ptr<Image>> _slices;
  std::vector<std::shared_ptr<Image>> _eyes;
  std::shared_ptr<Sprite> _newsGroup;
  std::shared_ptr<TextField> _titleLabel;
  std::shared_ptr<TextField> _contentLabel;
  std::shared_ptr<Sprite> _versionGroup;
  std::shared_ptr<TextField> _versionLabel;

  Value _newsList = Value::array();
  int _shownIndex = -1;
  int _frameCounter = 0;
  std::size_t _chasePosition = 0;
  std::int64_t _lastNewsChangeMs = 0;
  bool _started = false;
  bool _hasNews = false;
  bool _destroyed = false;
  std::mt19937 _random;

  ListenerId _addedListener = 0;
  ListenerId _frameListener = 0;
  ListenerId _loaderSuccessListener = 0;
  ListenerId _loaderProgressListener = 0;
  ListenerId _loaderFailListener = 0;
  bool _listeningToLoader = false;
};

}  // namespace ossel
