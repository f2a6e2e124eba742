#pragma once

#include <deque>
#include <memory>

namespace ossel {

class IModel;
class JotComponentOssel;
class LayerComponentOssel;
class OsselILPhoto;
class OsselThumbnailLoader;
class PixieComponentOssel;
class SnippetComponentOssel;
class TrayComponent;

// Keeps the views of the tray screens for reuse: seven first-in-first-out pools
// without a size limit, one per view class. A take hands out the oldest idle view,
// prepared for its next use, or builds and initialises a new one with the model
// when the pool is empty; a return strips the listeners that parents attach, puts
// the view to sleep where it has a sleep state, and queues it at the back.
//
// The pools hold only idle views; a view in use belongs to whoever took it. A
// view is returned after its caller has taken it off the display list. A view
// that is already idle in its pool is not queued a second time.
//
// The pools belong to the application: it makes its instance with create() and
// the instance, with every view it pools, ends with the application, so an
// application started later in the same process never receives an earlier one's
// views (or its model). Views built without an application (as unit tests and
// benchmarks build them) share a free-standing instance that lasts as long as the
// process.
//
// Main thread only. The root application sets the model at start-up, before the
// first take: OsselPoolManager::getInstance().setModel(model).
class OsselPoolManager {
  struct ApplicationOwned {
    explicit ApplicationOwned() = default;
  };

 public:
  template <typename View>
  using Pool = std::deque<std::shared_ptr<View>>;

  // The living application's instance; the free-standing one while none lives.
  static OsselPoolManager& getInstance();
  // The application's instance: getInstance() gives it from now until it ends.
  [[nodiscard]] static std::unique_ptr<OsselPoolManager> create();

  explicit OsselPoolManager(ApplicationOwned);
  ~OsselPoolManager();

  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  void setModel(std::shared_ptr<IModel> model);

  // Tray layers: handed out awake at (0, 0).
  std::shared_ptr<LayerComponentOssel> getLayer();
  void returnLayer(const std::shared_ptr<LayerComponentOssel>& layer);

  // Trays are handed out asleep: the caller places each one and then wakes it with
  // setSleep(false).
  std::shared_ptr<TrayComponent> getTray();
  void returnTray(const std::shared_ptr<TrayComponent>& tray);

  std::shared_ptr<SnippetComponentOssel> getSnippet();
  void returnSnippet(const std::shared_ptr<SnippetComponentOssel>& snippet);

  std::shared_ptr<JotComponentOssel> getJot();
  void returnJot(const std::shared_ptr<JotComponentOssel>& jot);

  std::shared_ptr<PixieComponentOssel> getPixie();
  void returnPixie(const std::shared_ptr<PixieComponentOssel>& pixie);

  // Thumbnail loaders and photo pages are handed out awake and keep the unit record
  // of their last use until their next user sets one.
  std::shared_ptr<OsselThumbnailLoader> getImageLoader();
  void returnImageLoader(const std::shared_ptr<OsselThumbnailLoader>& loader);

  std::shared_ptr<OsselILPhoto> getImageLoaderPhoto();
  void returnImageLoaderPhoto(const std::shared_ptr<OsselILPhoto>& photo);

  // The idle views, oldest first.
  [[nodiscard]] const Pool<LayerComponentOssel>& layerPool() const { return _layerPool; }
  [[nodiscard]] const Pool<TrayComponent>& trayPool() const { return _trayPool; }
  [[nodiscard]] const Pool<SnippetComponentOssel>& snippetPool() const { return _snippetPool; }
  [[nodiscard]] const Pool<JotComponentOssel>& jotPool() const { return _jotPool; }
  [[nodiscard]] const Pool<PixieComponentOssel>& pixiePool() const { return _pixiePool; }
  [[nodiscard]] const Pool<OsselThumbnailLoader>& imageLoaderPool() const { return _imageLoaderPool; }
  [[nodiscard]] const Pool<OsselILPhoto>& imageLoaderPoolPhoto() const { return _imageLoaderPoolPhoto; }

  OsselPoolManager(const OsselPoolManager&) = delete;
  OsselPoolManager& operator=(const OsselPoolManager&) = delete;

 private:
  OsselPoolManager();

  bool _applicationOwned = false;
  std::shared_ptr<IModel> _model;
  Pool<LayerComponentOssel> _layerPool;
  Pool<TrayComponent> _trayPool;
  Pool<SnippetComponentOssel> _snippetPool;
  Pool<JotComponentOssel> _jotPool;
  Pool<PixieComponentOssel> _pixiePool;
  Pool<OsselThumbnailLoader> _imageLoaderPool;
  Pool<OsselILPhoto> _imageLoaderPoolPhoto;
};

}  // namespace ossel
