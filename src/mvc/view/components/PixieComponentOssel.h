#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"

namespace ossel {

class Image;
class OsselThumbnailLoader;
class PixieComponentOsselController;
class Quad;
class Sprite;
class TrayComponent;
class vODataObject;

// A tray's photo group (unit type 3): its pictures as a grid of thumbnails, two
// columns filled row by row without gaps (each thumbnail carries its own white
// frame), on a white backdrop. A group with one picture shows it in the medium size;
// with more, every picture is small.
//
// The group grows by a placeholder while a new picture is being stored
// (addPlaceholder), shows the stored picture when the worker's record comes back
// (updateData), opens the photo viewer when a thumbnail is tapped, and when its
// last picture is deleted it deletes its own row and leaves its tray.
//
// Events to its tray (not bubbling): "componentVerticalChange" (data: a height in
// stage pixels), "componentSaved" (a thumbnail has arrived), "componentDelete" (no
// picture left). The group listens on the model signal for its whole life.
class PixieComponentOssel : public Component {
 public:
  static constexpr int COLUMNS = 2;
  // The backdrop's width at UI scale 1 when the "snip" texture is not loaded.
  static constexpr double DEFAULT_WIDTH = 457.5;

  explicit PixieComponentOssel(std::shared_ptr<IModel> model);
  ~PixieComponentOssel() override;

  // Builds the backdrop, the shadow and the controller.
  void initialize() override;
  // Frees the group for the pool: every thumbnail goes back and hasParentScroll is
  // cleared; the record and the backdrop's height stay.
  void reset() override;

  // A record is stored and the grid refreshed (the newest picture loads into the
  // last view, and views are added for pictures that have none); null is ignored.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);
  // Stores the record without any refresh.
  void addData(std::shared_ptr<vODataObject> data);
  // Builds the grid from the stored record (for a group that the store holds).
  void populateImages();
  // Adds a placeholder view for a picture that is being stored.
  void addPlaceholder();
  // The record the worker answered after storing a picture; refused when the layer
  // index or the tray differs (the group has moved on since). The flag is unused.
  // True when the group took it.
  bool updateData(std::shared_ptr<vODataObject> record, int layerIndex, int parentId, bool flag = false);
  // The worker could not store the picture: its placeholder goes, and the tray
  // layer may ask for the next picture ("loaderDataUpdate" with the record as it
  // stands). A group left without pictures reports "componentDelete". False when
  // the group has moved on (see updateData).
  bool storeFailed(int layerIndex, int parentId);

  [[nodiscard]] double getBgWidth() const;
  [[nodiscard]] double getBgHeight() const { return _bgHeight; }

  [[nodiscard]] const std::vector<std::shared_ptr<OsselThumbnailLoader>>& loaders() const { return _loaders; }
  [[nodiscard]] int layerIndex() const { return _layerIndex; }
  void setLayerIndex(int index) { _layerIndex = index; }
  [[nodiscard]] int parentId() const { return _parentId; }
  void setParentId(int id) { _parentId = id; }
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int id) { _regionId = id; }
  // The tray that holds the group; a plain back pointer, null while pooled.
  [[nodiscard]] TrayComponent* parentTray() const { return _parentTray; }
  void setParentTray(TrayComponent* tray) { _parentTray = tray; }
  [[nodiscard]] int typeSize() const { return _typeSize; }
  void setTypeSize(int typeSize) { _typeSize = typeSize; }
  // Set by the tray while its layer scrolls: the thumbnails ignore touches then.
  [[nodiscard]] bool hasParentScroll() const { return _hasParentScroll; }
  void setHasParentScroll(bool scrolling) { _hasParentScroll = scrolling; }

  // The load tag of a view: "name-id-n-file", n the view's position counted from 1.
  [[nodiscard]] std::string tagFor(std::size_t position, const std::string& url) const;

 private:
  void buildView();
  void onModelAction(const std::string& action, const std::any& dataObject);
  void refresh();
  std::shared_ptr<OsselThumbnailLoader> takeView();
  void listenTo(OsselThumbnailLoader& view);
  void loadInto(OsselThumbnailLoader& view, std::size_t position, const std::string& url, int sizeClass);
  void addMissingViews();
  void arrange();
  void removeView(OsselThumbnailLoader* view);
  void releaseView(const std::shared_ptr<OsselThumbnailLoader>& view);
  void openViewer(OsselThumbnailLoader* view);
  void reportHeight(double height);
  [[nodiscard]] std::size_t pictureCount() const;
  [[nodiscard]] PixieComponentOsselController* pixieController() const;

  ModelSubscription _modelSubscription;
  std::shared_ptr<vODataObject> _data;
  std::vector<std::shared_ptr<OsselThumbnailLoader>> _loaders;
  int _layerIndex = -1;
  int _parentId = -1;
  int _regionId = -1;
  int _typeSize = 1;
  bool _hasParentScroll = false;
  TrayComponent* _parentTray = nullptr;
  double _bgHeight = 0;
  std::shared_ptr<Quad> _backdrop;
  std::shared_ptr<Image> _shadow;
  std::shared_ptr<Sprite> _grid;
};

}  // namespace ossel
