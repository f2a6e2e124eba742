#pragma once

#include <memory>
#include <vector>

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
  TrayComponent* _parentTray = nullptr;
  std::shared_ptr<Quad> _background;
  std::shared_ptr<Sprite> _grid;
};

}  // namespace ossel
