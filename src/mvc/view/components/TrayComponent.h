#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mvc/model/CameraObject.h"
#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Value.h"
#include "platform/display/Rectangle.h"

namespace ossel {

class Button;
class Image;
class JotComponentOssel;
class PixieComponentOssel;
class Quad;
class SnippetComponentOssel;
class Sprite;
class TextField;
class TextInput;
class TrayComponentController;
class vODataObject;

// One tray (or sub-tray) of a tray layer: the coloured bar with the name field, the
// tally of the selected snippet prices, the sub-tray and item dots and the plus
// button, and below the bar, while the tray is open, its snippets, jots and photo
// group. The layer fills and places it; its controller turns touches into selection,
// renaming, sorting and deletion and saves every change through the worker.
//
// Local events to the parent: "selected" (bubbling, target the tray), "componentDelete"
// (target the tray) and "componentVerticalChange" (data: type, height, action).
class TrayComponent : public Component {
 public:
  static constexpr const char* EMPTY_NAME = "Type...";
  static constexpr int NAME_MAX_CHARS = 20;
  static constexpr const char* DEFAULT_SKIN = "tray_0";
  static constexpr const char* SKIN_PREFIX = "tray_";
  static constexpr const char* LIGHT_PREFIX = "tray_light_";
  static constexpr const char* SUBTRAY_DOT_PREFIX = "traydot_";
  static constexpr const char* CHILD_DOT_TEXTURE = "traydot_white";
  static constexpr const char* LONG_SHADOW_TEXTURE = "shadow_tray";
  static constexpr const char* SHORT_SHADOW_TEXTURE = "shadow_snip";
  static constexpr const char* PLUS_TEXTURE = "add_subtray";
  static constexpr const char* ACTIVE_TAB_TUTORIAL_CALL = "callActiveTabTutorial";
  // Items sort by kind first: snippets, then jots, then the photo group.
  static constexpr int ORDER_SNIPPET = 0;
  static constexpr int ORDER_JOT = 1;
  static constexpr int ORDER_PIXIE = 3;

  // What the latest "componentVerticalChange" of this tray was about.
  struct VerticalChange {
    int type = -1;  // 1 jot, 2 snippet, 3 photo group, 0 the tray itself, -1 none
    double height = 0;
    std::string action = "listOnly";  // "add", "delete" or "listOnly"
    [[nodiscard]] Value toValue() const;
  };

  // The texture name of a slice's per-slice picture: the prefix and the slice index
  // (domain id - 1, kept within 0..9).
  [[nodiscard]] static std::string sliceTexture(const std::string& prefix, std::int32_t domainId);

  explicit TrayComponent(std::shared_ptr<IModel> model);
  ~TrayComponent() override;

  // Builds the view and its controller, which starts asleep.
  void initialize() override;
  // Back to a blank, closed tray without items; keeps the record, skin, region,
  // settings flag, list position, picture request, name, id and sort toggle.
  void reset() override;
  void onUpdate() override;
  // Tells the layer that the tray's row is gone ("componentDelete").
  void onDelete() override;
  // Prunes the child-type codes after an item was removed and saves the record.
  void updateChildType() override;

  // --- record
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);
  [[nodiscard]] const std::string& bgSkin() const { return _bgSkin; }
  // The tray picture; with a record also the light picture and the sub-tray dot.
  void setBgSkin(const std::string& skin);
  // Shows the record: name, child-type flags and dots, the plus button and the tally.
  void applyData();

  // --- looks and geometry
  [[nodiscard]] bool isSelected() const { return _isSelected; }
  // The open or closed look; true also sends "selected", every time.
  void setSelected(bool selected);
  // The open look without selecting and without an event (a new tray being named).
  void setStateToFakeSelection();
  void setTextToLong(bool isLong);
  [[nodiscard]] double getMinimalHeight() const;
  [[nodiscard]] double getTotalWidth() const;
  [[nodiscard]] bool isPreviousTabOpen(const TrayComponent* trayAbove) const;
  void configureShadows(const TrayComponent* trayAbove);
  // The tray picture's size as built.
  [[nodiscard]] double trayWidth() const { return _trayWidth; }
  [[nodiscard]] double trayHeight() const { return _trayHeight; }

