#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/view/BaseScene.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Point.h"
#include "platform/Value.h"

namespace ossel {

class Aligner;
class Component;
class Image;
class IntroAnimationComponent;
class LayerComponentOssel;
class OsselSearchComponent;
class OsselStaticHelpComponent;
class Quad;
class RurarudComponent;
class WorkerManager;
class vODataObject;

// The main screen. Its content, bottom to top: the background (which stays put);
// mainContainer, which alone moves when the scene is lifted for the soft keyboard and
// holds the wheel's container (the wheel, its touch surface hitArea and the trademark
// mark), the concepts container (the tray layers in listContainer, then the search
// bar) and the intro's container; and the quick help above it all.
//
// The scene turns the model actions of the wheel, the layers and the search into
// opening, closing and sorting at most two tray layers, which come from the pool and
// go back to it, and which the aligner places over the wheel.
class StartScene : public BaseScene {
 public:
  static constexpr const char* LAYOUT_NAME = "data_startscene";
  static constexpr const char* BACKGROUND_ENTRY = "background_app";
  static constexpr const char* TM_TEXTURE = "rurarud_tm";
  static constexpr const char* HIT_AREA_NAME = "hitArea";
  static constexpr double LIFT_SECONDS = 0.2;
  static constexpr double TM_FADE_SECONDS = 2.5;
  static constexpr double SEARCH_TOP = 80.0 / 1920.0;  // x the stage height
  static constexpr std::size_t MAX_LAYERS = 2;
  // The layers' base point lies 0.6 wheel radius above the wheel's centre.
  static constexpr double BASE_POINT_RATIO = 0.6;
  // The mark sits at the wheel's lower right: centre + (0.33 width, 0.24 height).
  static constexpr double TM_X = 0.33;
  static constexpr double TM_Y = 0.24;
  static constexpr double QUICK_HELP_RADIUS = 1.15;  // x the slice width
  // removeLayers(ALL_LAYERS) removes every open layer.
  static constexpr int ALL_LAYERS = -1;

  StartScene();
  ~StartScene() override;

  // Builds the screen once the model is set; asks the worker for the domain list.
  void initialize() override;
  // The scene's own containers in place of the base's single one.
  void initContainers() override;
  // Visible; the wheel placed; the search bar and the quick help brought in (after the
  // intro on a first run that has one); one more launch counted for the rating prompt.
  void onShow() override;
  // The wheel's frame, then each open layer's.
  void onUpdate() override;
  // Moves mainContainer to offsetY in 0.2 s; the scene itself stays at y 0.
  void adjustScene(double offsetY) override;
  // The back key: the search bar, else the quick help, else the top layer; with
  // nothing open, the callback (the root's exit question).
  void backButtonPressed(const std::function<void()>& callback);
  // The trademark mark: opaque at once (true) or faded in over 2.5 s (false).
  void showTM(bool flag);

  // Opens a layer for the record (a slice, or the selected tray for the sub-layer);
  // nothing when two are open.
  void openLayer(const std::shared_ptr<vODataObject>& record);
  // Removes the open layers whose position is `fromPosition` or more (ALL_LAYERS: all)
  // and lets the aligner place the rest.
  void removeLayers(int fromPosition);

  [[nodiscard]] const std::shared_ptr<Sprite>& backgroundContainer() const { return _backgroundContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& mainContainer() const { return _mainContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& conceptsContainer() const { return _conceptsContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& listContainer() const { return _listContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& searchContainer() const { return _searchContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& topAnimationContainer() const { return _topAnimationContainer; }
  [[nodiscard]] const std::shared_ptr<Quad>& hitArea() const { return _hitArea; }
  [[nodiscard]] const std::shared_ptr<Image>& tm() const { return _tm; }
  [[nodiscard]] const std::shared_ptr<RurarudComponent>& wheel() const { return _rurarud; }
  [[nodiscard]] const std::shared_ptr<OsselSearchComponent>& searchBar() const { return _search; }
  [[nodiscard]] const std::shared_ptr<OsselStaticHelpComponent>& staticHelp() const { return _staticHelp; }
  // The first-run intro while it is on the scene; null on later runs and once it left.
  [[nodiscard]] const std::shared_ptr<IntroAnimationComponent>& introAnimation() const { return _introAnimation; }
  [[nodiscard]] Aligner& aligner() const { return *_aligner; }
  [[nodiscard]] const std::vector<std::shared_ptr<LayerComponentOssel>>& activeLayers() const { return _activeLayers; }
  [[nodiscard]] int maxHeight() const { return _maxHeight; }
  [[nodiscard]] const std::optional<Point>& primaryLayerPt() const { return _primaryLayerPt; }

 private:
  void onModelAction(const std::string& action, const std::any& dataObject);
  void createIntro();
  void createBackground();
  void createWheel();
  void placeTM();
  void createStaticHelp();
  void createSearch();
  void setLayerHeights();
  void requestDomainList();
  void onDomainList(const Value& values);
  void activateSearchAndHelp();
  void onIntroCleared();
  void firstClick();
  void shiftLayerList();
  void resetLayerListShift();

  ModelSubscription _modelSubscription;
  std::shared_ptr<WorkerManager> _workerManager;
  std::unique_ptr<Aligner> _aligner;
  std::shared_ptr<Sprite> _backgroundContainer;
  std::shared_ptr<Sprite> _mainContainer;
  std::shared_ptr<Sprite> _conceptsContainer;
  std::shared_ptr<Sprite> _listContainer;
  std::shared_ptr<Sprite> _searchContainer;
  std::shared_ptr<Sprite> _topAnimationContainer;
  std::shared_ptr<RurarudComponent> _rurarud;
  std::shared_ptr<Quad> _hitArea;
  std::shared_ptr<Image> _tm;
  std::shared_ptr<OsselSearchComponent> _search;
  std::shared_ptr<OsselStaticHelpComponent> _staticHelp;
  std::shared_ptr<IntroAnimationComponent> _introAnimation;
  ListenerId _introClearListener = 0;
  std::vector<std::shared_ptr<LayerComponentOssel>> _activeLayers;
  int _maxHeight = 0;
  bool _helpActivated = false;
  std::optional<Point> _primaryLayerPt;
  // Checked by the worker's reply, which may arrive after the scene is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
