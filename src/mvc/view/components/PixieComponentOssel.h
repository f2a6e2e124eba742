#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "configurations/ComponentEvents.h"

#include "mvc/view/Component.h"

namespace ossel {

class OsselThumbnailLoader;
class Quad;
class Sprite;
class TrayComponent;
class vODataObject;

// A photo group view (unit type 3): the grid of its pictures' thumbnails, one
// thumbnail loader from the pool per picture.
class PixieComponentOssel : public Component {
 public:
  static constexpr int COLUMNS = 3;

  explicit PixieComponentOssel(std::shared_ptr<IModel> model);
  ~PixieComponentOssel() override;

  void initialize() override;
  // Hands every thumbnail loader back to its pool and forgets the group's place.
  void reset() override;

  // A record lays out one thumbnail per picture; null is ignored and the earlier
  // record stays.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  [[nodiscard]] const std::vector<std::shared_ptr<OsselThumbnailLoader>>& loaders() const { return _loaders; }

  [[nodiscard]] int layerIndex() const { return _layerIndex; }
  void setLayerIndex(int index) { _layerIndex = index; }
  [[nodiscard]] int parentId() const { return _parentId; }
  void setParentId(int id) { _parentId = id; }
  [[nodiscard]] int regionId() const { return _regionId; }
  void setRegionId(int region) { _regionId = region; }
  // Stores the record only.
  void addData(std::shared_ptr<vODataObject> record) { _data = std::move(record); }
  // A picture being saved; shown once its save is answered.
  void addPlaceholder() {}
  // Shows every picture of the stored record and reports the group's height.
  void populateImages() {
    if (_data) setData(_data);
    dispatchEventWith(ComponentEvents::COMPONENT_VERTICAL_CHANGE, false, getBgHeight());
  }
  // The record the worker saved for the group.
  void updateData(std::shared_ptr<vODataObject> record, int /*layerIndex*/, int /*parentId*/, bool /*asUpdate*/) {
    setData(std::move(record));
  }
  // The size of the picture grid.
  [[nodiscard]] double getBgWidth() const { return width(); }
  [[nodiscard]] double getBgHeight() const { return height(); }
  // While the tray's list scrolls, touches on the pictures are ignored.
  [[nodiscard]] bool hasParentScroll() const { return _hasParentScroll; }
  void setHasParentScroll(bool scrolling) { _hasParentScroll = scrolling; }
  // The tray that holds the group; a plain back pointer, null while pooled.
  [[nodiscard]] TrayComponent* parentTray() const { return _parentTray; }
  void setParentTray(TrayComponent* tray) { _parentTray = tray; }

 private:
  void buildView();
  void releaseLoaders();
  void layoutThumbnails(const vODataObject& record);

  std::shared_ptr<vODataObject> _data;
  std::vector<std::shared_ptr<OsselThumbnailLoader>> _loaders;
  int _layerIndex = -1;
  int _parentId = -1;
  int _regionId = -1;
  bool _hasParentScroll = false;
  TrayComponent* _parentTray = nullptr;
  std::shared_ptr<Quad> _background;
  std::shared_ptr<Sprite> _grid;
};

}  // namespace ossel