  // --- in a layer
  // Opens the name field for typing (or waits for the tray tutorial, or for the stage).
  void autoFocus();
  void setSleep(bool sleep);
  [[nodiscard]] bool sleep() const;
  // Whether the layer's list is scrolling; passed on to the photo group.
  void setScrolling(bool scrolling);
  [[nodiscard]] bool isScrolling() const { return _isScrolling; }
  // Shows only the items that meet the band [top, bottom] of the child area.
  void setVisibleBand(double top, double bottom);
  // Counts the tray's uses: it changes at every reset, so a worker answer can tell
  // whether the tray is still the one that asked.
  [[nodiscard]] std::uint64_t generation() const { return _generation; }
  // True while the tray is being taken off the stage (its layer is closing).
  [[nodiscard]] bool leavingStage() const { return _leavingStage; }

  [[nodiscard]] bool isSaved() const { return _isSaved; }
  void setSaved(bool saved) { _isSaved = saved; }
  [[nodiscard]] bool asSubTray() const { return _asSubTray; }
  void setAsSubTray(bool asSubTray) { _asSubTray = asSubTray; }
  [[nodiscard]] bool asSettings() const { return _asSettings; }
  void setAsSettings(bool asSettings) { _asSettings = asSettings; }
  [[nodiscard]] int layerIndex() const { return _layerIndex; }
  void setLayerIndex(int index) { _layerIndex = index; }
  [[nodiscard]] int trayArrayIndex() const { return _trayArrayIndex; }
  void setTrayArrayIndex(int index) { _trayArrayIndex = index; }
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int region) { _regionId = region; }
  [[nodiscard]] int parentIdIfSubTray() const { return _parentIdIfSubTray; }
  void setParentIdIfSubTray(int id) { _parentIdIfSubTray = id; }
  [[nodiscard]] const std::optional<CameraObject>& cameraData() const { return _cameraData; }
  void setCameraData(std::optional<CameraObject> request) { _cameraData = std::move(request); }
  [[nodiscard]] const std::string& trayName() const { return _trayName; }
  void setTrayName(std::string name) { _trayName = std::move(name); }
  [[nodiscard]] int trayId() const { return _trayId; }
  void setTrayId(int id) { _trayId = id; }

  // --- tutorials
  // False when the delete tutorial was requested instead of the delete.
  bool hasDeleteTutorial();
  void checkInfobaseTutorial();
  void tryTutorialActiveTab();
  // Asks for the tray tutorial for this tray, which gets the name focus once the
  // tutorial is seen; for a tray from the add bar, which waits for it to be named.
  void requestTrayTutorial();

  // --- items
  // Shows one stored item by its type: jot, snippet or photo group.
  void addChildren(const std::shared_ptr<vODataObject>& record);
  // Shows stored items in turn and arranges them once at the end.
  void addChildrenList(const std::vector<std::shared_ptr<vODataObject>>& records);
  void addSnippet(const std::shared_ptr<vODataObject>& record, bool asInquiry = false);
  void addJot(const std::shared_ptr<vODataObject>& record, bool asInquiry = false);
  void addPixies(const std::shared_ptr<vODataObject>& record, bool asInquiry = false);
  void amendPixie(const std::shared_ptr<vODataObject>& record);
  // A copy of the photo group's record, or null.
  [[nodiscard]] std::shared_ptr<vODataObject> getPixieData() const;
  [[nodiscard]] const std::shared_ptr<PixieComponentOssel>& getPix() const { return _pix; }
  [[nodiscard]] bool hasPixies() const { return _hasPixies; }
  [[nodiscard]] bool hasChildrenOfTypes() const;
  void showChildrenTypes();
  void hideChildrenTypes();
  [[nodiscard]] bool childrenShown() const;
  void swipeAndSort();
  [[nodiscard]] bool hasSubTabs() const { return _hasSubTabs; }
  void setHasSubTabs(bool hasSubTabs);
  void normalizeSubTabButton();
  // Sorts and stacks the items, shows the selection total and reports the height.
  void arrangeChild();
  // The sum of the prices of the selected snippets shown, and of all of them.
  [[nodiscard]] double selectionTotal() const;
  [[nodiscard]] double snippetTotal() const;

  [[nodiscard]] const std::vector<std::shared_ptr<Component>>& items() const { return _childLists; }
  [[nodiscard]] const std::set<int>& childIds() const { return _childIds; }
  [[nodiscard]] int snippetCount() const { return _snippetCount; }
  [[nodiscard]] int jotCount() const { return _jotCount; }
  [[nodiscard]] int pixiesCount() const { return _pixiesCount; }
  [[nodiscard]] int sortIndex() const { return _sortIndex; }
  [[nodiscard]] const VerticalChange& currentEditedObject() const { return _currentEditedObject; }
  [[nodiscard]] double childAreaHeight() const { return _childAreaHeight; }

  // --- parts (null before initialize())
  [[nodiscard]] TrayComponentController* trayController() const;
  [[nodiscard]] const std::shared_ptr<Image>& bg() const { return _bg; }
  [[nodiscard]] const std::shared_ptr<Image>& hiderBottom() const { return _hiderBottom; }
  [[nodiscard]] const std::shared_ptr<Image>& shadowLong() const { return _shadowLong; }
  [[nodiscard]] const std::shared_ptr<Image>& shadowShort() const { return _shadowShort; }
  [[nodiscard]] const std::shared_ptr<Image>& subTabDot() const { return _subTabDot; }
  [[nodiscard]] const std::shared_ptr<Image>& childDot() const { return _childDot; }
  [[nodiscard]] const std::shared_ptr<TextInput>& textInput() const { return _textInput; }
  [[nodiscard]] const std::shared_ptr<TextField>& priceText() const { return _priceText; }
  [[nodiscard]] const std::shared_ptr<Quad>& hiderTop() const { return _hiderTop; }
  [[nodiscard]] const std::shared_ptr<Button>& plusBtn() const { return _plusBtn; }
  [[nodiscard]] const std::shared_ptr<Sprite>& childContainer() const { return _childContainer; }

 private:
  void onModelAction(const std::string& action, const std::any& dataObject);
  void onTraySavedAction(const std::any& dataObject);
  void onTraySelectedAction(const std::any& dataObject);
  void buildView();
  void placeDots();
  void placeTally();
  void applyChildTypes();
  void checkPlusButton();
  void showChildDotFromFlags();
  void showTally(double amount);
  void setTextFormats(bool dark);
  void dispatchVerticalChange(bool bubbles);

  void attachItem(const std::shared_ptr<Component>& item, int type, int orderType);
  void hookSnippet(const std::shared_ptr<SnippetComponentOssel>& snippet);
  void hookJot(const std::shared_ptr<JotComponentOssel>& jot);
  void hookPixie(const std::shared_ptr<PixieComponentOssel>& pixie);
  void removeItem(const std::shared_ptr<Component>& item);
  void onItemSaved(const std::shared_ptr<Component>& item);
  void onSnippetPriceSaved();
  void layoutItems();
  void returnItemsToPools();

  // Asks for the tutorial with the picture of the tutorial table.
  void requestTutorial(const char* key, std::int32_t id, const Rectangle& area, bool withTray);
  [[nodiscard]] bool tutorialDue(const char* key) const;
  [[nodiscard]] Rectangle stageRect(double dx, double dy, double width, double height) const;
  void onShowAddTabTutorial();
  void checkSubTabDotTutorial();
  void checkEntryDotTutorial();

  ModelSubscription _modelSubscription;
  std::shared_ptr<vODataObject> _data;
  std::string _bgSkin = DEFAULT_SKIN;
  bool _isSelected = false;
  bool _isSaved = false;
  bool _asSubTray = false;
  bool _asSettings = false;
  bool _isScrolling = false;
  int _layerIndex = -1;
  int _trayArrayIndex = -1;
  int _regionId = 1;
  int _parentIdIfSubTray = -1;
  std::optional<CameraObject> _cameraData;
  std::string _trayName;
  int _trayId = -1;
  double _trayWidth = 0;
  double _trayHeight = 0;
  std::uint64_t _generation = 0;
  bool _waitingForStage = false;
  bool _leavingStage = false;
  DisplayObject::ListenerId _stageListener = 0;

  // items
  std::vector<std::shared_ptr<Component>> _childLists;
  std::set<int> _childIds;
  int _snippetCount = 0;
  int _jotCount = 0;
  int _pixiesCount = 0;
  bool _hasSubTabs = false;
  bool _hasPixies = false;
  std::shared_ptr<PixieComponentOssel> _pix;
  VerticalChange _currentEditedObject;
  int _sortIndex = 1;
  double _childAreaHeight = 0;
  bool _deferArrangement = false;

  std::shared_ptr<Image> _bg;
  std::shared_ptr<Image> _hiderBottom;
  std::shared_ptr<Image> _shadowLong;
  std::shared_ptr<Image> _shadowShort;
  std::shared_ptr<Image> _subTabDot;
  std::shared_ptr<Image> _childDot;
  std::shared_ptr<TextInput> _textInput;
  std::shared_ptr<TextField> _priceText;
  std::shared_ptr<Quad> _hiderTop;
  std::shared_ptr<Button> _plusBtn;
  std::shared_ptr<Sprite> _childContainer;
};

}  // namespace ossel
