#pragma once

#include <any>
#include <memory>
#include <string>

#include "mvc/view/Component.h"
#include "mvc/view/components/TaggedModelListener.h"
#include "platform/display/Rectangle.h"

namespace ossel {

class Image;
class OsselThumbnailLoaderController;
class PixieComponentOssel;
class Texture;
class vODataObject;

// One square thumbnail in the grid of a photo group. It shows its class's
// placeholder (with a spinner) while the worker reads the thumbnail, then the
// thumbnail, or its error picture when the file cannot be read. A tap selects it; a
// swipe to the left deletes the picture (its controller). The size class is 0
// (small, 229 reference pixels) or 1 (medium, 458), the index of the picture list the
// path comes from; "dummy" asks for the placeholder alone.
//
// Pictures arrive on the model signal under the view's tag (uniqueId), from
// "pixieAsyncThumbLoaded" or "pixieLargePhotoLoaded"; asleep (pooled) the view is
// off the model signal.
class OsselThumbnailLoader : public Component {
 public:
  enum class Shown { Nothing, Placeholder, ErrorPicture, Thumbnail };

  explicit OsselThumbnailLoader(std::shared_ptr<IModel> model);
  ~OsselThumbnailLoader() override;

  // Joins the model signal and makes the controller and the (hidden) spinner.
  void initialize() override;
  // Readies a view taken from the pool: index -1, flags cleared.
  void reset() override;
  // Releases the picture, hides the spinner, forgets the path and the class.
  void destroy() override;

  // Shows the picture of the path in the size class (see the class comment).
  void load(const std::string& path, int sizeClass);
  // Each progress report of the load turns the spinner a little.
  void onLoadProgress(double ratio);
  // A failed load (null) shows the error picture.
  void onLoadResults(const std::shared_ptr<Texture>& texture);
  void onSelect();
  void onDelete();
  // False after it has asked for the delete help instead (the view then goes back
  // to (homeX, homeY)); true when the delete may go ahead.
  bool hasDeleteTutorial(double homeX, double homeY);

  [[nodiscard]] bool sleep() const { return _sleep; }
  void setSleep(bool sleep);

  [[nodiscard]] const std::string& uniqueId() const { return _modelListener.uniqueId(); }
  void setUniqueId(std::string uniqueId) { _modelListener.setUniqueId(std::move(uniqueId)); }
  // The URL last asked for; a "dummy" load leaves it as it was.
  [[nodiscard]] const std::string& path() const { return _path; }
  [[nodiscard]] int typeSize() const { return _typeSize; }
  [[nodiscard]] int index() const { return _index; }
  void setIndex(int index) { _index = index; }
  // The photo group's record; its picture lists are the group's own.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);
  // The owning group; a plain back pointer, null while pooled.
  [[nodiscard]] PixieComponentOssel* pix() const { return _pix; }
  void setPix(PixieComponentOssel* pix) { _pix = pix; }
  // The home position in the grid, set by the group.
  [[nodiscard]] const Rectangle& area() const { return _area; }
  void setArea(const Rectangle& area) { _area = area; }

  [[nodiscard]] Shown shown() const { return _shown; }
  [[nodiscard]] const std::shared_ptr<Image>& picture() const { return _picture; }
  [[nodiscard]] const std::shared_ptr<Image>& spinner() const { return _spinner; }
  [[nodiscard]] OsselThumbnailLoaderController* loaderController() const;

 private:
  void listenToModel(bool listen);
  void onModelAction(const std::string& action, const std::any& dataObject);
  void onRecordUpdate(const std::any& dataObject);
  void request(const std::string& path);
  void showTexture(const std::string& textureName, Shown kind);
  void showPicture(std::shared_ptr<Texture> texture, Shown kind, double scale);
  void removePicture();
  void placeSpinner(bool visible);

  TaggedModelListener _modelListener;
  std::string _path;
  int _typeSize = -1;
  int _index = -1;
  std::shared_ptr<vODataObject> _data;
  PixieComponentOssel* _pix = nullptr;
  Rectangle _area;
  bool _sleep = false;
  Shown _shown = Shown::Nothing;
  std::shared_ptr<Image> _picture;
  std::shared_ptr<Image> _spinner;
};

}  // namespace ossel
